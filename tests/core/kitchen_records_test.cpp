// The kitchen record and staff notifications.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/kitchen.h"
#include "core/notification.h"
#include "core/order.h"

#include "support/json_helpers.h"

namespace pos {
namespace {

using test::J;
using test::keysOf;

// This item has no "options" key, and the FromOrder test relies on that to show that toJson leaves
// the key out when there are none. Adding one here would break that check and the key list
// expected below.
const std::string kItem = R"({"id":1,"status":0,"name":"Pad Thai","qty":2,"productType":0,"note":"",)"
                          R"("createTS":10,"updateTS":11})";
// Built from kItem while the program starts, so it has to stay below it: namespace-scope strings
// in one source file are initialised in the order they are defined. Its times, 20 and 21, differ
// from the item's 10 and 11, so a mix-up between the two levels would show.
const std::string kKitchenOrder =
    R"({"id":5,"status":0,"areaName":"Hall","table":{"id":3,"name":"A3"},"items":[)" + kItem +
    R"(],)"
    R"("createTS":20,"updateTS":21})";

TEST(KitchenRecord, ReadsAndWritesTheWholeRecord) {
    const Kitchen k = Kitchen::fromJson(J(R"({"id":7,"shopId":7,"orders":[)" + kKitchenOrder + "]}"));
    EXPECT_EQ(k.id, 7);
    ASSERT_EQ(k.orders.size(), 1u);
    EXPECT_EQ(k.orders[0].table.name, "A3");
    ASSERT_EQ(k.orders[0].items.size(), 1u);
    EXPECT_EQ(k.orders[0].items[0].qty, 2);
    const Json j = k.toJson();
    // The expected keys are compared as a vector, so their order counts too: a field moved within
    // toJson fails here just as a missing one does.
    EXPECT_EQ(keysOf(j), (std::vector<std::string>{"id", "shopId", "orders"}));
    EXPECT_EQ(keysOf(j["orders"][0]), (std::vector<std::string>{"id", "status", "areaName", "table", "items",
                                                                "createTS", "updateTS"}));
    EXPECT_EQ(keysOf(j["orders"][0]["items"][0]),
              (std::vector<std::string>{"id", "status", "name", "qty", "productType", "note", "createTS",
                                        "updateTS"}));
    EXPECT_EQ(Kitchen::fromJson(j), k);
}

TEST(KitchenRecord, Defaults) {
    const Kitchen k = Kitchen::fromJson(J("{}"));
    EXPECT_EQ(k, (Kitchen{0, 0, {}}));
    // The empty table and items are given on purpose. Leaving either out is a failure, not a
    // default, as the next test shows.
    const KitchenOrder o = KitchenOrder::fromJson(J(R"({"table":{},"items":[{}]})"));
    EXPECT_EQ(o.id, 0);
    // A missing status reads as -1, which keeps it apart from 0, the status that fromOrder gives.
    // Missing ids and times read as 0.
    EXPECT_EQ(o.status, -1);
    EXPECT_EQ(o.areaName, "");
    EXPECT_EQ(o.createTS, 0);
    ASSERT_EQ(o.items.size(), 1u);
    EXPECT_EQ(o.items[0], (KitchenItem{0, -1, "", 0, 0, "", 0, 0}));
}

// How far a bad value reaches depends on its depth. Inside an item it empties that order's items,
// in an order's own fields it empties the whole order list, and at the top level it throws.
TEST(KitchenRecord, FailuresInsideEntries) {
    struct Case {
        const char* name;
        std::string orders;  // JSON of "orders"
        std::size_t orderCount;
        // Compared only when orderCount is not zero, so the rows that expect no orders just carry
        // a 0 here.
        std::size_t firstOrderItems;
    };
    const std::string noTable = R"({"id":6,"items":[]})";
    // The good item comes before the bad one, so a count of 0 proves that the whole list is
    // dropped and not merely the entry with qty 1.5. The order itself stays: with kKitchenOrder
    // after it, two orders are expected.
    const std::string badItem = R"({"id":6,"table":{},"items":[)" + kItem + R"(,{"qty":1.5}]})";
    const std::vector<Case> cases = {
        {"one order without table empties the list", "[" + kKitchenOrder + "," + noTable + "]", 0, 0},
        {"items missing", R"([{"table":{}}])", 0, 0},
        {"items not a list", R"([{"table":{},"items":{}}])", 0, 0},
        {"table not an object", R"([{"table":[],"items":[]}])", 0, 0},
        {"order id 2.0", R"([{"id":2.0,"table":{},"items":[]}])", 0, 0},
        {"order not an object", "[" + kKitchenOrder + ",3]", 0, 0},
        {"item qty 1.5 empties that order's items", "[" + badItem + "," + kKitchenOrder + "]", 2, 0},
        {"item name as number", R"([{"table":{},"items":[{"name":1}]}])", 1, 0},
        {"item not an object", R"([{"table":{},"items":["x"]}])", 1, 0},
        {"item status as text", R"([{"table":{},"items":[{"status":"1"}]}])", 1, 0},
        {"item options not a list", R"([{"table":{},"items":[{"options":"Egg"}]}])", 1, 0},
        {"item option not a text", R"([{"table":{},"items":[{"options":[{"name":"Egg"}]}]}])", 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Kitchen k = Kitchen::fromJson(J(R"({"id":7,"shopId":8,"orders":)" + c.orders + "}"));
        // The ids sit beside the broken list and must survive it, whatever happened to the orders.
        EXPECT_EQ(k.id, 7);
        EXPECT_EQ(k.shopId, 8);
        ASSERT_EQ(k.orders.size(), c.orderCount);
        // Indexing orders[0] in an empty vector would be undefined behaviour, so the item count is
        // read only when an order is there.
        if (c.orderCount) {
            EXPECT_EQ(k.orders[0].items.size(), c.firstOrderItems);
        }
    }
    // Here the kitchen's own fields have the wrong kind, and nothing encloses them to absorb the
    // failure. 7.0 is refused although its value is whole, because the kind of number is checked.
    // "orders" as an object or a text throws, unlike a list with a bad entry in it.
    for (const auto& text :
         {R"({"id":"7"})", R"({"shopId":7.0})", R"({"orders":{}})", R"({"orders":"[]"})", R"([])"}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(Kitchen::fromJson(J(text)), Error);
    }
}

TEST(KitchenRecord, NegativeIdsAreLeftOut) {
    KitchenOrder o = KitchenOrder::fromJson(J(kKitchenOrder));
    o.id = -2;
    // A negative id is not written, so it does not survive a round trip: -2 goes out as no key and
    // comes back as the default 0. Zero itself is written.
    EXPECT_FALSE(o.toJson().contains("id"));
    EXPECT_EQ(KitchenOrder::fromJson(o.toJson()).id, 0);
    o.id = 0;
    EXPECT_EQ(o.toJson()["id"], 0);

    Kitchen k = Kitchen::init(std::nullopt);
    EXPECT_EQ(k.id, -1);
    EXPECT_EQ(k.shopId, -1);
    // Only the id is dropped when negative; shopId is written as -1.
    EXPECT_EQ(k.toJson().dump(), R"({"shopId":-1,"orders":[]})");
    k = Kitchen::init(12);
    EXPECT_EQ(k.toJson().dump(), R"({"id":12,"shopId":12,"orders":[]})");
}

TEST(KitchenRecord, FromOrderCarriesEveryLineAtStatusZero) {
    Order order = Order::init(44, ShopTable{3, 1, "A3"}, "Hall");
    // One line for each product type 0 to 3, with values derived from the type so that a swapped
    // field shows: type 2 gives id 102, qty 3 and times 1002 and 2002. The line's text status
    // varies as well, to show that it has no effect on the kitchen status.
    for (int type : {0, 1, 2, 3}) {
        CartItem line;
        line.id = 100 + type;
        line.name = "dish " + std::to_string(type);
        line.qty = type + 1;
        line.productType = type;
        line.note = type == 2 ? "spicy" : "";
        line.status = type == 0 ? "update" : "change";
        line.price = 50;
        // Three cases for the option texts: one flagged true, one flagged false, and one whose
        // name starts with the dish's own name.
        line.options = {CartOption{1, "Egg", 10, true}, CartOption{2, "Rice", 0, false},
                        CartOption{3, "dish " + std::to_string(type) + " large", 20, true}};
        line.createTS = 1000 + type;
        line.updateTS = 2000 + type;
        order.items.push_back(line);
    }
    const KitchenOrder k = KitchenOrder::fromOrder(order, 777);
    EXPECT_EQ(k.id, 44);
    EXPECT_EQ(k.status, 0);
    EXPECT_EQ(k.areaName, "Hall");
    EXPECT_EQ(k.table, order.table);
    EXPECT_EQ(k.createTS, 777);
    EXPECT_EQ(k.updateTS, 777);
    ASSERT_EQ(k.items.size(), 4u);
    // For "dish 2", Egg is kept as it is, Rice is left out because its flag is false, and "dish 2
    // large" is shortened to "large" since the dish name is already on the item. The item keeps
    // the line's own times, while the order takes 777.
    EXPECT_EQ(k.items[2], (KitchenItem{102, 0, "dish 2", 3, 2, "spicy", 1002, 2002, {"Egg", "large"}}));
    // The options travel in the record and read back; a record without them reads as before.
    EXPECT_EQ(k.items[2].toJson()["options"], Json::parse(R"(["Egg","large"])"));
    EXPECT_EQ(KitchenItem::fromJson(k.items[2].toJson()), k.items[2]);
    EXPECT_FALSE(KitchenItem::fromJson(J(kItem)).toJson().contains("options"));
    // The result holds positions in the list, not ids or types. They equal the requested types
    // only because the lines were added in type order. An empty set of types selects nothing
    // rather than everything.
    EXPECT_EQ(getKitchenItemsIndexByType(k.items, {0, 2, 3}), (std::vector<std::size_t>{0, 2, 3}));
    EXPECT_EQ(getKitchenItemsIndexByType(k.items, {}), (std::vector<std::size_t>{}));
    EXPECT_TRUE(KitchenItem::fromCartItem({}).empty());
}

TEST(KitchenRecord, SetStatusStampsTheChange) {
    KitchenOrder o = KitchenOrder::fromJson(J(kKitchenOrder));
    o.setStatus(1, 5000);
    o.items[0].setStatus(1, 5001);
    EXPECT_EQ(o.status, 1);
    // Still 5000 after the item was stamped 5001: changing an item's status does not touch its
    // order's update time.
    EXPECT_EQ(o.updateTS, 5000);
    EXPECT_EQ(o.createTS, 20);
    EXPECT_EQ(o.items[0].status, 1);
    EXPECT_EQ(o.items[0].updateTS, 5001);
}

TEST(KitchenRecord, PutOrderReplacesInPlaceOrAppends) {
    Kitchen k = Kitchen::init(7);
    for (std::int64_t id : {1, 2, 3}) {
        KitchenOrder o;
        o.id = id;
        o.areaName = "first";
        k.putOrder(o);
    }
    // Putting an order with a known id replaces the whole entry at its old position, so id 2 stays
    // at index 1. An unknown id goes to the end, which makes four orders out of five puts.
    KitchenOrder again;
    again.id = 2;
    again.areaName = "again";
    k.putOrder(again);
    KitchenOrder fresh;
    fresh.id = 9;
    k.putOrder(fresh);
    ASSERT_EQ(k.orders.size(), 4u);
    EXPECT_EQ(k.orders[1].areaName, "again");
    EXPECT_EQ(k.orders[3].id, 9);
}

TEST(NotificationRecord, ReadWriteAndPostBody) {
    const PosNotification n = PosNotification::fromJson(J(
        R"({"id":31,"type":1,"reciverId":4,"message":"Order #12 is ready","title":"Kitchen","status":0,"timeStamp":1700})"));
    EXPECT_EQ(n.reciverId, 4);
    EXPECT_EQ(keysOf(n.toJson()), (std::vector<std::string>{"id", "type", "reciverId", "message", "title",
                                                            "status", "timeStamp"}));
    // The post body leaves out the id and starts with reciverId, so it is not simply toJson with
    // one key removed.
    EXPECT_EQ(keysOf(n.toPostJson()),
              (std::vector<std::string>{"reciverId", "type", "message", "title", "status", "timeStamp"}));
    EXPECT_EQ(PosNotification::fromJson(n.toJson()), n);
    EXPECT_EQ(PosNotification::fromJson(J("{}")), (PosNotification{0, 0, 0, "", "", -1, 0}));
    const auto list = notificationsFromJson(notificationsToJson({n, n}));
    EXPECT_EQ(list, (std::vector<PosNotification>{n, n}));
    // init takes the message before the title, then the time and an optional type that defaults to
    // 0. It sets id to -1 and status to 0, whereas a record read from empty JSON gets id 0 and
    // status -1.
    EXPECT_EQ(PosNotification::init("Order #1", "New order", 99),
              (PosNotification{-1, 0, 0, "Order #1", "New order", 0, 99}));
    EXPECT_EQ(PosNotification::init("m", "t", 5, 1).type, 1);
}

TEST(NotificationRecord, StrictKinds) {
    for (const auto& text : {R"({"id":"1"})", R"({"type":1.0})", R"({"reciverId":true})", R"({"message":1})",
                             R"({"title":[]})", R"({"status":"0"})", R"({"timeStamp":1.7e3})"}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(PosNotification::fromJson(J(text)), Error);
    }
    // A list of notifications is read whole or not at all: one bad entry throws, where a kitchen
    // would quietly empty its list.
    EXPECT_THROW(notificationsFromJson(J(R"([{"id":1},{"id":"2"}])")), Error);
    EXPECT_THROW(notificationsFromJson(J(R"({"id":1})")), Error);
}

TEST(NotificationRecord, StoredLastNotificationIsTheObjectShapeOnly) {
    struct Case {
        const char* stored;
        bool present;
    };
    // Stored text that cannot be used gives an empty optional instead of an exception, even for
    // the text id that makes fromJson throw. A list is refused although its single entry would be
    // valid alone.
    const std::vector<Case> cases = {
        {R"({"id":3,"timeStamp":12})", true},
        {R"([{"id":3,"timeStamp":12}])", false},
        {"", false},
        {"garbage", false},
        {R"({"id":"3"})", false},
        {"null", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        const auto last = lastNotificationFromStored(c.stored);
        EXPECT_EQ(last.has_value(), c.present);
        if (last) {
            EXPECT_EQ(last->timeStamp, 12);
        }
    }
}

// The waiters' device reads the table and the dishes back from the kitchen's notice.
TEST(ReadyNotice, RoundTripAndOtherNotifications) {
    // The table label itself contains " - ", the separator used in the title. Reading back must
    // therefore end the order number at the first separator and keep the rest, up to the closing
    // words, as the table: 12, then "A3 - terrace".
    const ReadyNotice r{12, "A3 - terrace", "Pad Thai x2, Som Tam x1"};
    const PosNotification n = r.toNotification(500);
    EXPECT_EQ(n.title, "Order #12 - A3 - terrace is ready");
    EXPECT_EQ(n.message, "Pad Thai x2, Som Tam x1");
    EXPECT_EQ(n.type, 0);
    EXPECT_EQ(ReadyNotice::read(n), r);
    EXPECT_FALSE(ReadyNotice::readRecall(n));
    // A finish taken back names the same order, table and dishes, and is no ready notice.
    const PosNotification recall = r.toRecall(600);
    EXPECT_EQ(recall.title, "Order #12 - A3 - terrace is no longer ready");
    EXPECT_EQ(recall.message, n.message);
    EXPECT_EQ(ReadyNotice::readRecall(recall), r);
    EXPECT_FALSE(ReadyNotice::read(recall));
    struct Case {
        const char* title;
        std::int64_t type;
    };
    // Titles that neither reader may accept: no table part, no digits or a letter after the #, or
    // unrelated wording. The two with type 1 are otherwise well formed, so they show that the type
    // must match as well as the title.
    for (const Case& c :
         {Case{"Order Updated", 0}, Case{"Order #12 - A3 is ready", 1}, Case{"Order #x - A3 is ready", 0},
          Case{"Order #12 is ready", 0}, Case{"Order # - A3 is ready", 0}, Case{"New Order Created", 0},
          Case{"Order #12 - A3 is no longer ready", 1}, Case{"Order #x - A3 is no longer ready", 0}}) {
        SCOPED_TRACE(c.title);
        PosNotification other = PosNotification::init("m", c.title, 1, c.type);
        EXPECT_FALSE(ReadyNotice::read(other));
        EXPECT_FALSE(ReadyNotice::readRecall(other));
    }
}

}  // namespace
}  // namespace pos
