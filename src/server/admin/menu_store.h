#pragma once

// Reading and writing the menu's rows for the pages and the CSV import.

#include <cstdint>
#include <string>
#include <vector>

#include "core/json_read.h"
#include "server/db.h"

namespace pos::server::admin {

struct CategoryRow {
    std::int64_t id = 0;
    std::string name, type;
    std::string picture;  // stem of a stored picture, or ""
};
struct ItemRow {
    std::int64_t id = 0, categoryId = 0;
    Json doc;
};

std::vector<CategoryRow> categoriesOf(Connection& c, std::int64_t shop);
std::vector<ItemRow> itemsOf(Connection& c, std::int64_t shop);
// The next free option id in the shop (option ids are the shop's, as the tills' carts keep them).
std::int64_t nextOptionId(Connection& c, std::int64_t shop);
std::int64_t addCategory(Connection& w, std::int64_t shop, const std::string& name, const std::string& type);
// A new item row at the end of its category; returns its id (the document is written by saveItem).
std::int64_t addItemRow(Connection& w, std::int64_t shop, std::int64_t categoryId);
void saveItem(Connection& w, std::int64_t id, std::int64_t categoryId, const Json& doc);

// Stores a re-encoded JPEG under a new name of the shop and returns the name.
std::string storePicture(Connection& w, std::int64_t shop, const std::string& jpeg);
// Forgets a picture of the shop that no item uses any more.
void dropPictureIfUnused(Connection& w, std::int64_t shop, const std::string& stem);
bool pictureExists(Connection& c, std::int64_t shop, const std::string& stem);
// True for the names storePicture gives ("p" shop "-" hex), which no till can use as an address.
bool isStoredPicture(const std::string& name);
// A category's picture is served where the tills look for one: "/images/" + id + ".jpg".
std::string categoryPictureOf(Connection& c, std::int64_t categoryId);

}  // namespace pos::server::admin
