/*
 * Edits the lines of an order, merges a stored copy into it and answers questions about its lines.
 * Edits that add, remove or change the quantity of the order's own lines call updateTotal
 * afterwards, so the stored pricing follows the items; changes of status alone do not. Removal of
 * a single line goes through removeCartItem, which also writes the log entry. Line statuses link
 * the parts: edits set kLineChange, and isChange later looks for it. The small helpers at the end
 * build lists from several orders or payments.
 */
#include <algorithm>

#include "core/order.h"

namespace pos {

namespace {

// Runs before the line is accessed, since operator[] on a vector does no bounds check. An index
// equal to the size is refused too, so an empty order accepts none.
void checkIndex(const std::vector<CartItem>& items, std::size_t index, const char* op) {
    if (index >= items.size())
        throw Error(std::string(op) + ": no line at position " + std::to_string(index) + " of " +
                    std::to_string(items.size()));
}

// Compares the id alone, so two lines of one dish count as the same here even when their other
// fields differ.
bool sameDish(const CartItem& line, std::int64_t itemId) {
    return line.id == itemId;
}

}  // namespace

void Order::addCartItem(CartItem line, const EditContext& ctx) {
    auto last =
        std::find_if(items.rbegin(), items.rend(), [&](const CartItem& l) { return sameDish(l, line.id); });
    // The search runs backwards, so `last` is the final line of this dish, and rend() means the
    // order has none yet.
    if (last == items.rend()) {
        items.push_back(std::move(line));
    } else {
        // base() points one past the found line, so std::prev gives the found line itself and the
        // new one goes directly before it. With dishes 7, 8, 7, 9, another 7 is inserted at index
        // 2.
        items.insert(std::prev(last.base()), std::move(line));
    }
    updateTotal(ctx.shop);
}

// Removes the whole line whatever `qty` says; `qty` and `amount` only fill the log text.
void Order::removeCartItem(std::size_t index, std::int64_t qty, double amount, const EditContext& ctx) {
    checkIndex(items, index, "removeCartItem");
    // A reference into the vector, so the log entry has to be written before the erase below
    // invalidates it.
    const CartItem& line = items[index];
    // asText writes 120 as "120.0", as the log entries always have.
    addLogDeleteItem("Delete Item " + std::to_string(line.id) + "," + line.name + ",Qty" +
                         std::to_string(qty) + ",$" + jr::asText(Json(amount)),
                     ctx.staff, ctx.now);
    items.erase(items.begin() + std::ptrdiff_t(index));
    updateTotal(ctx.shop);
}

// Moves a line's quantity by one. `reference` is the order to compare with: when the step brings
// the line back to the quantity it has there, the line is marked kLineUpdate again instead of
// kLineChange.
void Order::addSubtractQtyHandler(std::size_t index, bool isAdd, const Order& reference,
                                  const EditContext& ctx) {
    checkIndex(items, index, "addSubtractQtyHandler");
    CartItem& line = items[index];
    auto ref = std::find_if(reference.items.begin(), reference.items.end(),
                            [&](const CartItem& r) { return r.isEqual(line); });
    const bool hasRef = ref != reference.items.end();
    // Requires the same createTS as well as isEqual, and leaves out lines that mergeFromCache
    // added, which carry isCache.
    const bool backToSaved = hasRef && ref->createTS == line.createTS && !line.isCache;

    line.editStatus(kLineChange, ctx.now);
    if (isAdd) {
        // Compares the quantity before the edit, so this has to stay ahead of editQty. With 3 in
        // the reference and 2 here, adding one restores the match.
        if (backToSaved && line.qty + 1 == ref->qty) line.editStatus(kLineUpdate, ctx.now);
        line.editQty(line.qty + 1, ctx.now);
    } else if (line.qty <= 1) {
        // A line restored at quantity 0 is removed too rather than going negative.
        removeCartItem(index, line.qty < 1 ? line.qty : 1, line.getTotalPrice(), ctx);
    } else {
        if (backToSaved && line.qty == ref->qty + 1) line.editStatus(kLineUpdate, ctx.now);
        line.editQty(line.qty - 1, ctx.now);
    }
    updateTotal(ctx.shop);
    // Removing the last line leaves `index` equal to the size, hence the check. `line` may refer
    // to an erased element by now, so the item is looked up again.
    if (index < items.size()) items[index].updateTS = ctx.now;
}

// Takes one unit from the last line of the dish, dropping the line when its quantity is below 2.
// Without such a line nothing happens, not even a new total.
void Order::removeLastItemFromId(std::int64_t itemId, const EditContext& ctx) {
    for (std::size_t i = items.size(); i-- > 0;) {
        if (!sameDish(items[i], itemId)) continue;
        if (items[i].qty < 2) {
            removeCartItem(i, items[i].qty, items[i].getTotalPrice(), ctx);
        } else {
            items[i].editQty(items[i].qty - 1, ctx.now);
            updateTotal(ctx.shop);
        }
        // Stops after one line; a removal has also shifted the positions the loop counts on.
        return;
    }
}

// Searches from the end for a line that has the id and also equals `probe`; -1 means none. With
// `skipSaved`, lines in status kLineUpdate are passed over.
std::ptrdiff_t Order::getLastSameItemIndexFromId(std::int64_t itemId, const CartItem& probe,
                                                 bool skipSaved) const {
    for (std::size_t i = items.size(); i-- > 0;) {
        const CartItem& l = items[i];
        if (!sameDish(l, itemId) || (skipSaved && l.status == kLineUpdate)) continue;
        if (l.isEqual(probe)) return std::ptrdiff_t(i);
    }
    return -1;
}

std::int64_t Order::getTotalQtyByItem(std::int64_t itemId) const {
    std::int64_t sum = 0;
    for (const auto& l : items)
        if (sameDish(l, itemId)) sum += l.qty;
    return sum;
}

std::int64_t Order::getTotalQty() const {
    std::int64_t sum = 0;
    for (const auto& l : items) sum += l.qty;
    return sum;
}

void Order::allItemIsEdit(std::int64_t now) {
    for (auto it = items.rbegin(); it != items.rend(); ++it) it->editStatus(kLineChange, now);
}

bool Order::isChange() const {
    return std::any_of(items.begin(), items.end(),
                       [](const CartItem& l) { return l.status == kLineChange || l.status == kLineCreate; });
}

// Unlike removeCartItem, this writes no log entries for the lines it drops.
void Order::clearItems(const EditContext& ctx) {
    items.clear();
    updateTotal(ctx.shop);
}

void Order::setOrderItemsUpdate(std::int64_t now) {
    for (auto& l : items) l.editStatus(kLineUpdate, now);
}

// Groups the lines of a copy, so this order keeps its own lines.
Order Order::groupItems(const ReadContext& rctx) const {
    Order copy = reNew(*this, rctx);
    copy.items = CartItemToJson::groupCartItems(copy.items, rctx);
    return copy;
}

void Order::addLogDeleteItem(const std::string& note, const User& staff, std::int64_t now) {
    logs.push_back(OrderLog{staff, note, now});
}

// Merges the stored copy line by line. A null or empty object changes nothing, and any other
// non-object throws before a line is touched. Returned texts name the matching cached lines that
// were refused.
std::vector<std::string> Order::mergeFromCache(const Json& stored, const EditContext& ctx,
                                               const ReadContext& rctx) {
    std::vector<std::string> diagnostics;
    if (stored.is_null() || (stored.is_object() && stored.empty())) return diagnostics;
    if (!stored.is_object())
        throw Error("the stored copy of order " + std::to_string(id) + " is not an object");
    const Order cached = fromJson(stored, rctx);

    // A dish with a line the server has not stamped cannot be told apart from its copies.
    auto hasUnstampedLine = [&](std::int64_t itemId) {
        return std::any_of(items.begin(), items.end(),
                           [&](const CartItem& l) { return sameDish(l, itemId) && l.createTS == 0; });
    };
    for (CartItem c : cached.items) {
        bool matched = false;
        for (auto& line : items) {
            // No value means the two lines do not correspond. The value 1 lets the cached line
            // replace the current one; any other value keeps the current line. Only the first
            // match counts.
            const std::optional<int> cmp = c.compare(line);
            if (!cmp) continue;
            matched = true;
            if (*cmp == 1) {
                if (hasUnstampedLine(c.id) || c.qty < 1) {
                    diagnostics.push_back("TS Error item " + std::to_string(c.id) + " createTS " +
                                          std::to_string(c.createTS) + " qty " + std::to_string(c.qty));
                } else {
                    c.status = kLineChange;
                    line = c;
                }
            }
            break;
        }
        if (matched) continue;
        c.status = kLineChange;
        c.isCache = true;
        // Skipped without a diagnostic. Quantity 0 is still added here, while replacing a line
        // above needs at least 1.
        if (hasUnstampedLine(c.id) || c.qty < 0) continue;
        items.push_back(std::move(c));
    }
    updateTotal(ctx.shop);
    return diagnostics;
}

// Lists the orders by descending id, but each key is the order's position in the input vector. Ids
// 5 and 9 give key "1" for order 9, then key "0" for order 5.
OptionsMap Order::toOptionsMap(const std::vector<Order>& orders) {
    std::vector<std::size_t> positions(orders.size());
    for (std::size_t i = 0; i < positions.size(); ++i) positions[i] = i;
    std::stable_sort(positions.begin(), positions.end(),
                     [&](std::size_t a, std::size_t b) { return orders[a].id > orders[b].id; });
    OptionsMap out;
    out.reserve(orders.size());
    for (std::size_t i : positions) {
        const Order& o = orders[i];
        out.emplace_back(std::to_string(i),
                         std::to_string(o.id) + "\t:\t" + o.table.comment + " " + o.notebill + " ");
    }
    return out;
}

// Keeps the input order and any duplicates; ids of 0 or below are left out.
std::vector<std::int64_t> OrderToJson::toIds(const std::vector<Order>& orders,
                                             const std::vector<std::int64_t>& exclude) {
    std::vector<std::int64_t> out;
    for (const auto& o : orders)
        if (o.id > 0 && std::find(exclude.begin(), exclude.end(), o.id) == exclude.end()) out.push_back(o.id);
    return out;
}

// True when some payment still has the method "Empty", the one Payment::initEmpty sets. An empty
// list gives false.
bool OrderPayments::containsMethod(const std::vector<OrderPayment>& payments) {
    return std::any_of(payments.begin(), payments.end(),
                       [](const OrderPayment& p) { return p.method == "Empty"; });
}

}  // namespace pos
