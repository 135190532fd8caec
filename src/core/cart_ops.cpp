/*
 * Builds and edits order lines, merges equal ones and works out what changed between two states of
 * an order. The edits of a single line stamp updateTS with the `now` passed in, and compare()
 * relies on that stamp to tell which copy is newer. Merging and differences work on copies from
 * jsonCopy(), so their input stays as it was. A difference groups both lists first, pairs lines by
 * isEqual() and reports signed quantities, which splitForKitchen() turns into lines to cook and
 * lines to cancel.
 */
#include <algorithm>
#include <limits>

#include "core/cart_item.h"
#include "core/catalog.h"

namespace pos {

CartItem CartItem::fromCatItem(const CategoryItem& item, const std::string& note, std::int64_t now) {
    CartItem c;
    c.id = item.id;
    c.categoryId = item.categoryId;
    c.name = item.name;
    c.labelname = item.labelname;
    c.desc = item.desc;
    c.imageUrl = item.imageUrl;
    c.price = item.price;
    c.chkcoupon = item.chkcoupon;
    c.productType = item.productType;
    c.options.reserve(item.options.size());
    // Options start unchosen, so a line of product type 1 or 2 that has options is priced at 0
    // until one is picked.
    for (const auto& o : item.options) c.options.push_back(CartOption{o.id, o.name, o.price, false, o.group});
    c.optionGroups = item.optionGroups;
    c.qty = 1;
    c.note = note;
    c.status = kLineCreate;
    c.isCache = true;
    c.kdsFinisted = 0;
    // The id and this creation time together identify the line in compare() and
    // getCartItemsIndexByIdTS(), so the edit functions leave createTS alone.
    c.createTS = now;
    c.updateTS = now;
    return c;
}

CartItem CartItem::reInit(std::int64_t newQty, const std::string& newNote, const std::string& newStatus,
                          std::int64_t newCreateTS, std::int64_t now) const {
    CartItem c = *this;
    c.qty = newQty;
    c.note = newNote;
    c.status = newStatus;
    c.createTS = newCreateTS;
    c.updateTS = now;
    c.kdsFinisted = 0;
    return c;
}

// The quantity is stored unchecked, zero and negatives included, and the status is not touched:
// marking the line as changed is a separate step.
std::int64_t CartItem::editQty(std::int64_t newQty, std::int64_t now) {
    qty = newQty;
    updateTS = now;
    return qty;
}

std::string CartItem::editNote(const std::string& newNote, std::int64_t now) {
    note = newNote;
    updateTS = now;
    return note;
}

std::string CartItem::editStatus(const std::string& newStatus, std::int64_t now) {
    status = newStatus;
    updateTS = now;
    return status;
}

void CartItem::setPrice(double newPrice, std::int64_t now) {
    price = newPrice;
    if ((productType == 1 || productType == 2) && !options.empty()) {
        if (optionGroups.empty()) {
            CartOptionsToJson::setSelPrice(options, newPrice);
        } else {
            // With sets, only the chosen options of set 0 take the new price; those of other sets
            // are added on top by getTotalPricePerEach().
            for (auto& o : options)
                if (o.status && o.group == 0) o.price = newPrice;
        }
    }
    updateTS = now;
}

// An index past the end is treated as set 0. Where optionGroups has no entry for the set, the
// product type decides, so a line without sets takes several options only on type 3.
bool CartItem::choosesMany(std::size_t index) const {
    const std::int64_t g = index < options.size() ? options[index].group : 0;
    if (g > 0 && std::size_t(g) < optionGroups.size()) return optionGroups[std::size_t(g)].multiple;
    if (g == 0 && !optionGroups.empty()) return optionGroups[0].multiple;
    return productType == 3;
}

void CartItem::setOptionsStatus(std::size_t index, bool value, std::int64_t now) {
    // Both checks come before the first write, which is what leaves the line unchanged on an
    // error.
    if (productType != 1 && productType != 2 && productType != 3)
        throw Error("#setOptionsStatus Failed to handle option set status!");
    if (index >= options.size())
        throw Error("#setOptionsStatus option " + std::to_string(index) + " does not exist");
    if (choosesMany(index)) {
        options[index].status = value;
    } else {
        const std::int64_t g = options[index].group;
        // The whole set is cleared, the option at `index` included, so that one has to be switched
        // on afterwards. Choosing an already chosen option therefore keeps it chosen.
        for (auto& o : options)
            if (o.group == g) o.status = false;
        options[index].status = true;
        // With first-set options at 40 and 60, choosing the second makes the line's price 60. Type
        // 3 keeps its own price, because there the options are added to it.
        if (productType != 3 && g == 0) price = options[index].price;
    }
    updateTS = now;
}

std::vector<std::string> CartItem::optionNames() const {
    std::vector<std::string> out;
    for (const auto& o : options) {
        if (!o.status) continue;
        std::string label = o.name;
        // An empty name would be found at the same position forever and the loop would never end.
        if (!name.empty()) {
            for (auto pos = label.find(name); pos != std::string::npos; pos = label.find(name, pos))
                label.erase(pos, name.size());
        }
        // What is left of "ลาบหมู - พิเศษ" once the dish is taken out starts with the dash.
        const auto b = label.find_first_not_of(" -\t");
        // Nothing but blanks and dashes is left, as when the option is named like the dish;
        // skipping it also keeps npos out of substr().
        if (b == std::string::npos) continue;
        const auto e = label.find_last_not_of(" -\t");
        out.push_back(label.substr(b, e - b + 1));
    }
    return out;
}

std::string CartItem::getOptionName() const {
    std::string out;
    for (const auto& n : optionNames()) out += (out.empty() ? "" : ", ") + n;
    return out;
}

// Options are paired by id, so their order does not matter, but both lines need the same number of
// options and the same chosen state for each. Prices must match exactly.
bool CartItem::isEqual(const CartItem& other) const {
    if (id != other.id || note != other.note || price != other.price ||
        options.size() != other.options.size())
        return false;
    for (const auto& mine : options) {
        auto theirs = std::find_if(other.options.begin(), other.options.end(),
                                   [&](const CartOption& o) { return o.id == mine.id; });
        if (theirs == other.options.end() || theirs->status != mine.status) return false;
    }
    return true;
}

std::optional<int> CartItem::compare(const CartItem& other) const {
    if (id != other.id || createTS != other.createTS) return std::nullopt;
    if (updateTS == other.updateTS) return 0;
    return updateTS > other.updateTS ? 1 : -1;
}

CartItem CartItem::jsonCopy(const ReadContext& ctx) const {
    // What fromJson(toJson()) gives, without building the JSON: grouping and differences copy
    // every line of an order on each tap.
    CartItem c = *this;
    // toJson() does not write isCache, so a line read back would have it false.
    c.isCache = false;
    c.imageUrl = expandImageUrl(Json(imageUrl), ctx.uploadsBase);
    return c;
}

void CartOptionsToJson::setSelPrice(std::vector<CartOption>& options, double price) {
    for (auto& o : options)
        if (o.status) o.price = price;
}

void CartOptionsToJson::setStatues(std::vector<CartOption>& options,
                                   const std::vector<std::string>& positions) {
    // Positions are compared as text: "2" chooses the third option, while "02" or a position past
    // the end matches nothing.
    for (std::size_t i = 0; i < options.size(); ++i)
        if (std::find(positions.begin(), positions.end(), std::to_string(i)) != positions.end())
            options[i].status = true;
}

std::vector<CartItem> CartItemToJson::groupCartItems(const std::vector<CartItem>& items,
                                                     const ReadContext& ctx) {
    std::vector<CartItem> copies;
    copies.reserve(items.size());
    for (const auto& i : items) copies.push_back(i.jsonCopy(ctx));
    std::vector<bool> merged(copies.size(), false);
    // Written as i + 1 < size() because size() - 1 would wrap around to a huge number on an empty
    // list.
    for (std::size_t i = 0; i + 1 < copies.size(); ++i) {
        if (merged[i]) continue;
        for (std::size_t j = i + 1; j < copies.size(); ++j) {
            if (merged[j] || copies[j].id != copies[i].id || !copies[i].isEqual(copies[j])) continue;
            // Only the quantity changes, and isEqual() ignores it, so later lines are still
            // compared on the same terms. Lines A x2, B x1, A x3 become A x5, B x1, with A keeping
            // the first line's times and status.
            copies[i].qty += copies[j].qty;
            merged[j] = true;
        }
    }
    std::vector<CartItem> out;
    out.reserve(copies.size());
    for (std::size_t i = 0; i < copies.size(); ++i)
        if (!merged[i]) out.push_back(std::move(copies[i]));
    return out;
}

std::vector<CartItem> CartItemToJson::groupCartItemsById(const std::vector<CartItem>& items, std::int64_t now,
                                                         const ReadContext& ctx) {
    std::vector<CartItem> out;
    for (const auto& line : items) {
        // The id alone decides here, so lines with different notes or options share an entry,
        // which shows the note, options and price of the first.
        auto entry = std::find_if(out.begin(), out.end(), [&](const CartItem& e) { return e.id == line.id; });
        if (entry == out.end()) {
            out.push_back(line.jsonCopy(ctx));
            continue;
        }
        entry->qty += line.qty;
        // A saved line never overwrites the entry's status: "update" followed by "create" gives
        // "create", and so does the reverse order.
        if (line.status != kLineUpdate) entry->editStatus(line.status, now);
    }
    return out;
}

std::vector<std::size_t> CartItemToJson::getCartItemsIndexById(const std::vector<CartItem>& items,
                                                               std::int64_t id) {
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].id == id) out.push_back(i);
    return out;
}

