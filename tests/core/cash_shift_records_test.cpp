// Cash shift records, their request bodies and the sums the closing dialog shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/cash_shift.h"

#include "support/json_helpers.h"

namespace pos {
namespace {

using test::J;
using test::keysOf;

// The amounts agree with each other: 500 at the start, 200.5 received, 100 paid in and 30 paid out
// give the total of 770.5. The first staff entry carries an apiToken so that the request body test
// can check that it is not sent on.
const char* kShift =
    R"({"id":12,"shopId":7,"cashierId":3,"shiftStatus":0,"startAmount":500,"totalAmount":770.5,
    "closeAmount":0,"openTime":1765000000,"note":"",
    "shiftLogs":[{"status":0,"byStaffId":3,"recvAmount":500},{"status":0,"byStaffId":3,"recvAmount":200.5}],
    "payLogs":[{"type":1,"amount":100,"staff":{"id":3,"name":"Ploy","role":"cashier","apiToken":"t"},
                "note":"change float","timeStamp":1765000100},
               {"type":0,"amount":30,"staff":{"id":3},"note":"ice","timeStamp":1765000200}]})";

TEST(CashShiftRecord, ReadsTheServerAnswer) {
    const CashShift c = CashShift::fromJson(J(kShift));
    EXPECT_EQ(c.id, 12);
    EXPECT_TRUE(c.isOpen());
    EXPECT_EQ(c.startAmount, 500.0);
    EXPECT_EQ(c.totalAmount, 770.5);
    EXPECT_EQ(c.openTime, 1765000000);
    ASSERT_EQ(c.shiftLogs.size(), 2u);
    ASSERT_EQ(c.payLogs.size(), 2u);
    EXPECT_EQ(c.payLogs[0].staff.name, "Ploy");
    EXPECT_EQ(c.payLogs[1].timeStamp, 1765000200);
    EXPECT_EQ(PayLogs::paidIn(c.payLogs), 100);
    EXPECT_EQ(PayLogs::paidOut(c.payLogs), 30);
    // The first shift log holds the opening 500 and is not counted, which leaves 200.5.
    EXPECT_EQ(ShiftLogs::total(c.shiftLogs), 200.5);
}

