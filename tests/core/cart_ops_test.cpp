/*
 * Pins the operations on cart lines, on their options and on the whole order. The first tests work
 * on a single CartItem: making it from a menu item, editing, pricing, choosing options and
 * comparing. Then come the list helpers that group, search and stamp lines, and the Order
 * operations, which also keep the subtotal and the deletion log in step with the items. Times are
 * passed in by the tests, so each expected stamp is an exact number. The last test holds jsonCopy
 * to the result of a real trip through JSON.
 */
#include <gtest/gtest.h>

#include "core/catalog.h"
#include "core/order.h"
#include "support/ordering_fixtures.h"

namespace pos {
namespace {

using testing::editAt;
using testing::line;
using testing::option;
using testing::orderWith;

// Reduces a list to its ids, so one comparison checks which lines are there, how many and in what
// order.
std::vector<std::int64_t> ids(const std::vector<CartItem>& items) {
    std::vector<std::int64_t> out;
    for (const auto& i : items) out.push_back(i.id);
    return out;
}

TEST(CartItemOps, FromCatItemStartsAnUnsavedLine) {
    // The fields get values that differ from each other where they could be mixed up, such as id 7
    // and categoryId 2, or name and labelname.
    CategoryItem item;
    item.id = 7;
    item.categoryId = 2;
    item.name = "Pad Thai";
    item.labelname = "PT";
    item.desc = "noodles";
    item.imageUrl = "https://img.example/7.jpg";
    item.price = 120;
    item.chkcoupon = 1;
    item.productType = 3;
    item.options = {ItemOption{5, "egg", 10}, ItemOption{6, "shrimp", 40}};

    const CartItem c = CartItem::fromCatItem(item, "no peanuts", 1'700'000'000'123);
    EXPECT_EQ(c.id, 7);
    EXPECT_EQ(c.categoryId, 2);
    EXPECT_EQ(c.name, "Pad Thai");
    EXPECT_EQ(c.labelname, "PT");
    EXPECT_EQ(c.desc, "noodles");
    EXPECT_EQ(c.imageUrl, item.imageUrl);
    EXPECT_EQ(c.price, 120);
    EXPECT_EQ(c.chkcoupon, 1);
    EXPECT_EQ(c.productType, 3);
    EXPECT_EQ(c.note, "no peanuts");
    EXPECT_EQ(c.qty, 1);
    EXPECT_EQ(c.status, "create");
    EXPECT_TRUE(c.isCache);
    EXPECT_EQ(c.kdsFinisted, 0);
    EXPECT_EQ(c.createTS, 1'700'000'000'123);
    EXPECT_EQ(c.updateTS, 1'700'000'000'123);
    // Id, name and price of the options are carried over in order, and none of them starts as
    // chosen.
    EXPECT_EQ(c.options,
              (std::vector<CartOption>{option(5, "egg", 10, false), option(6, "shrimp", 40, false)}));
}

TEST(CartItemOps, ReInitKeepsTheDishAndResetsTheKitchenMark) {
    CartItem l = line(3, 2, 55, "old", 100);
    l.kdsFinisted = 1;
    l.isCache = true;
    l.options = {option(1, "big", 10, true)};
    // The caller gives quantity, note, status and both times; the rest comes from the line, apart
    // from kdsFinisted, which goes back to 0. A negative quantity is taken as it is, and isCache
    // stays true.
    const CartItem r = l.reInit(-2, "new", "change", 77, 900);
    EXPECT_EQ(r.qty, -2);
    EXPECT_EQ(r.note, "new");
    EXPECT_EQ(r.status, "change");
    EXPECT_EQ(r.createTS, 77);
    EXPECT_EQ(r.updateTS, 900);
    EXPECT_EQ(r.kdsFinisted, 0);
    EXPECT_TRUE(r.isCache);
    EXPECT_EQ(r.options, l.options);
    EXPECT_EQ(r.price, 55);
    EXPECT_EQ(r.name, l.name);
}

TEST(CartItemOps, EditsStampTheLine) {
    CartItem l = line(1, 1, 10);
    // Each edit returns the value it has set and stamps the line with its own time. The times rise
    // from 11 to 13, so a call that failed to stamp would leave the previous number behind. The
    // checks at the end show that a later edit leaves the earlier ones in place.
    EXPECT_EQ(l.editQty(4, 11), 4);
    EXPECT_EQ(l.updateTS, 11);
    EXPECT_EQ(l.editNote("spicy", 12), "spicy");
    EXPECT_EQ(l.updateTS, 12);
    EXPECT_EQ(l.editStatus("change", 13), "change");
    EXPECT_EQ(l.updateTS, 13);
    EXPECT_EQ(l.qty, 4);
    EXPECT_EQ(l.note, "spicy");
}

TEST(CartItemOps, SetPriceMovesASingleChoicePriceToTheChosenOption) {
    struct Case {
        std::int64_t productType;
        double chosenAfter, otherAfter, unitAfter;
    };
    // With product types 1 and 2 the new price is also written into the chosen option and the unit
    // price is that price alone, 99. With 3 and 0 the option keeps its 30 and is added on top: 99
    // + 30 = 129. The option not chosen stays at 20 in all four.
    const Case cases[] = {{1, 99, 20, 99}, {2, 99, 20, 99}, {3, 30, 20, 129}, {0, 30, 20, 129}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.productType);
        CartItem l = line(1, 1, 30);
        l.productType = c.productType;
        l.options = {option(1, "hot", 30, true), option(2, "iced", 20, false)};
        l.setPrice(99, 50);
        EXPECT_EQ(l.price, 99);
        EXPECT_EQ(l.options[0].price, c.chosenAfter);
        EXPECT_EQ(l.options[1].price, c.otherAfter);
        EXPECT_DOUBLE_EQ(l.getTotalPricePerEach(), c.unitAfter);
        EXPECT_EQ(l.updateTS, 50);
    }
}

TEST(CartItemOps, SetOptionsStatusByProductType) {
    struct Case {
        const char* name;
        std::int64_t productType;
        std::size_t index;
        bool value;
        std::vector<bool> statusAfter;
        double priceAfter;
    };
    // Options start as {chosen, not chosen, chosen}, line price 50.
    const Case cases[] = {
        {"multiple choice sets one", 3, 1, true, {true, true, true}, 50},
        {"multiple choice clears one", 3, 0, false, {false, false, true}, 50},
        {"single choice 1 chooses alone", 1, 1, false, {false, true, false}, 20},
        {"single choice 2 chooses alone", 2, 2, true, {false, false, true}, 30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CartItem l = line(1, 1, 50);
        l.productType = c.productType;
        l.options = {option(1, "a", 10, true), option(2, "b", 20, false), option(3, "c", 30, true)};
        l.setOptionsStatus(c.index, c.value, 60);
        std::vector<bool> status;
        for (const auto& o : l.options) status.push_back(o.status);
        EXPECT_EQ(status, c.statusAfter);
        EXPECT_EQ(l.price, c.priceAfter);
        EXPECT_EQ(l.updateTS, 60);
    }
}

// "Protein: one of" and "add-ons: any of" on one dish: each set keeps its own rule, the first
// set's choice prices a single-choice dish, and the add-ons add to it.
TEST(CartItemOps, OptionSetsChooseByTheirOwnRule) {
    // The fourth number of an ItemOption is the position of its set in optionGroups: chicken and
    // shrimp belong to 0, egg and rice to 1, mild and hot to 2. The flag of a group tells whether
    // several of its options may be chosen.
    CategoryItem dish;
    dish.id = 9;
    dish.name = "Krapao";
    dish.price = 60;
    dish.productType = 2;
    dish.options = {ItemOption{1, "chicken", 60, 0}, ItemOption{2, "shrimp", 80, 0}, ItemOption{3, "egg", 10, 1},
                    ItemOption{4, "rice", 15, 1}, ItemOption{5, "mild", 0, 2}, ItemOption{6, "hot", 0, 2}};
    dish.optionGroups = {{"protein", false}, {"add-ons", true}, {"heat", false}};
    struct Step {
        std::size_t index;
        bool value;
    };
    struct Case {
        const char* name;
        std::int64_t productType;
        std::vector<Step> steps;
        std::vector<bool> chosen;
        double price, unit;
    };
    // In the first case shrimp sets the line price to 80, and egg and rice add 10 + 15 for a unit
    // of 105. In the second, shrimp takes over from chicken while the egg stays, 80 + 10 = 90. In
    // the fourth, hot replaces mild without touching chicken. In the last, product type 3 keeps
    // the base price of 60 and adds chicken and egg: 60 + 60 + 10 = 130.
    const Case cases[] = {
        {"protein and two add-ons", 2, {{1, true}, {2, true}, {3, true}}, {0, 1, 1, 1, 0, 0}, 80, 105},
        {"another protein leaves the add-ons", 2, {{0, true}, {2, true}, {1, true}}, {0, 1, 1, 0, 0, 0}, 80, 90},
        {"an add-on taken off", 2, {{0, true}, {2, true}, {3, true}, {2, false}}, {1, 0, 0, 1, 0, 0}, 60, 75},
        {"a second one-of set does not touch the first", 2, {{0, true}, {4, true}, {5, true}}, {1, 0, 0, 0, 0, 1}, 60,
         60},
        {"a dish with a base price adds every set", 3, {{1, true}, {2, true}, {0, true}}, {1, 0, 1, 0, 0, 0}, 60, 130},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dish.productType = c.productType;
        if (c.productType == 3) dish.optionGroups[0].multiple = false;
        CartItem l = CartItem::fromCatItem(dish, "", 1);
        // The line must carry the sets itself, since setOptionsStatus has only the line to work
        // with.
        EXPECT_EQ(l.optionGroups, dish.optionGroups);
        for (const auto& s : c.steps) l.setOptionsStatus(s.index, s.value, 2);
        std::vector<bool> chosen;
        for (const auto& o : l.options) chosen.push_back(o.status);
        EXPECT_EQ(chosen, c.chosen);
        EXPECT_EQ(l.price, c.price);
        EXPECT_DOUBLE_EQ(l.getTotalPricePerEach(), c.unit);
        // The sets travel with the line: a read-back line prices and chooses the same.
        const CartItem back = CartItem::fromJson(l.toJson());
        EXPECT_EQ(back.optionGroups, l.optionGroups);
        EXPECT_EQ(back.options, l.options);
        EXPECT_DOUBLE_EQ(back.getTotalPricePerEach(), c.unit);
    }

    // A price set by hand moves to the chosen protein only, not to the add-ons.
    dish.productType = 2;
    // The loop leaves the dish with product type 3, hence the reset to 2 before this fresh line is
    // made.
    CartItem l = CartItem::fromCatItem(dish, "", 1);
    l.setOptionsStatus(0, true, 2);
    l.setOptionsStatus(2, true, 2);
    // The 70 goes to the line and to chicken, the choice from the first set, while the egg keeps
    // its 10. The unit price is then 70 + 10 = 80.
    l.setPrice(70, 3);
    EXPECT_EQ(l.options[0].price, 70);
    EXPECT_EQ(l.options[2].price, 10);
    EXPECT_DOUBLE_EQ(l.getTotalPricePerEach(), 80);
    EXPECT_EQ(l.optionNames(), (std::vector<std::string>{"chicken", "egg"}));
}

TEST(CartItemOps, SetOptionsStatusRefusesWhatItCannotDo) {
    CartItem plain = line(1, 1, 50);
    plain.options = {option(1, "a", 10, false)};
    const CartItem before = plain;
    // Caught by hand and not with EXPECT_THROW, because the text of the error is checked too.
    try {
        plain.setOptionsStatus(0, true, 60);
        FAIL() << "a plain line took an option";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "#setOptionsStatus Failed to handle option set status!");
    }
    // The refusal must come before any change: the line equals its copy from before the call.
    EXPECT_EQ(plain, before);

    CartItem multi = line(1, 1, 50);
    multi.productType = 3;
    multi.options = {option(1, "a", 10, false)};
    const CartItem multiBefore = multi;
    // The line has one option, so index 0 is the only valid one and 1 is past the end. Here too
    // the line must come out unchanged.
    EXPECT_THROW(multi.setOptionsStatus(1, true, 60), Error);
    EXPECT_EQ(multi, multiBefore);
}

TEST(CartItemOps, OptionNamesAreEveryChosenOneWithoutTheDishName) {
    struct Case {
        const char* name;
        std::vector<CartOption> options;
        std::vector<std::string> expected;
        std::string joined;
    };
    // The dish name is cut out wherever it occurs and what is left is trimmed: "Pad Thai Large"
    // gives "Large". For "Pad Thai - shrimp" the dash goes as well, leaving "shrimp". An option
    // that is nothing but the dish name leaves no entry, so the joined text has no stray comma.
    const Case cases[] = {
        {"nothing chosen", {option(1, "Pad Thai Large", 10, false)}, {}, ""},
        {"dish name removed", {option(1, "Pad Thai Large", 10, true)}, {"Large"}, "Large"},
        {"every occurrence removed", {option(1, "Pad ThaiXPad Thai", 10, true)}, {"X"}, "X"},
        // A green curry with a fried egg and rice: the paid-for egg is not dropped.
        {"every chosen one, in list order",
         {option(1, "egg", 10, true), option(2, "ham", 10, true), option(3, "x", 1, false)},
         {"egg", "ham"},
         "egg, ham"},
        // An option named like its dish leaves no dangling dash.
        {"named like the dish",
         {option(1, "Pad Thai", 0, true), option(2, "Pad Thai - shrimp", 40, true)},
         {"shrimp"},
         "shrimp"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CartItem l = line(1, 1, 50);
        l.name = "Pad Thai";
        l.options = c.options;
        EXPECT_EQ(l.optionNames(), c.expected);
        EXPECT_EQ(l.getOptionName(), c.joined);
    }
}

TEST(CartItemOps, IsEqualLooksAtDishNotePriceAndChosenOptions) {
    // The starting line has one chosen and one unchosen option. Each case edits a copy of it
    // through a lambda without captures, which converts to the plain function pointer in Case.
    CartItem base = line(1, 2, 50, "mild");
    base.options = {option(1, "a", 10, true), option(2, "b", 20, false)};
    struct Case {
        const char* name;
        void (*change)(CartItem&);
        bool equal;
    };
    // Unchosen options count as well: dropping "b", which nobody chose, already makes the lines
    // unequal. Options are matched by id and not by position, so swapping them changes nothing,
    // while the id 9 finds no partner although the number of options is the same. Notes are
    // compared exactly, without trimming blanks.
    const Case cases[] = {
        {"same", [](CartItem&) {}, true},
        {"quantity, status, times and cache do not count",
         [](CartItem& c) {
             c.qty = 9;
             c.status = "change";
             c.createTS = 5;
             c.updateTS = 6;
             c.isCache = true;
         },
         true},
        {"options in another order", [](CartItem& c) { std::swap(c.options[0], c.options[1]); }, true},
        {"other dish", [](CartItem& c) { c.id = 2; }, false},
        {"note differs by a blank", [](CartItem& c) { c.note = "mild "; }, false},
        {"other price", [](CartItem& c) { c.price = 50.5; }, false},
        {"other option chosen", [](CartItem& c) { c.options[1].status = true; }, false},
        {"one option fewer", [](CartItem& c) { c.options.pop_back(); }, false},
        {"option missing on the other side", [](CartItem& c) { c.options[0].id = 9; }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CartItem other = base;
        c.change(other);
        EXPECT_EQ(base.isEqual(other), c.equal);
    }
}

TEST(CartItemOps, CompareTellsWhichCopyOfOneLineIsNewer) {
    // Two copies are the same line when id and createTS agree; only then does updateTS decide. The
    // result is seen from the line the call is made on: 100 against 50 gives 1, against 150 gives
    // -1. For different lines there is no answer, so callers must test for nullopt before using
    // the number.
    const CartItem a = line(1, 1, 10, "", 100);
    auto edited = [&](std::int64_t id, std::int64_t createTS, std::int64_t updateTS) {
        CartItem b = a;
        b.id = id;
        b.createTS = createTS;
        b.updateTS = updateTS;
        return b;
    };
    EXPECT_EQ(a.compare(edited(1, 100, 100)), 0);
    EXPECT_EQ(a.compare(edited(1, 100, 50)), 1);
    EXPECT_EQ(a.compare(edited(1, 100, 150)), -1);
    EXPECT_EQ(a.compare(edited(2, 100, 100)), std::nullopt);
    EXPECT_EQ(a.compare(edited(1, 101, 100)), std::nullopt);
}

TEST(CartOptionsToJson, SetSelPriceAndSetStatues) {
    std::vector<CartOption> opts = {option(1, "a", 10, true), option(2, "b", 20, false),
                                    option(3, "c", 30, false)};
    // Only the chosen option takes the new price; "b" keeps its 20.
    CartOptionsToJson::setSelPrice(opts, 5);
    EXPECT_EQ(opts[0].price, 5);
    EXPECT_EQ(opts[1].price, 20);
    // The strings are positions in the list and not option ids: "2" switches on the third option,
    // whose id is 3, while the option with id 2 stays off. "7" is past the end and "x" is no
    // number, and both are passed over without an error. Options that are not listed keep their
    // status.
    CartOptionsToJson::setStatues(opts, {"2", "7", "x"});
    EXPECT_TRUE(opts[0].status);  // untouched
    EXPECT_FALSE(opts[1].status);
    EXPECT_TRUE(opts[2].status);
}

TEST(CartItemToJson, GroupCartItemsMergesEqualLinesIntoTheFirst) {
    // The three equal lines differ in quantity, status and time, none of which keeps them apart.
    // They merge into 1 + 2 + 4 = 7 at the place of the first, which also gives the status and
    // createTS, while its isCache mark is dropped. The line with the note "mild" is not equal and
    // stays separate, behind dish 2.
    CartItem first = line(1, 1, 50, "", 100, "change");
    first.isCache = true;
    CartItem other = line(2, 1, 30, "", 200);
    CartItem again = line(1, 2, 50, "", 300, "update");
    CartItem noted = line(1, 1, 50, "mild", 400);
    CartItem third = line(1, 4, 50, "", 500);
    const auto grouped = CartItemToJson::groupCartItems({first, other, again, noted, third});
    ASSERT_EQ(ids(grouped), (std::vector<std::int64_t>{1, 2, 1}));
    EXPECT_EQ(grouped[0].qty, 7);
    EXPECT_EQ(grouped[0].status, "change");
    EXPECT_EQ(grouped[0].createTS, 100);
    EXPECT_FALSE(grouped[0].isCache);
    EXPECT_EQ(grouped[2].note, "mild");
    EXPECT_EQ(grouped[2].qty, 1);
}

TEST(CartItemToJson, GroupByIdTakesTheStatusOfLaterUnsavedLines) {
    // Here the id alone decides, so the line noted "hot" joins the plain one: 1 + 2 = 3, with the
    // first line's empty note. Its status "change" passes to the merged line, which is then
    // stamped 999. For dish 2 both lines are saved, so the sum of 4 keeps "update" and the old
    // time of 200.
    const std::vector<CartItem> items = {line(1, 1, 50, "", 100, "update"), line(2, 1, 30, "", 200, "update"),
                                         line(1, 2, 50, "hot", 300, "change"),
                                         line(2, 3, 30, "", 400, "update")};
    const auto byId = CartItemToJson::groupCartItemsById(items, 999);
    ASSERT_EQ(ids(byId), (std::vector<std::int64_t>{1, 2}));
    EXPECT_EQ(byId[0].qty, 3);
    EXPECT_EQ(byId[0].status, "change");
    EXPECT_EQ(byId[0].updateTS, 999);
    EXPECT_EQ(byId[0].note, "");
    EXPECT_EQ(byId[1].qty, 4);
    EXPECT_EQ(byId[1].status, "update");
    EXPECT_EQ(byId[1].updateTS, 200);
}

TEST(CartItemToJson, IndexHelpersAndTimestamps) {
    std::vector<CartItem> items = {line(1, 1, 5, "", 30), line(2, 1, 5, "", 10), line(1, 1, 5, "", 20),
                                   line(1, 1, 6, "", 30)};
    EXPECT_EQ(CartItemToJson::getCartItemsIndexById(items, 1), (std::vector<std::size_t>{0, 2, 3}));
    EXPECT_EQ(CartItemToJson::getCartItemsIndexByIdTS(items, 1, 30), (std::vector<std::size_t>{0, 3}));
    EXPECT_TRUE(CartItemToJson::getCartItemsIndexById(items, 5).empty());
    EXPECT_EQ(CartItemToJson::contain(items, line(1, 9, 6)), 3);
    EXPECT_EQ(CartItemToJson::contain(items, line(1, 9, 7)), -1);
    EXPECT_EQ(CartItemToJson::getMaxTimestampt(items), 30);
    EXPECT_EQ(CartItemToJson::getMinTimestampt(items), 10);
    // An empty list gives fixed numbers and no error. The maximum is then smaller than the
    // minimum, which a caller computing a span has to expect.
    EXPECT_EQ(CartItemToJson::getMaxTimestampt({}), -1);
    EXPECT_EQ(CartItemToJson::getMinTimestampt({}), 9999999999999);

    CartItemToJson::setAllStatus(items);
    CartItemToJson::setAllCache(items);
    for (const auto& i : items) {
        EXPECT_EQ(i.status, "change");
        EXPECT_TRUE(i.isCache);
        EXPECT_EQ(i.updateTS, i.createTS);  // no stamp
    }
}

TEST(OrderCartOps, AddCartItemJoinsTheLastLineOfItsDish) {
    // Dish 9 stands at positions 2 and 5. The added line goes in directly before the last of them,
    // so it takes position 5 and the older line moves to 6.
    Order o = orderWith({line(1, 1, 5), line(2, 1, 5), line(9, 1, 5, "", 1), line(3, 1, 5), line(4, 1, 5),
                         line(9, 1, 5, "", 2)});
    CartItem added = line(9, 1, 5, "", 3);
    o.addCartItem(added, editAt(10));
    EXPECT_EQ(ids(o.items), (std::vector<std::int64_t>{1, 2, 9, 3, 4, 9, 9}));
    EXPECT_EQ(o.items[5].createTS, 3);
    EXPECT_EQ(o.items[6].createTS, 2);

    // A dish the order does not hold yet goes to the end. The subtotal is seven lines of 5 plus 2
    // x 7, which is 49.
    o.addCartItem(line(8, 2, 7), editAt(11));
    EXPECT_EQ(o.items.back().id, 8);
    EXPECT_DOUBLE_EQ(o.pricing.subTotal, 7 * 5 + 14);
}

TEST(OrderCartOps, RemoveCartItemLogsTheDeletion) {
    struct Case {
        std::int64_t qty;
        double amount;
        const char* note;
    };
    // The log text takes quantity and amount from the caller and not from the line: the second
    // case logs Qty2 and $45.5 for a line of one at 120. A whole amount is still written with one
    // decimal, $120.0.
    const Case cases[] = {{1, 120, "Delete Item 7,dish 7,Qty1,$120.0"},
                          {2, 45.5, "Delete Item 7,dish 7,Qty2,$45.5"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.note);
        Order o = orderWith({line(3, 1, 10), line(7, 1, 120)});
        o.removeCartItem(1, c.qty, c.amount, editAt(5000));
        EXPECT_EQ(ids(o.items), (std::vector<std::int64_t>{3}));
        ASSERT_EQ(o.logs.size(), 1u);
        EXPECT_EQ(o.logs[0].note, c.note);
        EXPECT_EQ(o.logs[0].timeStamp, 5000);
        EXPECT_EQ(o.logs[0].staff.name, "Somchai");
        EXPECT_DOUBLE_EQ(o.pricing.subTotal, 10);
    }
    Order o = orderWith({line(3, 1, 10)});
    // Index 1 is past the end of a one-line order. The call throws before it touches the items or
    // the log.
    EXPECT_THROW(o.removeCartItem(1, 1, 10, editAt(1)), Error);
    EXPECT_EQ(o.items.size(), 1u);
    EXPECT_TRUE(o.logs.empty());
}

// The cart list's +/- buttons: a line stepped back to its saved quantity counts as saved.
TEST(OrderCartOps, QuantityStepsTrackWhetherTheLineIsBackToSaved) {
    struct Case {
        const char* name;
        bool isCache;
        std::int64_t savedQty;
        std::vector<bool> steps;  // true = +1
        std::int64_t qtyAfter;
        const char* statusAfter;
    };
    // A line whose quantity returns to the saved one gets the status "update" back, unless it is
    // marked isCache, in which case it stays "change". From 2, two steps up and one down end at 3,
    // which is not the saved quantity, so that line stays changed.
    const Case cases[] = {
        {"saved line up and back down", false, 2, {true, false}, 2, "update"},
        {"restored line up and back down", true, 2, {true, false}, 2, "change"},
        {"saved line down and back up", false, 2, {false, true}, 2, "update"},
        {"saved line up twice", false, 2, {true, true}, 4, "change"},
        {"saved line up twice, down once", false, 2, {true, true, false}, 3, "change"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The reference order holds the saved state. The line is at position 0 there and at
        // position 1 in the order under test, so the two cannot be matched by position.
        const CartItem saved = line(5, c.savedQty, 40, "", 100);
        Order reference = orderWith({saved});
        CartItem l = saved;
        l.isCache = c.isCache;
        Order o = orderWith({line(1, 1, 10), l});
        std::int64_t now = 200;
        // Each step gets a later time, so the updateTS check below holds only if the last step
        // stamped the line.
        for (bool up : c.steps) o.addSubtractQtyHandler(1, up, reference, editAt(++now));
        ASSERT_EQ(o.items.size(), 2u);
        EXPECT_EQ(o.items[1].qty, c.qtyAfter);
        EXPECT_EQ(o.items[1].status, c.statusAfter);
        EXPECT_EQ(o.items[1].updateTS, now);
        EXPECT_DOUBLE_EQ(o.pricing.subTotal, 10 + 40.0 * double(c.qtyAfter));
    }
}

TEST(OrderCartOps, StepDownFromOneRemovesTheLine) {
    // A quantity of 0 is removed just like 1 and does not go negative. The logged amount is the
    // quantity times the price: 1 x 40 gives $40.0 and 0 gives $0.0.
    for (std::int64_t qty : {1, 0}) {
        SCOPED_TRACE(qty);
        Order o = orderWith({line(5, qty, 40), line(6, 1, 10)});
        o.addSubtractQtyHandler(0, false, orderWith({}), editAt(300));
        EXPECT_EQ(ids(o.items), (std::vector<std::int64_t>{6}));
        ASSERT_EQ(o.logs.size(), 1u);
        EXPECT_EQ(o.logs[0].note,
                  qty == 1 ? "Delete Item 5,dish 5,Qty1,$40.0" : "Delete Item 5,dish 5,Qty0,$0.0");
        EXPECT_EQ(o.items[0].updateTS, 300);  // the line that moved up
        EXPECT_DOUBLE_EQ(o.pricing.subTotal, 10);
    }
}

TEST(OrderCartOps, RemoveLastItemFromId) {
    // The last line of dish 5 is the one noted "hot". With a quantity of 1 it is removed and
    // logged.
    Order o = orderWith({line(5, 2, 40, "", 1), line(6, 1, 10), line(5, 1, 40, "hot", 2)});
    o.removeLastItemFromId(5, editAt(10));
    EXPECT_EQ(ids(o.items), (std::vector<std::int64_t>{5, 6}));
    EXPECT_EQ(o.logs.at(0).note, "Delete Item 5,dish 5,Qty1,$40.0");
    // Now the line with two is the last of its dish. It only drops to 1, so no deletion is logged,
    // and the subtotal becomes 40 + 10 = 50.
    o.removeLastItemFromId(5, editAt(11));
    EXPECT_EQ(o.items[0].qty, 1);
    EXPECT_EQ(o.items[0].updateTS, 11);
    EXPECT_EQ(o.logs.size(), 1u);
    EXPECT_DOUBLE_EQ(o.pricing.subTotal, 50);
    // An id that is not in the order changes nothing and does not throw.
    o.removeLastItemFromId(42, editAt(12));
    EXPECT_EQ(o.items.size(), 2u);
}

TEST(OrderCartOps, LastSameItemIndexCanSkipSavedLines) {
    const Order o = orderWith({line(5, 1, 40, "", 1, "update"), line(5, 1, 40, "", 2, "change"),
                               line(5, 1, 40, "", 3, "update"), line(5, 1, 40, "hot", 4, "change")});
    const CartItem probe = line(5, 1, 40);
    EXPECT_EQ(o.getLastSameItemIndexFromId(5, probe, false), 2);
    EXPECT_EQ(o.getLastSameItemIndexFromId(5, probe, true), 1);
    EXPECT_EQ(o.getLastSameItemIndexFromId(6, probe, false), -1);
    EXPECT_EQ(o.getTotalQtyByItem(5), 4);
    EXPECT_EQ(o.getTotalQty(), 4);
}

TEST(OrderCartOps, StatusBookkeepingOfTheWholeOrder) {
    Order o = orderWith({line(1, 1, 5, "", 1, "update"), line(2, 1, 5, "", 2, "update")});
    EXPECT_FALSE(o.isChange());
    // One line that is not "update" is enough for the order to count as changed;
    // setOrderItemsUpdate turns it back and stamps the lines.
    o.items[1].status = "create";
    EXPECT_TRUE(o.isChange());
    o.setOrderItemsUpdate(50);
    EXPECT_FALSE(o.isChange());
    EXPECT_EQ(o.items[0].updateTS, 50);
    o.allItemIsEdit(60);
    for (const auto& i : o.items) {
        EXPECT_EQ(i.status, "change");
        EXPECT_EQ(i.updateTS, 60);
    }
    // Clearing must also recompute the pricing, or the total of the removed lines would remain.
    o.clearItems(editAt(70));
    EXPECT_TRUE(o.items.empty());
    EXPECT_EQ(o.pricing.total, 0);
}

TEST(OrderCartOps, GroupItemsLeavesTheOrderAlone) {
    // The two lines of dish 1 merge to 1 + 2 = 3 in the returned order only; the source keeps its
    // three lines and its isCache mark.
    Order o = orderWith({line(1, 1, 5), line(1, 2, 5), line(2, 1, 5)});
    o.items[0].isCache = true;
    const Order grouped = o.groupItems();
    EXPECT_EQ(ids(grouped.items), (std::vector<std::int64_t>{1, 2}));
    EXPECT_EQ(grouped.items[0].qty, 3);
    EXPECT_EQ(o.items.size(), 3u);
    EXPECT_TRUE(o.items[0].isCache);
}

TEST(OrderLists, OptionsMapIdsAndPaymentPlaceholder) {
    std::vector<Order> orders;
    // The ids are deliberately out of order and include -1, the id that toIds leaves out.
    for (std::int64_t id : {12, -1, 30, 7}) {
        Order o = orderWith({});
        o.id = id;
        o.table.comment = "window";
        o.notebill = "bill " + std::to_string(id);
        orders.push_back(o);
    }
    // The key is the position in the input list, not the id: order 30 stands at position 2. The
    // entries are written here from the highest id to the lowest.
    const OptionsMap expected = {{"2", "30\t:\twindow bill 30 "},
                                 {"0", "12\t:\twindow bill 12 "},
                                 {"3", "7\t:\twindow bill 7 "},
                                 {"1", "-1\t:\twindow bill -1 "}};
    EXPECT_EQ(Order::toOptionsMap(orders), expected);
    // Both -1 and the ids in the second argument are left out; the others keep the order of the
    // input.
    EXPECT_EQ(OrderToJson::toIds(orders, {7}), (std::vector<std::int64_t>{12, 30}));
    EXPECT_EQ(OrderToJson::toIds(orders, {}), (std::vector<std::int64_t>{12, 30, 7}));

    // Looks for the method "Empty": "Cash" alone does not count, and "Empty" is found behind
    // another payment too.
    EXPECT_FALSE(OrderPayments::containsMethod({}));
    EXPECT_FALSE(OrderPayments::containsMethod({OrderPayment{.method = "Cash"}}));
    EXPECT_TRUE(
        OrderPayments::containsMethod({OrderPayment{.method = "Cash"}, OrderPayment{.method = "Empty"}}));
}

}  // namespace
}  // namespace pos

namespace pos {
namespace {

// Grouping copies lines without going through JSON; the copy must be the read-back all the same.
TEST(CartItemOps, JsonCopyIsTheReadBackOfTheJson) {
    // Three lines that could tell a copy from a read-back: one with most fields set and a bare
    // image name, one with defaults apart from isCache, and one with a full image URL and the
    // price 0.1 + 0.2, which is not exactly 0.3 as a double.
    CartItem bare = testing::line(1, 2, 12.5, "mild", 10, "change");
    bare.imageUrl = "pic-7";
    bare.isCache = true;
    bare.kdsFinisted = 1;
    bare.productType = 3;
    bare.options = {testing::option(4, "egg", 10.25, true), testing::option(-1, "", 0, false)};
    CartItem empty;
    empty.isCache = true;
    CartItem web = testing::line(2, 1, 0.1 + 0.2);
    web.imageUrl = "http://lan.example/x.jpg";
    // The same context goes to both sides, so whatever reading does with an image under
    // uploadsBase, jsonCopy has to do as well.
    const ReadContext ctx{.uploadsBase = "https://shop.example/uploads/"};
    for (const CartItem& l : {bare, empty, web}) {
        SCOPED_TRACE(l.toJson().dump());
        EXPECT_EQ(l.jsonCopy(ctx), CartItem::fromJson(l.toJson(), ctx));
        // Comparing the JSON too would show a difference in a written field that the comparison of
        // the objects might not look at.
        EXPECT_EQ(l.jsonCopy(ctx).toJson(), CartItem::fromJson(l.toJson(), ctx).toJson());
    }
}

}  // namespace
}  // namespace pos