std::vector<std::size_t> CartItemToJson::getCartItemsIndexByIdTS(const std::vector<CartItem>& items,
                                                                 std::int64_t id, std::int64_t createTS) {
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].id == id && items[i].createTS == createTS) out.push_back(i);
    return out;
}

void CartItemToJson::setAllStatus(std::vector<CartItem>& items) {
    // Unlike editStatus(), this leaves updateTS as it is, so marking the lines does not make them
    // look newer to compare().
    for (auto& i : items) i.status = kLineChange;
}

void CartItemToJson::setAllCache(std::vector<CartItem>& items) {
    for (auto& i : items) i.isCache = true;
}

std::ptrdiff_t CartItemToJson::contain(const std::vector<CartItem>& items, const CartItem& item) {
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].isEqual(item)) return std::ptrdiff_t(i);
    return -1;
}

std::int64_t CartItemToJson::getMaxTimestampt(const std::vector<CartItem>& items) {
    // Without this, an empty list would return the loop's starting value, the smallest 64-bit
    // number.
    if (items.empty()) return -1;
    std::int64_t m = std::numeric_limits<std::int64_t>::min();
    for (const auto& i : items) m = std::max(m, i.createTS);
    return m;
}

std::int64_t CartItemToJson::getMinTimestampt(const std::vector<CartItem>& items) {
    if (items.empty()) return 9999999999999;
    std::int64_t m = std::numeric_limits<std::int64_t>::max();
    for (const auto& i : items) m = std::min(m, i.createTS);
    return m;
}

