/*
 * Turns catalogue records into option lists and page cards for display, and sorts menus by the
 * user's saved order. Option lists are keyed by position, except feedback reasons, which are keyed
 * by their own text. Sorting also writes to the ReorderIndex it is given, so the caller has to
 * store its save() text to keep newly recorded positions.
 */
#include "core/catalog_ops.h"

#include <algorithm>
#include <limits>

#include "core/format.h"

namespace pos {

namespace {

// The search resumes where text was removed, so a match formed across the join is kept: taking
// "ab" out of "aabb" leaves "ab".
std::string withoutAll(std::string text, const std::string& part) {
    // An empty part matches everywhere without shortening the text, which would loop forever.
    if (part.empty()) return text;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at))
        text.erase(at, part.size());
    return text;
}

template <class T>
void sortByIndex(ReorderIndex& index, const std::string& group, std::vector<T>& elements) {
    std::vector<std::int64_t> ids;
    ids.reserve(elements.size());
    for (const auto& e : elements) ids.push_back(e.id);
    // Must come before sorting, so that elements new to the group have a rank. With 3 at 0 and 5
    // at 1 stored, the list 5, 3, 8 records 8 at 2 and sorts to 3, 5, 8.
    index.updatedata(group, ids);
    // A position stored in a shape we cannot read sorts last rather than failing the menu.
    auto rank = [&](const T& e) {
        return index.position(group, e.id).value_or(std::numeric_limits<std::int64_t>::max());
    };
    // Positions can repeat within a group, and the stable sort keeps such elements in their
    // incoming order.
    std::stable_sort(elements.begin(), elements.end(),
                     [&](const T& a, const T& b) { return rank(a) < rank(b); });
}

}  // namespace

OptionsMap AreaOptionMap::toOptionsMap(const std::vector<Area>& areas) {
    OptionsMap out;
    for (std::size_t i = 0; i < areas.size(); ++i) out.emplace_back(std::to_string(i), areas[i].name);
    return out;
}

// Repeated reasons are dropped, so keys stay unique and the first occurrence sets the order.
OptionsMap FeedbackToMap::toMap(const std::vector<FeedBackReason>& reasons) {
    OptionsMap out;
    for (const auto& r : reasons) {
        const bool seen =
            std::any_of(out.begin(), out.end(), [&](const auto& entry) { return entry.first == r.reason; });
        if (!seen) out.emplace_back(r.reason, r.reason);
    }
    return out;
}

// Keys are option indexes, not ids, and CartItem::fromCatItem keeps the same order, so a chosen
// key fits CartOptionsToJson::setStatues. The item's name is cut from each label to avoid
// repeating it.
OptionsMap toOptionsMap(const CategoryItem& item, const std::string& currencySymbol) {
    OptionsMap out;
    for (std::size_t i = 0; i < item.options.size(); ++i) {
        const ItemOption& o = item.options[i];
        out.emplace_back(std::to_string(i), "-" + withoutAll(o.name, item.name) + " \t" + currencySymbol +
                                                numberFormat2Digit(o.price));
    }
    return out;
}

std::vector<PageCard> ItemsToPageCard::toPageCard(const std::vector<CategoryItem>& items,
                                                  const std::string& currencySymbol) {
    std::vector<PageCard> out;
    out.reserve(items.size());
    for (const auto& i : items) {
        out.push_back(PageCard{i.id, i.categoryId, i.name, "Items", i.imageUrl,
                               i.price > 0 ? currencySymbol + numberFormat2Digit(i.price) : "", i.chkcoupon});
    }
    return out;
}

std::vector<PageCard> ItemsToPageCard::toPageCard(const std::vector<Category>& categories,
                                                  const std::string& categoryImageBase) {
    std::vector<PageCard> out;
    out.reserve(categories.size());
    for (const auto& c : categories) {
        const std::string picture =
            c.imageUrl.empty() ? categoryImageBase + "/images/" + std::to_string(c.id) + ".jpg" : c.imageUrl;
        // A category has no parent here, so its own id fills both id fields of the card.
        out.push_back(PageCard{c.id, c.id, c.name, c.type, picture, "", 0});
    }
    return out;
}

// Returns a copy of the first match, so changing it does not affect the list.
std::optional<CategoryItem> ItemsToPageCard::getElementById(const std::vector<CategoryItem>& items,
                                                            std::int64_t id) {
    auto it = std::find_if(items.begin(), items.end(), [&](const CategoryItem& i) { return i.id == id; });
    if (it == items.end()) return std::nullopt;
    return *it;
}

void sortByReorderIndex(ReorderIndex& index, const std::string& group, std::vector<Category>& categories) {
    sortByIndex(index, group, categories);
}

void sortByReorderIndex(ReorderIndex& index, const std::string& group, std::vector<CategoryItem>& items) {
    sortByIndex(index, group, items);
}

}  // namespace pos
