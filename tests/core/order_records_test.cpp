// Reading and writing the records of an order: defaults, kinds, lists, key orders.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/order.h"

#include "support/json_helpers.h"

namespace pos {
namespace {

using test::J;
using test::keysOf;

// A key and its value without outer braces, so that tests can splice it into an object beside
// other fields. The position y is given as text on purpose: it is read as 20.0, while a table id
// given as text is refused.
const std::string kTable =
    R"("table":{"id":4,"areaId":2,"name":"T4","status":1,"comment":"","x":10,"y":"20"})";

// A status may be the number 0 or 1, the same digits as text, or one of the two words in lower
// case. A missing or null status reads as closed. Other values fail the whole read instead of
// falling back to a default.
TEST(OrderRecord, StatusWords) {
    struct Case {
        std::string status;    // JSON text of the value, "" for no key
        const char* expected;  // nullptr: the read fails
    };
    const std::vector<Case> cases = {
        {"", "close"},           {"null", "close"},     {"0", "active"},          {"1", "close"},
        {"\"0\"", "active"},     {"\"1\"", "close"},    {"\"active\"", "active"}, {"\"close\"", "close"},
        {"2", nullptr},          {"\"open\"", nullptr}, {"1.0", nullptr},         {"true", nullptr},
        {"\"Active\"", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("status " + (c.status.empty() ? std::string("missing") : c.status));
        const std::string text =
            "{" + kTable + (c.status.empty() ? std::string() : ",\"status\":" + c.status) + "}";
        // A null pointer marks the cases that must throw, and there is no order to check after
        // them.
        if (!c.expected) {
            EXPECT_THROW(Order::fromJson(J(text)), Error);
            continue;
        }
        const Order o = Order::fromJson(J(text));
        EXPECT_EQ(o.status, c.expected);
        // Whatever form was read, the written status is a number: 0 for active and 1 for close.
        EXPECT_EQ(o.toJson()["status"], std::string(c.expected) == "active" ? 0 : 1);
    }
}

TEST(OrderRecord, StatusOutsideTheTwoWordsIsWrittenAsNull) {
    Order o = Order::init(1, ShopTable{}, "A");
    // The field is a plain string, so code can put in a word the reader would refuse. The writer
    // then gives null, which would read back as "close".
    o.status = "open";
    EXPECT_TRUE(o.toJson()["status"].is_null());
}

// The table is the one field without a default. Missing, null and a list in its place all fail the
// read, and so does a document that is not an object.
TEST(OrderRecord, TableIsRequired) {
    EXPECT_THROW(Order::fromJson(J(R"({"id":1})")), Error);
    EXPECT_THROW(Order::fromJson(J(R"({"id":1,"table":null})")), Error);
    EXPECT_THROW(Order::fromJson(J(R"({"id":1,"table":[]})")), Error);
    EXPECT_THROW(Order::fromJson(J(R"([1,2])")), Error);
}

TEST(OrderRecord, DefaultsOfAMinimalOrder) {
    const Order o = Order::fromJson(J("{" + kTable + "}"));
    // An order without an id gets -1, while a cart line without one gets 0.
    EXPECT_EQ(o.id, -1);
    EXPECT_EQ(o.areaName, "");
    EXPECT_EQ(o.table.id, 4);
    EXPECT_EQ(o.table.areaId, 2);
    EXPECT_DOUBLE_EQ(o.table.y, 20.0);
    EXPECT_TRUE(o.items.empty());
    EXPECT_TRUE(o.logs.empty());
    // Reading adds no payment of its own, whereas Order::init starts with one. Code that uses
    // payment[0] can't rely on it for orders that were read.
    EXPECT_TRUE(o.payment.empty());
    EXPECT_EQ(o.pricing, OrderPricing{});
    EXPECT_EQ(o.delivery_method, 3);
    EXPECT_EQ(o.coupon, Coupon{});
    EXPECT_EQ(o.change, 0);
    EXPECT_EQ(o.notebill, "");
    EXPECT_EQ(o.status, "close");
}

TEST(OrderRecord, WrongKindsFailTheRead) {
    // Scalars and nested records are strict: a wrong kind inside the coupon or the table fails the
    // whole order too. This differs from the order's lists, which are cut short instead.
    const std::vector<std::string> bad = {
        R"("id":"7")",           R"("id":7.5)",           R"("areaName":3)",    R"("delivery_method":"3")",
        R"("notebill":false)",   R"("pricing":[])",       R"("coupon":"SAVE")", R"("coupon":{"value":"5"})",
        R"("table":{"id":"4"})", R"("table":{"name":4})",
    };
    for (const auto& field : bad) {
        SCOPED_TRACE(field);
        // Later keys override earlier ones, so the bad value replaces the good table too.
        EXPECT_THROW(Order::fromJson(J("{" + kTable + "," + field + "}")), Error);
    }
}

// The list keeps the elements before the first unreadable one and drops all after it, even good
// ones. Thus good, good, "x", good gives 2. A value that is not a list gives an empty one.
TEST(OrderRecord, ListsStopAtTheFirstBadElement) {
    struct Case {
        const char* name;
        std::string items;
        std::size_t expected;
    };
    const std::string good = R"({"id":1,"name":"Pad Thai","price":60,"qty":1})";
    // In the third case the bad option fails its cart line, as options are read strictly inside a
    // line. The order's list then stops there and keeps only the first line.
    const std::vector<Case> cases = {
        {"third element a string", "[" + good + "," + good + ",\"x\"," + good + "]", 2},
        {"first element unreadable", R"([{"price":"12"},)" + good + "]", 0},
        {"bad option in the second line", "[" + good + R"(,{"options":[{"id":"1"}]}])", 1},
        {"not an array", R"({"a":1})", 0},
        {"a number", "5", 0},
        {"all good", "[" + good + "," + good + "]", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Order o =
            Order::fromJson(J("{" + kTable + ",\"items\":" + c.items + R"(,"notebill":"after items"})"));
        EXPECT_EQ(o.items.size(), c.expected);
        EXPECT_EQ(o.notebill, "after items");  // the read went on past the list
    }
    // Logs and payments follow the same rule. The second log has no staff and ends the list, so
    // the third is lost although its empty staff object would be readable. The number 7 cuts off
    // the card payment in the same way.
    const Order o =
        Order::fromJson(J("{" + kTable +
                          R"(,"logs":[{"staff":{"id":1},"note":"a"},{"note":"no staff"},{"staff":{}}],
        "payment":[{"method":"cash"},7,{"method":"card"}]})"));
    ASSERT_EQ(o.logs.size(), 1u);
    EXPECT_EQ(o.logs[0].note, "a");
    ASSERT_EQ(o.payment.size(), 1u);
    EXPECT_EQ(o.payment[0].method, "cash");
}

TEST(OrderRecord, WritesEveryKeyInOrder) {
    // The last four table values are set to numbers other than 0, so the key check below proves
    // that they are left out and not merely zero.
    Order o = Order::init(12, ShopTable{4, 2, "T4", 1, "window", 1, 2, 3, 4}, "Garden");
    o.items.push_back(CartItem{});
    o.logs.push_back(OrderLog{User{}, "opened", 5});
    const Json j = o.toJson();
    EXPECT_EQ(keysOf(j),
              (std::vector<std::string>{"id", "areaName", "table", "logs", "items", "pricing", "coupon",
                                        "payment", "change", "status", "notebill", "delivery_method"}));
    EXPECT_EQ(keysOf(j["table"]), (std::vector<std::string>{"id", "areaId", "name", "status", "comment"}));
    EXPECT_EQ(keysOf(j["coupon"]), (std::vector<std::string>{"name", "code", "value", "distype"}));
    EXPECT_EQ(keysOf(j["pricing"]),
              (std::vector<std::string>{"subTotal", "total", "vat", "services_charge"}));
    EXPECT_EQ(keysOf(j["logs"][0]), (std::vector<std::string>{"staff", "note", "timeStamp"}));
    EXPECT_EQ(keysOf(j["logs"][0]["staff"]),
              (std::vector<std::string>{"id", "name", "status", "role", "shopId"}));
    // This entry was not added by the test: Order::init puts in one payment, which makes the index
    // valid.
    EXPECT_EQ(keysOf(j["payment"][0]), (std::vector<std::string>{"method", "recvAmount", "closepay"}));
    // Amounts must stay floating point even when they are whole, so that 0 is written as 0.0. An
    // integer assignment in the writer would change the text.
    EXPECT_TRUE(j["change"].is_number_float());
    EXPECT_TRUE(j["pricing"]["total"].is_number_float());
}

TEST(OrderRecord, InitGivesANewActiveOrder) {
    const Order o = Order::init(-3, ShopTable{9, 1, "B2"}, "Hall");
    // A negative id is kept, and the text below shows it is written too, unlike in the kitchen
    // records, where negative ids are left out.
    EXPECT_EQ(o.id, -3);
    EXPECT_EQ(o.table.name, "B2");
    EXPECT_EQ(o.areaName, "Hall");
    EXPECT_EQ(o.status, "active");
    EXPECT_EQ(o.delivery_method, 3);
    EXPECT_TRUE(o.items.empty());
    EXPECT_TRUE(o.logs.empty());
    ASSERT_EQ(o.payment.size(), 1u);
    EXPECT_EQ(o.payment[0].method, "");
    EXPECT_EQ(o.payment[0].recvAmount, 0);
    EXPECT_EQ(o.payment[0].closepay, "normal");
    // Compares the exact text, which fixes key order, the form of numbers and the defaults at
    // once. A new order's status is written as 0.
    EXPECT_EQ(
        o.toJson().dump(),
        R"({"id":-3,"areaName":"Hall","table":{"id":9,"areaId":1,"name":"B2","status":0,"comment":""},)"
        R"("logs":[],"items":[],"pricing":{"subTotal":0.0,"total":0.0,"vat":0.0,"services_charge":0.0},)"
        R"("coupon":{"name":"","code":"","value":0.0,"distype":0},)"
        R"("payment":[{"method":"","recvAmount":0.0,"closepay":"normal"}],"change":0.0,"status":0,)"
        R"("notebill":"","delivery_method":3})");
}

// The copy goes through the written form and back. What the writer leaves out is therefore lost:
// the cache mark, the payment's name and gateway, and the table's position.
TEST(OrderRecord, ReNewIsAStoredCopy) {
    Order o = Order::init(5, ShopTable{1, 1, "A1", 0, "", 30, 40, 50, 60}, "Hall");
    CartItem line;
    line.id = 8;
    line.name = "Tom Yum";
    line.imageUrl = "https://img.example/8.jpg";
    line.price = 120;
    line.qty = 2;
    line.isCache = true;
    o.items.push_back(line);
    o.payment[0].name = "Cash";
    o.payment[0].gateWay = "scb_prompt_pay";
    o.payment[0].recvAmount = 300;
    // Only subTotal is set here. The amount before VAT is not stored but worked out when the copy
    // is read, from the shop setting in the context: 107 / 1.07 = 100.
    o.pricing.subTotal = 107;
    ShopSetting shop;
    const Order copy = Order::reNew(o, ReadContext{"http://u/", &shop});
    EXPECT_FALSE(copy.items[0].isCache);
    // A full address is kept as it is, so the context's base address is not put in front a second
    // time.
    EXPECT_EQ(copy.items[0].imageUrl, "https://img.example/8.jpg");
    EXPECT_EQ(copy.payment[0].name, "");
    EXPECT_EQ(copy.payment[0].gateWay, "");
    EXPECT_EQ(copy.payment[0].recvAmount, 300);
    EXPECT_DOUBLE_EQ(copy.pricing.subTotalBeforeVat, 100);
    EXPECT_EQ(copy.table.x, 0);  // position is not written
    // The two written forms are equal although the objects differ, because each field lost in the
    // copy is one that is never written.
    EXPECT_EQ(copy.toJson(), o.toJson());

    const auto list = Order::reNew(std::vector<Order>{o, Order::init(6, ShopTable{}, "")});
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].id, 6);
}

// The result follows the order of the request, not that of the full record, and an unknown key is
// skipped without an error.
TEST(OrderRecord, CustomJsonKeepsTheRequestedKeysInTheirOrder) {
    Order o = Order::init(5, ShopTable{1, 2, "A1"}, "Hall");
    o.notebill = "no ice";
    const Json j = o.toCustomJson({"status", "notebill", "bogus", "id", "table", "coupon"});
    EXPECT_EQ(keysOf(j), (std::vector<std::string>{"status", "notebill", "id", "table", "coupon"}));
    EXPECT_EQ(j["status"], 0);
    EXPECT_EQ(j["notebill"], "no ice");
    EXPECT_EQ(j["table"], o.toJson()["table"]);
    EXPECT_EQ(j["coupon"], o.toJson()["coupon"]);
    // Asks for each key of the full record on its own, so a key added to the writer but forgotten
    // in the custom form is caught here. An empty request gives an empty result.
    for (const auto& key : keysOf(o.toJson())) {
        SCOPED_TRACE(key);
        EXPECT_EQ(o.toCustomJson({key})[key], o.toJson()[key]);
    }
    EXPECT_TRUE(o.toCustomJson({}).empty());
}

TEST(OrderRecord, UpdateByKeysCopiesOnlyTheGivenFields) {
    Order o = Order::init(5, ShopTable{1, 2, "A1"}, "Hall");
    o.notebill = "keep me";
    // The change amount arrives as text and still becomes 2.5. The answer also has fields that
    // aren't asked for, to show that these stay as they were.
    const Json answer = J(R"({"id":99,"areaName":"Roof","status":1,"change":"2.5","notebill":"server",
        "table":{"id":7,"name":"R7"}})");
    o.updateByKeys({"status", "change", "table", "id"}, answer);
    EXPECT_EQ(o.id, 5);  // "id" is not among the keys it copies
    EXPECT_EQ(o.status, "close");
    EXPECT_EQ(o.change, 2.5);
    EXPECT_EQ(o.table.id, 7);
    EXPECT_EQ(o.areaName, "Hall");
    EXPECT_EQ(o.notebill, "keep me");
    // The answer includes a table, so it is the unknown status word that causes the failure and
    // not the missing required field.
    EXPECT_THROW(o.updateByKeys({"status"}, J(R"({"status":"open","table":{}})")), Error);
}

TEST(OrderRecord, TextFormListsLinesAndChosenOptions) {
    Order o = Order::init(1, ShopTable{}, "");
    CartItem line;
    line.name = "Khao Pad";
    line.price = 50;
    line.qty = 2;
    line.createTS = 11;
    line.updateTS = 22;
    // Only the first option is chosen, so Pork must not appear in the text below.
    line.options = {CartOption{1, "Egg", 10, true}, CartOption{2, "Pork", 20, false}};
    o.items.push_back(line);
    // The price shown is the base price of 50 with one decimal, not 60 with the egg. The number
    // after it is the quantity, and C and U show the creation and update stamps.
    EXPECT_EQ(o.toString(), "Khao Pad (50.0) 2\nC - 11 U - 22\n - Egg (10.0)\n");
}

TEST(CartItemRecord, ImageRule) {
    const std::string base = "http://shop.example/uploads/restorants/";
    struct Case {
        std::string value;  // JSON text, "" for no key
        std::string expected;
    };
    const std::vector<Case> cases = {
        {R"("abc123")", base + "abc123_large.jpg"},
        {R"("https://cdn.example/x.png")", "https://cdn.example/x.png"},
        {R"("see https://cdn.example/y")", "see https://cdn.example/y"},
        {R"("http://192.0.2.1/uploads/restorants/k_large.jpg")",
         "http://192.0.2.1/uploads/restorants/k_large.jpg"},
        {R"("image-http://x")", base + "image-http://x_large.jpg"},
        {"42", base + "42_large.jpg"},
        {"", base + "null_large.jpg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.empty() ? "missing" : c.value);
        const std::string text = c.value.empty() ? "{}" : R"({"imageUrl":)" + c.value + "}";
        const CartItem line = CartItem::fromJson(J(text), ReadContext{base, nullptr});
        EXPECT_EQ(line.imageUrl, c.expected);
        // A line read back from its own JSON keeps its address.
        EXPECT_EQ(CartItem::fromJson(line.toJson(), ReadContext{base, nullptr}).imageUrl, c.expected);
    }
}

// Whole and fractional numbers are both accepted, but text is refused, even inside an option. The
// amounts in the order's pricing record are read more loosely and do accept text.
TEST(CartItemRecord, PriceIsANumberOnly) {
    EXPECT_EQ(CartItem::fromJson(J(R"({"price":12})")).price, 12.0);
    EXPECT_EQ(CartItem::fromJson(J(R"({"price":12.25})")).price, 12.25);
    EXPECT_THROW(CartItem::fromJson(J(R"({"price":"12"})")), Error);
    EXPECT_THROW(CartItem::fromJson(J(R"({"options":[{"price":"1"}]})")), Error);
    EXPECT_EQ(CartOption::fromJson(J(R"({"price":3})")).price, 3.0);
}

TEST(CartItemRecord, DefaultsAndWrongKinds) {
    const CartItem d = CartItem::fromJson(J("{}"));
    EXPECT_EQ(d.id, 0);
    EXPECT_EQ(d.qty, 0);
    // A line without a status counts as "update", and a missing list of options is empty, not an
    // error.
    EXPECT_EQ(d.status, "update");
    EXPECT_FALSE(d.isCache);
    EXPECT_TRUE(d.options.empty());
    EXPECT_EQ(d.kdsFinisted, 0);
    EXPECT_EQ(CartOption::fromJson(J("{}")), (CartOption{-1, "", 0, false}));

    // The large id is 2^64 - 1, which does not fit a signed 64-bit integer, so it must be refused
    // and not wrapped to -1. The bad element in the options list fails the line here and doesn't
    // shorten the list.
    const std::vector<std::string> bad = {
        R"({"qty":1.5})",      R"({"qty":"2"})",         R"({"note":1})",
        R"({"status":true})",  R"({"options":{}})",      R"({"options":[1]})",
        R"({"createTS":1.0})", R"({"kdsFinisted":"1"})", R"({"id":18446744073709551615})",
        R"({"labelname":[]})",
    };
    for (const auto& text : bad) {
        SCOPED_TRACE(text);
        EXPECT_THROW(CartItem::fromJson(J(text)), Error);
    }
    // Options are equally strict. Their status is a true boolean, so the word "yes" is not taken
    // as chosen.
    for (const auto& text : {R"({"status":"yes"})", R"({"id":"1"})", R"({"name":2})"}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(CartOption::fromJson(J(text)), Error);
    }
}

TEST(CartItemRecord, WritesSubTotalAndNotIsCache) {
    // The input holds a wrong subTotal of 999 and an isCache of true, and neither may be taken
    // over. The second option has no status, so it is not chosen and its price of 20 stays out of
    // the sum.
    CartItem line =
        CartItem::fromJson(J(R"({"id":3,"categoryId":9,"name":"Som Tam","labelname":"ST","desc":"d",
        "imageUrl":"https://i/3","price":40,"qty":3,"note":"mild","chkcoupon":1,"productType":0,
        "options":[{"id":1,"name":"Egg","price":5,"status":true},{"id":2,"name":"Crab","price":20}],
        "status":"change","kdsFinisted":1,"createTS":100,"updateTS":200,"subTotal":999,"isCache":true})"));
    // The mark can only be set by code. If it were read from JSON, a line could claim to be cached
    // merely because of its stored text.
    EXPECT_FALSE(line.isCache);
    const Json j = line.toJson();
    EXPECT_EQ(keysOf(j),
              (std::vector<std::string>{"id", "categoryId", "name", "labelname", "desc", "imageUrl", "price",
                                        "qty", "chkcoupon", "subTotal", "note", "productType", "options",
                                        "status", "kdsFinisted", "createTS", "updateTS"}));
    EXPECT_EQ(j["subTotal"], 135.0);  // (40 + 5) x 3, never the value read
    EXPECT_EQ(keysOf(j["options"][0]), (std::vector<std::string>{"id", "name", "price", "status"}));
    // Works because the line's isCache is already false. A line marked as cached would lose the
    // mark on the way and no longer compare equal.
    EXPECT_EQ(CartItem::fromJson(j), line);
}

TEST(CartItemRecord, TextForms) {
    CartItem line;
    line.id = 7;
    line.name = "Larb";
    line.qty = 2;
    line.note = "no mint";
    line.isCache = true;
    line.updateTS = 99;
    // The spaces and line ends are part of the expected text, including the blank after the note
    // and the two before UpdateTS.
    EXPECT_EQ(line.toString(),
              "item : 7. name : Larb QTY : 2\n Note : no mint \nIsCache : true  UpdateTS : 99\n");
    EXPECT_EQ((CartOption{3, "Extra rice", 10, true}).toString(), "3 Name:Extra rice Price:10.0 Status:true");
    EXPECT_EQ((CartOption{-1, "", 2.5, false}).toString(), "-1 Name: Price:2.5 Status:false");
}

// Amounts may be numbers or numeric text, with blanks around them. Text that is no number,
// booleans and lists give 0 and do not throw. The subtotal before VAT is derived on each read: 107
// / 1.07 = 100 when prices include VAT, and 107 unchanged when they do not.
TEST(OrderPricingRecord, ParsedToRealAndPreVatSubtotal) {
    ShopSetting included;  // vat 7, prices include VAT
    ShopSetting excluded;
    excluded.vat_exclude = 1;
    struct Case {
        const char* json;
        const ShopSetting* shop;
        double subTotal, total, beforeVat;
    };
    // The last case passes no shop setting at all. Its result of 53.5 / 1.07 = 50 shows that the
    // reader then assumes 7% VAT included in the price.
    const std::vector<Case> cases = {
        {R"({"subTotal":107,"total":107})", &included, 107, 107, 100},
        {R"({"subTotal":"107","total":"107.5"})", &included, 107, 107.5, 100},
        {R"({"subTotal":107})", &excluded, 107, 0, 107},
        {R"({"subTotal":"abc","total":true,"vat":[1]})", &included, 0, 0, 0},
        {R"({})", &included, 0, 0, 0},
        {R"({"subTotal":" 53.5 "})", nullptr, 53.5, 0, 50},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        const OrderPricing p = OrderPricing::fromJson(J(c.json), ReadContext{"", c.shop});
        EXPECT_DOUBLE_EQ(p.subTotal, c.subTotal);
        EXPECT_DOUBLE_EQ(p.total, c.total);
        EXPECT_DOUBLE_EQ(p.subTotalBeforeVat, c.beforeVat);
        // The derived amount is not written, so it is worked out anew from whichever setting the
        // next reader has.
        EXPECT_FALSE(p.toJson().contains("subTotalBeforeVat"));
    }
    // With 10% the result is 110 / 1.1 = 100, which shows that the rate comes from the setting and
    // is not fixed at 7.
    ShopSetting vat10;
    vat10.vat = 10;
    EXPECT_DOUBLE_EQ(
        OrderPricing::fromJson(J(R"({"subTotal":110})"), ReadContext{"", &vat10}).subTotalBeforeVat, 100);
}

// All seven fields are read, but only the method, the received amount and closepay are written.
// After storage the others are back at their defaults, so code must not expect a gateway or name
// in a saved order.
TEST(OrderPaymentRecord, OnlyThreeKeysSurviveAWrite) {
    const OrderPayment p =
        OrderPayment::fromJson(J(R"({"method":"cash","recvAmount":"100","closepay":"normal","name":"Cash",
            "gateWay":"scb_prompt_pay","keypadEnable":true,"deliveryMethod":2})"));
    EXPECT_EQ(p.recvAmount, 100.0);
    EXPECT_EQ(p.name, "Cash");
    EXPECT_EQ(p.gateWay, "scb_prompt_pay");
    EXPECT_TRUE(p.keypadEnable);
    EXPECT_EQ(p.deliveryMethod, 2);
    EXPECT_EQ(p.toJson().dump(), R"({"method":"cash","recvAmount":100.0,"closepay":"normal"})");

    const OrderPayment d = OrderPayment::fromJson(J("{}"));
    EXPECT_EQ(d.deliveryMethod, 3);
    EXPECT_FALSE(d.keypadEnable);
    // A payment read without closepay has an empty one, whereas the payment made by Order::init
    // has "normal".
    EXPECT_EQ(d.closepay, "");
    // The received amount is the lenient field: unreadable text becomes 0. The flag and the method
    // below it are strict, and the number 1 does not pass for true.
    EXPECT_EQ(OrderPayment::fromJson(J(R"({"recvAmount":"lots"})")).recvAmount, 0);
    EXPECT_THROW(OrderPayment::fromJson(J(R"({"keypadEnable":1})")), Error);
    EXPECT_THROW(OrderPayment::fromJson(J(R"({"method":0})")), Error);
}

TEST(CouponRecord, ReadAndWrite) {
    const Coupon c = Coupon::fromJson(J(R"({"name":"Ten","code":"TEN","value":10,"distype":1})"));
    EXPECT_EQ(c, (Coupon{"Ten", "TEN", 10.0, 1}));
    EXPECT_EQ(c.toJson().dump(), R"({"name":"Ten","code":"TEN","value":10.0,"distype":1})");
    // A coupon's value must be a real number, although a payment's amount may be text. The kind of
    // coupon must be an integer, so 1.0 is refused.
    EXPECT_THROW(Coupon::fromJson(J(R"({"value":"10"})")), Error);
    EXPECT_THROW(Coupon::fromJson(J(R"({"distype":1.0})")), Error);
    const auto list = couponsFromJson(J(R"([{"code":"A"},{"code":"B","value":5.5}])"));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].value, 5.5);
    // A coupon list is read whole or not at all. The good first entry does not survive the bad
    // second one, unlike in the lists inside an order.
    EXPECT_THROW(couponsFromJson(J(R"([{"code":"A"},{"code":1}])")), Error);
    EXPECT_THROW(couponsFromJson(J(R"({"code":"A"})")), Error);
}

// Numbers and numeric text are cut to whole numbers towards zero, so "-5.9" gives -5 and not -6.
// Values of other kinds, text without a number and values too large for 64 bits, such as 1e300,
// give 0. Nothing here fails the read.
TEST(OrderLogRecord, TimeStampRule) {
    struct Case {
        std::string value;  // JSON text, "" for no key
        std::int64_t expected;
    };
    const std::vector<Case> cases = {
        {"", 0},
        {"false", 0},
        {"true", 0},
        {"1700000000123", 1700000000123},
        {R"("1700000000123.987")", 1700000000123},
        {R"("-5.9")", -5},
        {"1.5e3", 1500},
        {R"("soon")", 0},
        {"1e300", 0},
        {"[1]", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.empty() ? "missing" : c.value);
        // The staff object is in every case, because a log without it throws before its time stamp
        // could be checked.
        const std::string text =
            R"({"staff":{"id":1})" + (c.value.empty() ? std::string() : ",\"timeStamp\":" + c.value) + "}";
        EXPECT_EQ(OrderLog::fromJson(J(text)).timeStamp, c.expected);
    }
}

TEST(OrderLogRecord, StaffIsRequiredAndWrittenWithoutToken) {
    // An order absorbs this error by ending its list of logs at that entry, but a log read on its
    // own throws.
    EXPECT_THROW(OrderLog::fromJson(J(R"({"note":"x"})")), Error);
    EXPECT_THROW(OrderLog::fromJson(J(R"({"staff":"Somchai"})")), Error);
    EXPECT_THROW(OrderLog::fromJson(J(R"({"staff":{},"note":5})")), Error);
    const OrderLog l = OrderLog::fromJson(J(
        R"({"staff":{"id":"3","name":"Nok","role":"manage","apiToken":"secret"},"note":"closed","timeStamp":9})"));
    // The staff id is given as text and read as 3, and the role "manage" comes out as "manager".
    // So a log can be written differently from how it was read.
    EXPECT_EQ(l.staff.id, 3);
    EXPECT_EQ(l.staff.role, "manager");
    // The token is read from the input but must not appear here, or it would be stored with every
    // order that has this log. The missing status and shopId are written as 0.
    EXPECT_EQ(
        l.toJson().dump(),
        R"({"staff":{"id":3,"name":"Nok","status":0,"role":"manager","shopId":0},"note":"closed","timeStamp":9})");
}

}  // namespace
}  // namespace pos