TEST(CashShiftRecord, DefaultsAndRequiredKeys) {
    // Just the four required keys. A missing shiftStatus reads as 1, so an incomplete record
    // counts as closed and not as open.
    const CashShift d = CashShift::fromJson(J(R"({"id":1,"startAmount":0,"totalAmount":0,"closeAmount":0})"));
    EXPECT_EQ(d.shopId, 0);
    EXPECT_EQ(d.shiftStatus, 1);
    EXPECT_FALSE(d.isOpen());
    EXPECT_EQ(d.openTime, 0);
    EXPECT_TRUE(d.shiftLogs.empty());
    EXPECT_TRUE(d.payLogs.empty());
    EXPECT_EQ(ShiftLog::fromJson(J(R"({"byStaffId":1,"recvAmount":5})")).status, 1);
    // A pay log without a type reads as 0, a pay-out. The empty staff object is accepted, so the
    // failing cases below that use it fail for another reason.
    EXPECT_EQ(PayLog::fromJson(J(R"({"amount":5,"staff":{},"note":"","timeStamp":0})")).type, 0);

    // A valid record without its braces. Several cases append a key that it already holds, such as
    // a second "id", and rely on the later value being the one that is read.
    const std::string base = R"("id":1,"startAmount":1,"totalAmount":1,"closeAmount":1)";
    // Each text breaks one thing: a missing required key or a value of the wrong type. Numbers
    // written as strings are refused, and so are 0.0 for a status and 1.5 for a time, because
    // integer fields take no fractional form. One bad element in a list fails the whole record.
    const std::vector<std::string> bad = {
        R"({"startAmount":1,"totalAmount":1,"closeAmount":1})",
        R"({"id":1,"totalAmount":1,"closeAmount":1})",
        R"({"id":1,"startAmount":1,"closeAmount":1})",
        R"({"id":1,"startAmount":1,"totalAmount":1})",
        "{" + base + R"(,"id":"1"})",
        "{" + base + R"(,"startAmount":"500"})",
        "{" + base + R"(,"shiftStatus":0.0})",
        "{" + base + R"(,"openTime":"1765000000"})",
        "{" + base + R"(,"note":5})",
        "{" + base + R"(,"shiftLogs":{}})",
        "{" + base + R"(,"shiftLogs":[{"recvAmount":5}]})",
        "{" + base + R"(,"shiftLogs":[{"byStaffId":1}]})",
        "{" + base + R"(,"shiftLogs":[{"byStaffId":1,"recvAmount":5},3]})",
        "{" + base + R"(,"payLogs":[{"staff":{},"note":"","timeStamp":0}]})",
        "{" + base + R"(,"payLogs":[{"amount":5,"note":"","timeStamp":0}]})",
        "{" + base + R"(,"payLogs":[{"amount":5,"staff":{},"timeStamp":0}]})",
        "{" + base + R"(,"payLogs":[{"amount":5,"staff":{},"note":""}]})",
        "{" + base + R"(,"payLogs":[{"amount":5,"staff":{},"note":"","timeStamp":1.5}]})",
        "{" + base + R"(,"payLogs":[{"amount":5,"staff":"Ploy","note":"","timeStamp":0}]})",
        "{" + base + R"(,"payLogs":[{"type":"1","amount":5,"staff":{},"note":"","timeStamp":0}]})",
    };
    for (const auto& text : bad) {
        SCOPED_TRACE(text);
        EXPECT_THROW(CashShift::fromJson(J(text)), Error);
    }
}

TEST(CashShiftRecord, RequestBodies) {
    const CashShift c = CashShift::fromJson(J(kShift));
    const std::vector<std::string> nine = {"shopId",      "cashierId",   "shiftLogs",
                                           "shiftStatus", "startAmount", "totalAmount",
                                           "closeAmount", "payLogs",     "note"};
    std::vector<std::string> ten = nine;
    // Index 7 lies between closeAmount and payLogs. The position matters because the key lists are
    // compared in order.
    ten.insert(ten.begin() + 7, "openTime");
    EXPECT_EQ(keysOf(c.toJson()), ten);
    EXPECT_EQ(keysOf(c.toClosingJson()), nine);
    EXPECT_EQ(keysOf(c.toOpeningJson()), nine);
    // The record has two pay logs, yet the opening body sends an empty list; the closing body
    // sends both.
    EXPECT_EQ(c.toOpeningJson()["payLogs"], Json::array());
    EXPECT_EQ(c.toOpeningJson()["note"], "");
    EXPECT_EQ(c.toClosingJson()["payLogs"].size(), 2u);
    EXPECT_EQ(keysOf(c.toJson()["shiftLogs"][0]),
              (std::vector<std::string>{"status", "byStaffId", "recvAmount"}));
    EXPECT_EQ(keysOf(c.toJson()["payLogs"][0]),
              (std::vector<std::string>{"type", "amount", "staff", "note", "timeStamp"}));
    // Comparing the dumped text fixes the set of keys and their order: apiToken is gone, while
    // status and shopId, absent from the input, appear as 0.
    EXPECT_EQ(c.toJson()["payLogs"][0]["staff"].dump(),
              R"({"id":3,"name":"Ploy","status":0,"role":"cashier","shopId":0})");
    // Whole amounts must still go out as floating-point numbers, so 500 may not turn into a JSON
    // integer.
    EXPECT_TRUE(c.toJson()["startAmount"].is_number_float());

    // The server's answer carries the id; our bodies never do.
    Json answer = c.toJson();
    // The id has to be put back before reading, since fromJson throws without it.
    answer["id"] = 12;
    EXPECT_EQ(CashShift::fromJson(answer).toJson(), c.toJson());
}

