#pragma once

// Small conversions of the shop's catalogue for the screens: choice-dialog entries, menu
// cards and the user's order of menu groups.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/catalog.h"
#include "core/order.h"

namespace pos {

struct AreaOptionMap {
    // Position -> area name, in list order.
    static OptionsMap toOptionsMap(const std::vector<Area>& areas);
};

struct FeedbackToMap {
    // Each reason to itself, in first-appearance order; a repeated reason is listed once.
    static OptionsMap toMap(const std::vector<FeedBackReason>& reasons);
};

// Position -> "-" + option name without the item's name, " \t", the currency symbol and the
// price with two decimals: the single-choice dialog's rows for an item's options.
OptionsMap toOptionsMap(const CategoryItem& item, const std::string& currencySymbol);

// One tile of the menu's card page.
struct PageCard {
    std::int64_t id = 0;
    std::int64_t categoryId = 0;
    std::string name;
    std::string type;  // the category's type, or "Items"
    std::string imageUrl;
    std::string price;  // "" for categories and free items
    std::int64_t chkcoupon = 0;

    bool operator==(const PageCard&) const = default;
};

struct ItemsToPageCard {
    static std::vector<PageCard> toPageCard(const std::vector<CategoryItem>& items,
                                            const std::string& currencySymbol);
    // A category without a picture shows categoryImageBase + "/images/" + id + ".jpg".
    static std::vector<PageCard> toPageCard(const std::vector<Category>& categories,
                                            const std::string& categoryImageBase);
    static std::optional<CategoryItem> getElementById(const std::vector<CategoryItem>& items,
                                                      std::int64_t id);
};

// Records the position of elements seen for the first time in `group` of `index`, then sorts
// the list by the recorded positions, lower first (stable). The caller stores `index.save()`.
void sortByReorderIndex(ReorderIndex& index, const std::string& group, std::vector<Category>& categories);
void sortByReorderIndex(ReorderIndex& index, const std::string& group, std::vector<CategoryItem>& items);

}  // namespace pos
