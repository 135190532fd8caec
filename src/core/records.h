#pragma once

#include <functional>
#include <map>
#include <string>

#include "core/json_read.h"

namespace pos {

// Reads a record strictly (fails with pos::Error where the client would not accept it) and
// writes it back as the client writes it.
using RecordRoundTrip = std::function<Json(const Json&)>;

// Every record type by its command-line name ("order", "cart-item", ...).
std::map<std::string, RecordRoundTrip> recordRoundTrips();

}  // namespace pos
