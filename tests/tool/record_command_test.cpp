// `qpos-tool record TYPE`: support staff's check of a server payload.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/json_read.h"
#include "support/run_tool.h"

namespace pos {
namespace {

using testing::runTool;

// The type names the help test and the empty-object test go through. A new type is covered by them
// only once it is added here.
const std::vector<std::string> kTypes = {
    "order",           "cart-item", "cart-option", "coupon",        "order-log",    "user",
    "app-info",        "shop",      "shop-table",  "area",          "category",     "category-item",
    "feedback-reason", "payment",   "kitchen",     "kitchen-order", "notification", "cash-shift",
    "orders-report",
};

// Reads a payload and expects the complete record back: fields in a fixed order, absent ones
// filled with defaults, and one line end after it.
TEST(ToolRecord, WritesTheRecordBackOnOneLine) {
    struct Case {
        const char* type;
        const char* input;
        const char* expected;
    };
    // The inputs differ from the output on purpose. In the order, the unknown x is dropped, the
    // text "2" becomes 2.0 and the status active becomes 0. The user's apiToken is not written
    // back, and manage becomes manager. The shop's taxid comes out as taxId, and its empty setting
    // is filled with defaults such as 7 % VAT. The area shows that white space around the record
    // is accepted and Thai text is not escaped.
    const std::vector<Case> cases = {
        {"order", R"({"status":"active","table":{"id":3,"name":"A1","x":4},"change":"2"})",
         R"({"id":-1,"areaName":"","table":{"id":3,"areaId":0,"name":"A1","status":0,"comment":""},"logs":[],)"
         R"("items":[],"pricing":{"subTotal":0.0,"total":0.0,"vat":0.0,"services_charge":0.0},)"
         R"("coupon":{"name":"","code":"","value":0.0,"distype":0},"payment":[],"change":2.0,"status":0,)"
         R"("notebill":"","delivery_method":3})"},
        {"user", R"({"apiToken":"secret","shopId":"7","id":3,"role":"manage","name":"Nok"})",
         R"({"id":3,"name":"Nok","status":0,"role":"manager","shopId":7})"},
        {"shop", R"({"id":7,"taxid":"0105","setting":{}})",
         R"({"id":7,"name":"","description":"","address":"","phone":"","taxId":"0105","currency":"","logo":"",)"
         R"("urlSocial":"","dashboard_posqr_code":"","setting":{"can_pickup":1,"can_deliver":1,"can_dinein":1,)"
         R"("vat_exclude":0,"vat":7.0,"services_charge_enable":0,"services_charge":10.0,"manager_override":0,)"
         R"("remember_only_username":0,"static_qr_data":"","report_lv":2,"force_cash_shift":0}})"},
        {"kitchen-order", R"({"id":-2,"table":{"id":1},"items":[{"qty":1.5}]})",
         R"({"status":-1,"areaName":"","table":{"id":1,"areaId":0,"name":"","status":0,"comment":""},)"
         R"("items":[],"createTS":0,"updateTS":0})"},
        {"payment", R"({"deliveryMethod":3,"method":"Cash"})",
         R"({"method":"Cash","deliveryMethod":3,"name":"","gateway":"","keypadEnable":1})"},
        {"area", "  {\"name\":\"\xe0\xb8\xaa\xe0\xb8\xa7\xe0\xb8\x99\"}\n\n",
         "{\"id\":0,\"name\":\"\xe0\xb8\xaa\xe0\xb8\xa7\xe0\xb8\x99\"}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        const auto r = runTool({"record", c.type}, c.input);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, std::string(c.expected) + "\n");
        EXPECT_EQ(r.err, "");
    }
}

// What the first run changes must not be changed again by the second. The short image name, for
// example, turns into one with _large.jpg and has to stay as it is. The subtotal is (50 + 10) x 2
// = 120, with the chosen option counted for each piece.
TEST(ToolRecord, OwnOutputReadsBackUnchanged) {
    const auto first =
        runTool({"record", "order"},
                R"({"id":4,"table":{"id":1},"items":[{"id":2,"imageUrl":"pad","price":50,"qty":2,)"
                R"("options":[{"id":1,"name":"Egg","price":10,"status":true}]}],"status":1})");
    ASSERT_EQ(first.status, 0) << first.err;
    const auto second = runTool({"record", "order"}, first.out);
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(second.out, first.out);
    EXPECT_NE(first.out.find("_large.jpg"), std::string::npos);
    EXPECT_NE(first.out.find("\"subTotal\":120.0"), std::string::npos);
}

// Covers a missing required field, a value of the wrong type, an unknown status, and text that is
// empty, not JSON or followed by something else.
TEST(ToolRecord, UnreadableRecordExitsOneWithOneLine) {
    struct Case {
        const char* type;
        const char* input;
    };
    const std::vector<Case> cases = {
        {"order", R"({"id":1})"},                      // no table
        {"order", R"({"table":{},"status":"open"})"},  // unknown status
        {"cart-item", R"({"price":"12"})"},
        {"shop", R"({"id":7})"},              // no setting
        {"category-item", R"({"price":1})"},  // no options
        {"feedback-reason", "{}"},
        {"payment", R"({"method":"cash"})"},
        {"kitchen", R"({"orders":{}})"},
        {"cash-shift", R"({"id":1})"},
        {"orders-report", "{}"},
        {"notification", R"({"id":"1"})"},
        {"app-info", R"({"appEmail":1})"},
        {"user", "[]"},
        {"coupon", "not json"},
        {"area", ""},
        {"order", "{\"table\":{}} trailing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.input);
        const auto r = runTool({"record", c.type}, c.input);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        const std::string prefix = std::string("cannot read ") + c.type + ": ";
        // rfind with position 0 matches only at the start, so this is a test for the prefix. The
        // two checks after it ask for a reason behind the prefix, and for the first line end to be
        // the last character.
        EXPECT_EQ(r.err.rfind(prefix, 0), 0u) << r.err;
        EXPECT_GT(r.err.size(), prefix.size() + 1);
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line";
    }
}

// 200000 brackets would exhaust the stack of a parser that recurses without a limit. They are
// balanced, so broken syntax is not the reason for the refusal; the usual message shows that the
// tool ended in its own way.
TEST(ToolRecord, DeeplyNestedInputIsRefusedNotACrash) {
    const std::string deep =
        R"({"table":{},"change":)" + std::string(200000, '[') + std::string(200000, ']') + "}";
    const auto r = runTool({"record", "order"}, deep);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.rfind("cannot read order: ", 0), 0u) << r.err;
}

// No type, an unknown type, an argument too many and an unknown option. The input is a valid
// object, so the absence of a brace in the output shows that no record was written.
TEST(ToolRecord, UsageErrorsExitTwo) {
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"record"}, {"record", "pizza"}, {"record", "order", "extra"}, {"record", "--bogus", "order"}}) {
        std::string joined;
        for (const auto& a : args) joined += a + " ";
        SCOPED_TRACE(joined);
        const auto r = runTool(args, "{}");
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out.find("{"), std::string::npos);
        EXPECT_FALSE(r.err.empty());
    }
}

// Checks the command's own help for the type names and the general help for the command itself.
TEST(ToolRecord, HelpListsEveryType) {
    const auto r = runTool({"record", "--help"});
    EXPECT_EQ(r.status, 0);
    for (const auto& type : kTypes) {
        SCOPED_TRACE(type);
        EXPECT_NE(r.out.find(type), std::string::npos);
    }
    const auto top = runTool({"--help"});
    EXPECT_EQ(top.status, 0);
    EXPECT_NE(top.out.find("record"), std::string::npos);
}

// An empty object is the smallest input each type can get. A type without required fields answers
// with its defaults; others, such as feedback-reason, must fail with the normal message and status
// 1.
TEST(ToolRecord, EveryTypeAnswers) {
    for (const auto& type : kTypes) {
        SCOPED_TRACE(type);
        const auto r = runTool({"record", type}, "{}");
        // Each type either reads an empty object with its defaults or names why it cannot.
        if (r.status == 0) {
            EXPECT_TRUE(jr::parse(r.out).is_object());
        } else {
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.err.rfind("cannot read " + type + ": ", 0), 0u) << r.err;
        }
    }
}

}  // namespace
}  // namespace pos
