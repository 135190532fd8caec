#pragma once

// The record of every change the back office makes (its tables are in schema.cpp).

#include <cstdint>
#include <string>

#include "core/json_read.h"
#include "server/db.h"

namespace pos::server::admin {

struct Staff;

// Inside the write that makes the change: who, when, what, the record before and after
// (null when it did not exist / no longer exists).
void audit(Connection& w, const Staff& who, const std::string& what, const Json& before, const Json& after);

// Inside a write that changed the shop's catalogue (menu, floor, coupons, methods, reasons,
// profile): the shop's "catalogStamp" moves on, so a till that polls the shop sees it changed.
void touchCatalog(Connection& w, std::int64_t shopId);

// The shop's stored document (without its id) and its replacement.
Json readShopDoc(Connection& c, std::int64_t shopId);
void writeShopDoc(Connection& w, std::int64_t shopId, const Json& doc);

std::int64_t nowSeconds();

}  // namespace pos::server::admin