namespace {

// Both difference lists come from one walk; `letThrough` decides which lines are reported.
template <class Filter>
std::vector<CartItem> diffLines(const std::vector<CartItem>& current, const std::vector<CartItem>& previous,
                                std::int64_t now, const ReadContext& ctx, Filter letThrough) {
    // Grouping first means that splitting one line into two equal ones, or joining them, does not
    // show up as a change.
    const std::vector<CartItem> a = CartItemToJson::groupCartItems(current, ctx);
    const std::vector<CartItem> b = CartItemToJson::groupCartItems(previous, ctx);
    auto same = [](const CartItem& x, const CartItem& y) { return x.id == y.id && x.isEqual(y); };
    std::vector<CartItem> out;
    auto emit = [&](CartItem line) {
        if (letThrough(line)) out.push_back(std::move(line));
    };
    // Current A x3, B x1 against previous A x1, C x2 gives A +2, C -2, then B +1 from the second
    // loop. An edited note breaks the match, so that line is reported as the old one negated and
    // the new one in full.
    for (const auto& old : b) {
        bool matched = false;
        for (const auto& cur : a) {
            if (!same(old, cur)) continue;
            matched = true;
            // An equal quantity reports nothing, but the line still counts as matched and is not
            // taken for a vanished one.
            if (cur.qty != old.qty)
                emit(cur.reInit(cur.qty - old.qty, cur.note, cur.status, cur.createTS, now));
        }
        if (!matched) emit(old.reInit(-old.qty, old.note, old.status, old.createTS, now));
    }
    for (const auto& cur : a) {
        const bool known =
            std::any_of(b.begin(), b.end(), [&](const CartItem& old) { return same(old, cur); });
        if (!known) emit(cur.reInit(cur.qty, cur.note, cur.status, cur.createTS, now));
    }
    return out;
}

}  // namespace

CartItemToJson::KitchenChange CartItemToJson::splitForKitchen(const std::vector<CartItem>& diff) {
    KitchenChange out;
    // A line with quantity 0 lands in neither list. The sign is turned on the copy in `cancel`, so
    // -2 becomes 2 there while `diff` keeps -2.
    for (const auto& line : diff) {
        if (line.qty > 0) out.cook.push_back(line);
        if (line.qty < 0) {
            out.cancel.push_back(line);
            out.cancel.back().qty = -line.qty;
        }
    }
    return out;
}

std::vector<CartItem> CartItemToJson::getDiffItems(const std::vector<CartItem>& current,
                                                   const std::vector<CartItem>& previous,
                                                   bool printOrderTicket, std::int64_t now,
                                                   const ReadContext& ctx) {
    return diffLines(current, previous, now, ctx,
                     [&](const CartItem& l) { return l.productType == 1 || printOrderTicket; });
}

std::vector<CartItem> CartItemToJson::getDiffFoodItems(const std::vector<CartItem>& current,
                                                       const std::vector<CartItem>& previous,
                                                       std::int64_t now, const ReadContext& ctx) {
    // The exact complement of getDiffItems() with `printOrderTicket` off: each changed line then
    // appears in one of the two lists, not both.
    return diffLines(current, previous, now, ctx, [](const CartItem& l) { return l.productType != 1; });
}

}  // namespace pos