TEST(CashShiftRecord, InitOpensWithTheCountedCash) {
    // The arguments are id, counted cash, shop and cashier. The counted cash fills both
    // startAmount and totalAmount, so the expected cash is right before anything is sold.
    const CashShift c = CashShift::init(-1, 500, 7, 3);
    EXPECT_EQ(c.id, -1);
    EXPECT_EQ(c.shopId, 7);
    EXPECT_EQ(c.cashierId, 3);
    EXPECT_TRUE(c.isOpen());
    EXPECT_EQ(c.startAmount, 500);
    EXPECT_EQ(c.totalAmount, 500);
    EXPECT_EQ(c.closeAmount, 0);
    EXPECT_TRUE(c.shiftLogs.empty());
    EXPECT_TRUE(c.payLogs.empty());
    EXPECT_EQ(c.note, "");
}

TEST(CashShiftRecord, PayInsAndOutsMoveTheExpectedCash) {
    CashShift c = CashShift::init(4, 500, 7, 3);
    c.shiftLogs.push_back(ShiftLog{0, 3, 500});  // the opening entry
    // Pushing the entry directly into the list leaves totalAmount alone; only the pay logs added
    // below move it.
    EXPECT_EQ(ShiftLogs::total(c.shiftLogs), 0);
    c.addPayLog(PayLog{1, 100, User{}, "float", 10});
    c.addPayLog(PayLog{0, 30, User{}, "ice", 11});
    c.addPayLog(PayLog{0, 0, User{}, "", 12});  // an empty amount field still records an entry
    // Type 1 adds and type 0 subtracts: 500 + 100 - 30 - 0 = 570.
    EXPECT_EQ(c.totalAmount, 570);
    EXPECT_EQ(PayLogs::paidIn(c.payLogs), 100);
    EXPECT_EQ(PayLogs::paidOut(c.payLogs), 30);
    EXPECT_EQ(c.payLogs.size(), 3u);
    EXPECT_EQ(PayLogs::paidIn(c.payLogs) + ShiftLogs::total(c.shiftLogs), 100);  // "paid_in" with no sales
}

TEST(CashShiftRecord, ShiftLogsTotalSkipsTheOpeningEntry) {
    struct Case {
        const char* name;
        std::vector<ShiftLog> logs;
        double expected;
    };
    // The opening entry is skipped by position, because sales have status 0 as well: 120 + 80.5 =
    // 200.5. Entries with status 1 are left out too; the closing 620 already contains the 500 and
    // the 120, so adding it would count that cash twice.
    const std::vector<Case> cases = {
        {"none", {}, 0},
        {"opening only", {{0, 1, 500}}, 0},
        {"two sales", {{0, 1, 500}, {0, 1, 120}, {0, 2, 80.5}}, 200.5},
        {"closing entry not counted", {{0, 1, 500}, {0, 1, 120}, {1, 1, 620}}, 120},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(ShiftLogs::total(c.logs), c.expected);
    }
}

TEST(CashShiftRecord, ShiftLogBeforeEachRequest) {
    CashShift opening = CashShift::init(-1, 500, 7, 3);
    opening.addShiftLog(3);
    EXPECT_EQ(opening.shiftLogs.back(), (ShiftLog{0, 3, 500}));

    CashShift closing = CashShift::init(12, 500, 7, 3);
    // addShiftLog copies the current status and total into the new entry, so both must be set
    // before the call. The entry shows 770 and not the starting 500, and staff 5 comes from the
    // argument, not from cashierId 3.
    closing.totalAmount = 770;
    closing.shiftStatus = 1;
    closing.addShiftLog(5);
    EXPECT_EQ(closing.shiftLogs.back(), (ShiftLog{1, 5, 770}));
}

}  // namespace
}  // namespace pos
