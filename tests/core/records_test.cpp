// The shared reading rules and the table of record types behind `qpos-tool record`.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/json_read.h"
#include "core/records.h"

#include "support/json_helpers.h"

namespace pos {
namespace {

using test::J;
using test::keysOf;

// Each row becomes the value of "v" in a small object, or is left out when the row is empty. A
// text counts only if the whole of it, apart from spaces around it, is a finite decimal number:
// "1e3" gives 1000, while "12abc", "0x10" and "1e999" give 0. Bad values fall to 0 and do not
// throw, unlike the strict readers below.
TEST(JsonRead, ParseToRealAcceptsNumbersAndNumericTexts) {
    struct Case {
        std::string value;  // JSON text, "" for no key
        double expected;
    };
    // The raw strings hold JSON text, so the row with quotes inside is an empty text value, while
    // the bare "" row means that the key is absent.
    const std::vector<Case> cases = {
        {"", 0},          {"null", 0},       {"12", 12},
        {"12.5", 12.5},   {R"("12")", 12},   {R"("-3.25")", -3.25},
        {R"(" 4 ")", 4},  {R"("+7")", 7},    {R"("1e3")", 1000},
        {R"("abc")", 0},  {R"("")", 0},      {R"("12abc")", 0},
        {R"("inf")", 0},  {R"("nan")", 0},   {R"("1e999")", 0},
        {"true", 0},      {"[12]", 0},       {R"({"a":1})", 0},
        {R"("0x10")", 0}, {R"("1,000")", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.empty() ? "missing" : c.value);
        const Json j = c.value.empty() ? J("{}") : J(R"({"v":)" + c.value + "}");
        EXPECT_DOUBLE_EQ(jr::parseToReal(j, "v"), c.expected);
    }
    // The fallback has to differ from 0 here: in the table a missing key and a failed parse both
    // give 0 and could not be told apart.
    EXPECT_EQ(jr::parseToReal(J("{}"), "v", 7), 7);
}

// The strict readers do not convert between kinds. Null and a missing key give the fallback, but a
// value of the wrong kind throws, so bad data cannot pass as a default.
TEST(JsonRead, StrictKinds) {
    // 3.0 is a real to the JSON library although it is whole, and "big" is 2^64-1, which does not
    // fit a signed 64-bit integer.
    const Json j = J(R"({"i":3,"r":3.0,"s":"3","b":true,"n":null,"big":18446744073709551615,"neg":-9})");
    EXPECT_EQ(jr::integer(j, "i", 0), 3);
    EXPECT_EQ(jr::integer(j, "n", 5), 5);
    EXPECT_EQ(jr::integer(j, "missing", 5), 5);
    EXPECT_EQ(jr::integer(j, "neg", 0), -9);
    EXPECT_THROW(jr::integer(j, "r", 0), Error);
    EXPECT_THROW(jr::integer(j, "s", 0), Error);
    EXPECT_THROW(jr::integer(j, "big", 0), Error);
    // 4294967296 is 2^32, one past what 32 bits hold; a plain cast would quietly turn it into 0.
    EXPECT_THROW(jr::int32(J(R"({"v":4294967296})"), "v", 0), Error);
    EXPECT_THROW(jr::text(j, "i"), Error);
    EXPECT_THROW(jr::boolean(j, "i", false), Error);
    // Widening is allowed in this direction only: an integer reads as a real, but integer() above
    // refuses 3.0.
    EXPECT_EQ(jr::realFromNumber(j, "i"), 3.0);
    EXPECT_THROW(jr::realFromNumber(j, "s"), Error);
    // A required key that is present but null is refused as well.
    EXPECT_THROW(jr::required(j, "n"), Error);
    EXPECT_THROW(jr::requiredText(j, "missing"), Error);
    // Looking up a key in an array is an error and does not count as a missing key.
    EXPECT_THROW(jr::field(J("[]"), "i"), Error);
}

// The text form keeps the fraction of 12.0, so a reader that goes through the text can still tell
// it from 12.
TEST(JsonRead, TextFormOfValues) {
    EXPECT_EQ(jr::asText(J("12")), "12");
    EXPECT_EQ(jr::asText(J("12.0")), "12.0");
    EXPECT_EQ(jr::asText(J("-0.5")), "-0.5");
    EXPECT_EQ(jr::asText(J(R"("x y")")), "x y");
    EXPECT_EQ(jr::asText(J("false")), "false");
    EXPECT_EQ(jr::asText(J("null")), "null");
    // A value built in memory with broken UTF-8 still has a text form.
    EXPECT_NO_THROW(jr::asText(Json::array({std::string("\xff\xfe")})));
}

// EXPECT_THROW names Error, so an exception of the JSON library that slips through jr::parse fails
// the test.
TEST(JsonRead, ParseFailsWithOurErrorOnly) {
    // Besides broken syntax the rows hold a lone surrogate, a byte that is not UTF-8, a number too
    // large for a double, and nesting that is too deep, once at the top and once inside an object.
    const std::vector<std::string> bad = {
        "",
        "{",
        "[1,]",
        "{\"a\":}",
        "nul",
        "\"\\ud800\"",
        "\xff",
        "1e400",
        "{\"a\":1}}",
        std::string(300, '[') + std::string(300, ']'),
        "{\"a\":" + std::string(100000, '[') + std::string(100000, ']') + "}",
    };
    for (const auto& text : bad) {
        // Cut to 20 characters because the deepest row is over 200000 characters long.
        SCOPED_TRACE(text.substr(0, 20));
        EXPECT_THROW(jr::parse(text), Error);
    }
    // Brackets inside texts are not nesting.
    EXPECT_NO_THROW(jr::parse("{\"a\":\"" + std::string(1000, '[') + "\\\"\"}"));
    // 200 levels pass and the 300 above are refused, so the depth limit lies between the two;
    // moving it outside that range breaks this test.
    EXPECT_NO_THROW(jr::parse(std::string(200, '[') + std::string(200, ']')));
}

// One readable example of every type; each must survive write -> read -> write unchanged.
const std::map<std::string, std::string>& examples() {
    // The keys must match the names in recordRoundTrips(). Some numbers are given as texts on
    // purpose, such as the "320" of subTotal, so that the first read has something to convert.
    static const std::map<std::string, std::string> m = {
        {"order",
         R"({"id":12,"areaName":"Hall","table":{"id":3,"areaId":1,"name":"A3","status":1,"comment":""},
            "logs":[{"staff":{"id":2,"name":"Nok","role":"staff"},"note":"open","timeStamp":"1765000000000"}],
            "items":[{"id":8,"name":"Tom Yum","imageUrl":"tomyum","price":120,"qty":2,
                      "options":[{"id":1,"name":"Shrimp","price":40,"status":true}],"status":"change"}],
            "pricing":{"subTotal":"320","total":342.4,"vat":22.4,"services_charge":0},
            "coupon":{"name":"Ten","code":"TEN","value":10,"distype":1},
            "payment":[{"method":"cash","recvAmount":"400","closepay":"normal","name":"Cash"}],
            "change":"57.6","status":"close","notebill":"","delivery_method":2})"},
        {"cart-item", R"({"id":1,"name":"Rice","price":10,"qty":1,"imageUrl":"https://i/1.jpg"})"},
        {"cart-option", R"({"id":4,"name":"Egg","price":10,"status":true})"},
        {"coupon", R"({"name":"Ten","code":"TEN","value":10.5,"distype":0})"},
        {"order-log", R"({"staff":{"id":"3","role":"manage"},"note":"closed","timeStamp":1.5})"},
        {"user", R"({"id":3,"shopId":7,"name":"Ploy","role":"cashier","status":1,"apiToken":"secret"})"},
        {"app-info", R"({"windowAppCurrentVersion":55,"IOSAppId":12,"registerLink":"https://q/r"})"},
        {"shop", R"({"id":7,"name":"Baan","taxid":"0105","currency":"THB","setting":{"vat":"7"}})"},
        {"shop-table", R"({"id":3,"areaId":1,"name":"A3","status":0,"comment":"","x":5})"},
        {"area", R"({"id":1,"name":"Hall"})"},
        {"category", R"({"id":1,"name":"Curry","type":"Dishes","imageUrl":""})"},
        {"category-item",
         R"({"id":1,"price":80,"imageUrl":"gc","options":[{"id":1,"name":"Beef","price":20}]})"},
        {"feedback-reason", R"({"reason":"Customer left"})"},
        {"payment", R"({"method":"cash","deliveryMethod":3,"name":"Cash","keypadEnable":1})"},
        {"kitchen",
         R"({"id":7,"shopId":7,"orders":[{"id":4,"status":0,"table":{"id":3},"items":[{"id":1}]}]})"},
        {"kitchen-order", R"({"id":5,"status":1,"table":{"id":3},"items":[{"id":1,"qty":2}]})"},
        {"notification", R"({"id":1,"type":1,"message":"Ready","title":"Kitchen","status":0,"timeStamp":5})"},
        {"cash-shift",
         R"({"id":4,"shopId":7,"cashierId":3,"shiftStatus":0,"startAmount":500,"totalAmount":570,
            "closeAmount":0,"openTime":1765000000,
            "shiftLogs":[{"status":0,"byStaffId":3,"recvAmount":500}],
            "payLogs":[{"type":1,"amount":100,"staff":{"id":3},"note":"","timeStamp":1765000100}]})"},
        {"orders-report",
         R"({"summary":[{"method":"cash","methodName":"Cash","price":"100"}],"notPaid":[],
            "itemsSold":[{"name":"Rice","qty":2,"categoryName":"Main"}],"totalVat":7,
            "totalServiceCharge":0,"discount":0,"total":107,"orderItem":1})"},
    };
    return m;
}

// The first output is compared with the second, not with the example, because the first pass may
// change the form: a shop table, for one, drops its "x".
TEST(RecordTypes, EveryTypeHasAnExampleThatReadsBackUnchanged) {
    const auto types = recordRoundTrips();
    for (const auto& [name, roundTrip] : types) {
        SCOPED_TRACE(name);
        auto example = examples().find(name);
        if (example == examples().end()) continue;  // a type added elsewhere with its own tests
        const Json once = roundTrip(J(example->second));
        Json twice;
        // Cash shifts are written without their server id, which a read requires.
        if (name == "cash-shift") {
            // The id goes into a copy, so "once" stays as it was written. The second write drops
            // the id again, and the two outputs can still be compared.
            Json withId = once;
            withId["id"] = 4;
            twice = roundTrip(withId);
        } else {
            twice = roundTrip(once);
        }
        // Comparing the dumped texts is stricter than comparing Json values, where 1 equals 1.0.
        EXPECT_EQ(twice.dump(), once.dump());
    }
    // The other direction: an example under a misspelt name would not be reached by the loop above
    // and its type would be skipped, so it has to fail here.
    for (const auto& [name, _] : examples()) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(types.count(name));
    }
}

