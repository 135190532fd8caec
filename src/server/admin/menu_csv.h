#pragma once

// The menu as CSV (RFC 4180: commas, double quotes, CRLF; UTF-8 with a byte-order mark so a
// spreadsheet shows Thai), one row per item:
//   category, category_kind, name_th, name_en, description, price, station, choice, options,
//   spicy, coupon, picture, option_set, more_options
// "options" is "name = price; name = price"; "option_set" names that first set and
// "more_options" holds further sets, one a line (menu_model.h). Files without the last two
// columns read as before. A file is read whole before anything is stored:
// every refusal names its row (the header is row 1) and its column, and a file with any
// refusal changes nothing.

#include <string>
#include <vector>

#include "server/admin/menu_model.h"

namespace pos::server::admin {

inline const std::vector<std::string>& menuCsvColumns() {
    static const std::vector<std::string> c = {"category", "category_kind", "name_th", "name_en", "description", "price",
                                               "station",  "choice",        "options", "spicy",   "coupon",      "picture",
                                               "option_set", "more_options"};
    return c;
}

// Records of a CSV text; throws FieldError("", message) for an unclosed quote.
std::vector<std::vector<std::string>> parseCsv(const std::string& text);
std::string csvRow(const std::vector<std::string>& cells);

struct CsvItem {
    int row = 0;
    std::string category;
    std::string categoryKind;  // "Dishes" or "Products"
    MenuItemInput item;
};

// The rows of a menu file, or the refusals ("row 3, column price: not a price").
std::vector<CsvItem> readMenuCsv(const std::string& text, std::vector<std::string>& errors);

}  // namespace pos::server::admin
