#pragma once

// A menu item as the back office edits it (form and CSV alike), and its stored document as the
// tills read it. The tills know one list of options per item and a product type that says how
// it is priced and where it goes:
//   0 kitchen, no options          2 kitchen, priced by the one chosen option
//   3 kitchen, add-ons (any number of options, each adds its price)
//   1 bar: printed on the order ticket, not shown on the kitchen display; priced by the chosen option
// so the editor's "station" and "choice" are kept beside the product type they decide.
// Further sets of options ("add-ons: any of", "heat: one of") follow the first: each option
// names its set and the item lists the sets ("optionGroups"); an item of one set has neither.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/json_read.h"

namespace pos::server::admin {

// A value refused, with the field (form field or CSV column) it came from.
class FieldError : public std::runtime_error {
public:
    FieldError(std::string fieldName, const std::string& message)
        : std::runtime_error(message), field(std::move(fieldName)) {}
    std::string field;
};

struct MenuOption {
    std::string name;
    double price = 0;
};

// A further set of options with its own rule.
struct MenuGroup {
    std::string name;
    std::string choice = "single";  // "single" or "multiple"
    std::vector<MenuOption> options;
};

struct MenuItemInput {
    std::string name;       // Thai
    std::string labelname;  // English
    std::string desc;
    double price = 0;
    std::string station = "kitchen";  // "kitchen" or "bar"
    std::string choice = "single";    // "single" or "multiple"
    bool spicy = false;               // the till asks for the spicy level
    bool coupon = true;               // coupons apply to it
    std::vector<MenuOption> options;
    std::string groupName;         // the first set's name, shown when there are more sets
    std::vector<MenuGroup> more;   // the sets after the first
    std::string picture;  // the picture's stem, "" for none
};

// "name = price" entries separated by `sep` (a line break in the form, ';' in CSV).
std::vector<MenuOption> parseOptions(const std::string& text, char sep, const char* fieldName);
std::string optionsText(const std::vector<MenuOption>& options, const char* sep);
// Further sets, one a line: "name | single or multiple | name = price; name = price".
std::vector<MenuGroup> parseGroups(const std::string& text, const char* fieldName);
std::string groupsText(const std::vector<MenuGroup>& groups);

// Checks every value (FieldError names the field: name_th, name_en, description, price,
// station, choice, options, group_name, more_options, picture).
void checkItem(const MenuItemInput& in);
int productTypeOf(const MenuItemInput& in);

// The stored document. Options keep the id of an option of the same name and set in
// `previous`; new ones take ids from `nextOptionId` on.
Json itemDoc(const MenuItemInput& in, std::int64_t id, std::int64_t categoryId, const Json& previous,
             std::int64_t& nextOptionId);
MenuItemInput itemFromDoc(const Json& doc);

// Sold out until the end of the local day of `now` (seconds), as "soldOutUntil".
std::int64_t endOfDay(std::int64_t now);
bool soldOut(const Json& doc, std::int64_t now);

}  // namespace pos::server::admin
