/*
 * Checks how the difference between two states of a cart becomes lines for the kitchen.
 * getDiffItems compares the current lines with the previous ones and gives signed quantities,
 * splitForKitchen parts them into dishes to cook and to cancel, and getDiffFoodItems reports
 * without drinks. The tests reduce the results to id, quantity and note through reported(). The
 * last test builds its cart by steps and depends on their order: add, copy, mark as saved, add
 * again.
 */
#include <gtest/gtest.h>

#include "core/order.h"
#include "support/ordering_fixtures.h"

namespace pos {
namespace {

using testing::editAt;
using testing::line;
using testing::orderWith;

// The defaulted comparison lets whole vectors be checked at once, order included; the stream
// operator makes a failed check readable.
struct Reported {
    std::int64_t id;
    std::int64_t qty;
    std::string note;
    bool operator==(const Reported&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Reported& r) {
    return os << "{" << r.id << " x" << r.qty << " '" << r.note << "'}";
}

std::vector<Reported> reported(const std::vector<CartItem>& lines) {
    std::vector<Reported> out;
    for (const auto& l : lines) out.push_back({l.id, l.qty, l.note});
    return out;
}

// Product type 1 is what sets a drink apart here: it is still reported when order tickets are off,
// and it is left out of the kitchen display lines.
CartItem drink(std::int64_t id, std::int64_t qty, std::int64_t createTS) {
    CartItem d = line(id, qty, 25, "", createTS);
    d.productType = 1;
    return d;
}

// Dish A (1), drink B (2, product type 1), dish C (3).
TEST(CartDiff, KitchenTicketLines) {
    const std::vector<CartItem> previous = {line(1, 2, 60, "", 10), drink(2, 1, 20)};
    struct Case {
        const char* name;
        std::vector<CartItem> current;
        bool printOrderTicket;
        std::vector<Reported> expected;
    };
    // Quantities are current less previous, summed over the lines of a dish: 2 + 1 of A against 2
    // gives 1. A changed note is no change of quantity but a swap, -2 of the old line and +2 of
    // the new. With printOrderTicket false the gain of A and the new C vanish and only the drink's
    // -1 remains.
    const Case cases[] = {
        {"more of A and a new C",
         {line(1, 3, 60, "", 10), drink(2, 1, 20), line(3, 1, 80, "no ice", 30)},
         true,
         {{1, 1, ""}, {3, 1, "no ice"}}},
        {"B removed comes before the new C",
         {line(1, 3, 60, "", 10), line(3, 1, 80, "no ice", 30)},
         true,
         {{1, 1, ""}, {2, -1, ""}, {3, 1, "no ice"}}},
        {"without tickets only drinks",
         {line(1, 3, 60, "", 10), line(3, 1, 80, "no ice", 30)},
         false,
         {{2, -1, ""}}},
        {"a second line of A counts as more of A",
         {line(1, 2, 60, "", 10), line(1, 1, 60, "", 40), drink(2, 1, 20)},
         true,
         {{1, 1, ""}}},
        {"a changed note replaces the line",
         {line(1, 2, 60, "less salt", 10), drink(2, 1, 20)},
         true,
         {{1, -2, ""}, {1, 2, "less salt"}}},
        {"fewer of A", {line(1, 1, 60, "", 10), drink(2, 1, 20)}, true, {{1, -1, ""}}},
        {"nothing changed", {line(1, 2, 60, "", 10), drink(2, 1, 20)}, true, {}},
        {"everything removed", {}, true, {{1, -2, ""}, {2, -1, ""}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(reported(CartItemToJson::getDiffItems(c.current, previous, c.printOrderTicket, 99)),
                  c.expected);
    }
}

// The kitchen is told to cook what grew and to stop what shrank or went.
TEST(CartDiff, SplitForTheKitchen) {
    // A's new note yields -2 and +2, so A appears on both sides. Cancelled quantities lose their
    // sign: the removed drink's -1 is reported as 1.
    const std::vector<CartItem> previous = {line(1, 2, 60, "", 10), drink(2, 1, 20)};
    const std::vector<CartItem> current = {line(1, 2, 60, "less salt", 10), line(3, 1, 80, "", 30)};
    const auto change =
        CartItemToJson::splitForKitchen(CartItemToJson::getDiffItems(current, previous, true, 99));
    EXPECT_EQ(reported(change.cook), (std::vector<Reported>{{1, 2, "less salt"}, {3, 1, ""}}));
    EXPECT_EQ(reported(change.cancel), (std::vector<Reported>{{1, 2, ""}, {2, 1, ""}}));
    EXPECT_TRUE(CartItemToJson::splitForKitchen({}).cancel.empty());
}

TEST(CartDiff, KitchenDisplayLinesLeaveDrinksOut) {
    const std::vector<CartItem> previous = {line(1, 2, 60, "", 10), drink(2, 1, 20)};
    const std::vector<CartItem> current = {line(1, 3, 60, "", 10), drink(2, 3, 20), line(3, 1, 80, "", 30)};
    // The drink grows from 1 to 3 and still does not appear; with drinks alone the result is
    // empty.
    EXPECT_EQ(reported(CartItemToJson::getDiffFoodItems(current, previous, 99)),
              (std::vector<Reported>{{1, 1, ""}, {3, 1, ""}}));
    EXPECT_TRUE(CartItemToJson::getDiffFoodItems({drink(2, 3, 20)}, {drink(2, 1, 20)}, 99).empty());
}

TEST(CartDiff, ReportedLinesAreFreshCopies) {
    // The reported line has quantity 5 - 2 = 3, keeps createTS 10, and takes the call's time 777
    // and not the line's own 50. The kitchen mark is cleared although both inputs carry it.
    CartItem before = line(1, 2, 60, "", 10, "update");
    before.kdsFinisted = 1;
    CartItem now = before;
    now.qty = 5;
    now.status = "change";
    now.updateTS = 50;
    const auto diff = CartItemToJson::getDiffItems({now}, {before}, true, 777);
    ASSERT_EQ(diff.size(), 1u);
    EXPECT_EQ(diff[0].qty, 3);
    EXPECT_EQ(diff[0].status, "change");
    EXPECT_EQ(diff[0].createTS, 10);
    EXPECT_EQ(diff[0].updateTS, 777);
    EXPECT_EQ(diff[0].kdsFinisted, 0);
    EXPECT_FALSE(diff[0].isCache);
}

// The road of a dish from the menu to the kitchen ticket: added twice while unsaved, saved,
// added again as a new line.
TEST(CartDiff, AddingFromTheMenuAroundASave) {
    CategoryItem menuItem;
    menuItem.id = 7;
    menuItem.name = "Som Tam";
    menuItem.price = 60;
    Order o = orderWith({});
    // Looks for an equal line that is not yet saved (the true skips saved ones) and raises its
    // quantity; with none found, the dish goes in as a new line.
    auto tap = [&](std::int64_t now) {
        CartItem fresh = CartItem::fromCatItem(menuItem, "", now);
        const std::ptrdiff_t same = o.getLastSameItemIndexFromId(menuItem.id, fresh, true);
        if (same >= 0) {
            o.items[std::size_t(same)].editQty(o.items[std::size_t(same)].qty + 1, now);
            o.items[std::size_t(same)].editStatus("change", now);
        } else {
            fresh.editStatus("change", now);
            o.addCartItem(fresh, editAt(now));
        }
    };
    tap(100);
    tap(200);
    ASSERT_EQ(o.items.size(), 1u);
    EXPECT_EQ(o.items[0].qty, 2);
    // The copy must be taken before the next tap, as it is the previous state for the final diff.
    // setOrderItemsUpdate then marks the line as saved, so the third tap cannot join it.
    const std::vector<CartItem> saved = CartItemToJson::groupCartItems(o.items);
    o.setOrderItemsUpdate(300);
    tap(400);
    ASSERT_EQ(o.items.size(), 2u);
    EXPECT_EQ(o.items[1].createTS, 100);  // the saved line moved down
    EXPECT_EQ(o.items[0].createTS, 400);
    // 2 + 1 now against 2 saved leaves one to cook, though the cart holds two lines.
    EXPECT_EQ(reported(CartItemToJson::getDiffItems(o.items, saved, true, 500)),
              (std::vector<Reported>{{7, 1, ""}}));
}

}  // namespace
}  // namespace pos