// Each type may either read an input and write an object, or throw Error. Any other exception
// escapes the catch and fails the test.
TEST(RecordTypes, OddInputsFailWithOurErrorOrRead) {
    // The long rows carry numbers at or past the edge of their types. The two sold quantities, for
    // example, are each the largest 64-bit integer, so adding them up would overflow.
    const std::vector<std::string> inputs = {
        "null",
        "[]",
        "5",
        "\"x\"",
        "{}",
        R"({"id":null})",
        R"({"table":{},"items":[[]]})",
        R"({"id":1e300,"price":-1e308,"qty":-9223372036854775808,"timeStamp":1e19})",
        R"({"setting":{},"id":9223372036854775807,"orders":[{"table":{},"items":[{"qty":-1}]}]})",
        R"({"summary":[],"notPaid":[],"totalVat":1e308,"totalServiceCharge":-1e308,"discount":0,"total":0,
            "itemsSold":[{"qty":9223372036854775807},{"qty":9223372036854775807}]})",
    };
    for (const auto& [name, roundTrip] : recordRoundTrips()) {
        for (const auto& text : inputs) {
            SCOPED_TRACE(name + " " + text);
            try {
                const Json out = roundTrip(J(text));
                EXPECT_TRUE(out.is_object());
            } catch (const Error&) {
                // refused with our error: fine
            }
        }
        SCOPED_TRACE(name);
        // The loop above accepts a refusal or a result; for an array at the top only the refusal
        // will do.
        EXPECT_THROW(roundTrip(J("[]")), Error);
    }
}

}  // namespace
}  // namespace pos
