/*
 * Pins what closing a bill makes of it, with a payment taken and without one. The helpers build
 * the inputs: a bill of 392, two payment methods, an earlier payment and the person who closes.
 * closeWithPayment and closeWithoutPayment return a BillClose, whose closing order, keys, title
 * and message the tests compare. The last two tests also pass the closing order through
 * toCustomJson with those keys, to look at the JSON form.
 */
#include <gtest/gtest.h>

#include "core/bill_close.h"
#include "support/ordering_fixtures.h"

namespace pos {
namespace {

using testing::line;
using testing::orderWith;

// Differs from promptPay() in all five fields, so a field taken from the wrong method shows up in
// the tests.
Payment cash() {
    return Payment{
        .method = "Cash", .deliveryMethod = 3, .name = "เงินสด", .gateway = "", .keypadEnable = true};
}

Payment promptPay() {
    return Payment{.method = "PromptPay",
                   .deliveryMethod = 2,
                   .name = "PromptPay QR",
                   .gateway = "scb_prompt_pay",
                   .keypadEnable = false};
}

OrderPayment earlier(const char* method, double received) {
    OrderPayment p;
    p.method = method;
    p.recvAmount = received;
    p.closepay = "normal";
    return p;
}

// The log test reads back the id, the time and the device set here, so a change to them needs the
// same change there.
CloseBy by(const char* name) {
    CloseBy b;
    b.staff.id = 7;
    b.staff.name = name;
    b.staff.role = "cashier";
    b.now = 1700000000123;
    b.device = "till-A";
    return b;
}

// A bill of 392 for table T4, as the payment screen holds it.
Order bill(std::vector<OrderPayment> payments) {
    Order o = orderWith({line(1, 2, 196)});
    o.id = 41;
    o.status = "active";
    o.pricing.subTotal = 392;
    o.pricing.total = 392;
    // A leftover that no paid case below ends with: a paid close must overwrite it, a close
    // without payment must leave the 7.
    o.change = 7;
    o.payment = std::move(payments);
    return o;
}

TEST(BillClose, WithPaymentPlacesThePaymentAndTheChange) {
    // Taken from Order::init and not written out, so the test follows what a new order really
    // starts with.
    const OrderPayment placeholder = Order::init(-1, {}, "").payment.front();
    OrderPayment heldAmount = placeholder;
    heldAmount.recvAmount = 50;  // not the empty payment of a new order any more
    struct Case {
        const char* name;
        std::vector<OrderPayment> before;
        Payment method;
        double received;
        std::vector<std::string> methodsAfter;  // of the closing order's payments, in order
        // The total less the amount received now, so money to hand back is negative: 392 - 400 =
        // -8 and 392 - 500 = -108.
        double change;
    };
    // The new payment replaces the old list only when that is the lone, untouched placeholder.
    // Once 50 is recorded in it, or another payment stands beside it, it stays and the new one
    // goes behind. Earlier money does not enter the change: 100 held and 392 received still give
    // 0.
    const Case cases[] = {
        {"a new order's empty payment is replaced", {placeholder}, cash(), 400, {"Cash"}, -8},
        {"the exact amount leaves no change", {placeholder}, promptPay(), 392, {"PromptPay"}, 0},
        {"no payment at all", {}, cash(), 500, {"Cash"}, -108},
        {"a payment the bill holds stays in front",
         {earlier("Cash", 100)},
         promptPay(),
         392,
         {"Cash", "PromptPay"},
         0},
        {"an empty payment with money taken is kept", {heldAmount}, cash(), 400, {"", "Cash"}, -8},
        {"the placeholder beside another payment is kept",
         {placeholder, earlier("Cash", 10)},
         cash(),
         392,
         {"", "Cash", "Cash"},
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Order order = bill(c.before);
        const BillClose close = closeWithPayment(order, c.method, c.received, by("Somchai"));
        const Order& o = close.closing;
        std::vector<std::string> methods;
        for (const auto& p : o.payment) methods.push_back(p.method);
        EXPECT_EQ(methods, c.methodsAfter);
        // The new payment is the last one, whether it replaced the placeholder or was appended.
        const OrderPayment& paid = o.payment.back();
        EXPECT_EQ(paid.name, c.method.name);
        EXPECT_EQ(paid.gateWay, c.method.gateway);
        EXPECT_EQ(paid.deliveryMethod, c.method.deliveryMethod);
        EXPECT_EQ(paid.keypadEnable, c.method.keypadEnable);
        EXPECT_DOUBLE_EQ(paid.recvAmount, c.received);
        EXPECT_EQ(paid.closepay, "normal");
        EXPECT_DOUBLE_EQ(o.change, c.change);
        EXPECT_EQ(o.status, "close");
        // Everything else is the bill as it was.
        EXPECT_EQ(o.id, order.id);
        EXPECT_EQ(o.items, order.items);
        EXPECT_EQ(o.pricing, order.pricing);
        // The message carries the method, "Cash", and not the display name.
        EXPECT_EQ(close.message, "Order #41 has been closed by Somchai with " + c.method.method);
    }
}

TEST(BillClose, WithoutPaymentLeavesOnlyTheReason) {
    struct Case {
        const char* name;
        std::vector<OrderPayment> before;
    };
    // Whatever the bill held must go: 100 in cash and 292 by PromptPay end as a single entry of 0.
    const Case cases[] = {
        {"a new order", Order::init(-1, {}, "").payment},
        {"a bill that held payments", {earlier("Cash", 100), earlier("PromptPay", 292)}},
        {"no payment", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const BillClose close = closeWithoutPayment(bill(c.before), promptPay(), "Staff meal", by("Nok"));
        const Order& o = close.closing;
        ASSERT_EQ(o.payment.size(), 1u);
        EXPECT_EQ(o.payment[0].method, "PromptPay");
        EXPECT_EQ(o.payment[0].name, "PromptPay QR");
        EXPECT_EQ(o.payment[0].gateWay, "scb_prompt_pay");
        EXPECT_EQ(o.payment[0].deliveryMethod, 2);
        EXPECT_DOUBLE_EQ(o.payment[0].recvAmount, 0);
        // The reason stands where a paid close writes "normal".
        EXPECT_EQ(o.payment[0].closepay, "Staff meal");
        EXPECT_EQ(o.status, "close");
        EXPECT_DOUBLE_EQ(o.change, 7);  // not touched, and not sent
        EXPECT_EQ(close.message, "Order #41 has been closed by Nok with PromptPay");
    }
}

// What goes up: the server stores exactly these keys of the closed bill.
TEST(BillClose, KeysAndNotification) {
    const Order order = bill({});
    const BillClose paid = closeWithPayment(order, cash(), 392, by("Somchai"));
    const BillClose unpaid = closeWithoutPayment(order, cash(), "Complaint", by("Somchai"));
    // The vectors compare in order as well. The two lists differ by "change" alone, which a close
    // without payment does not send.
    EXPECT_EQ(paid.keys, (std::vector<std::string>{"payment", "change", "status", "logs", "table",
                                                   "delivery_method", "pricing"}));
    EXPECT_EQ(unpaid.keys,
              (std::vector<std::string>{"payment", "status", "logs", "table", "delivery_method", "pricing"}));
    EXPECT_EQ(paid.title, "Order Closed !");
    EXPECT_EQ(unpaid.title, "Order Closed !");
    // The close's JSON carries the status as the server's 1 and the payment's three keys.
    const Json sent = paid.closing.toCustomJson(paid.keys);
    EXPECT_EQ(sent["status"], 1);
    // Compares text, so the key order and the 392.0 of a double count too. Name, gateway and the
    // other payment fields must stay out.
    EXPECT_EQ(sent["payment"].dump(), R"([{"method":"Cash","recvAmount":392.0,"closepay":"normal"}])");
    EXPECT_FALSE(unpaid.closing.toCustomJson(unpaid.keys).contains("change"));
}

// Every close ends the bill's log with who closed it, where and when; a log it had stays in
// front, and the entry reads back from JSON (the receipt's date and cashier come from it).
TEST(BillClose, EveryCloseLogsWhoWhereAndWhen) {
    Order withLog = bill({});
    // An entry older than the close (1699999999000 against 1700000000123), by another person, so
    // the two cannot be mistaken for each other.
    withLog.logs.push_back(OrderLog{by("Dao").staff, "Delete Item 3,Tea,Qty1,$20", 1699999999000, ""});
    const struct {
        const char* name;
        Order before;
        bool paid;
    } cases[] = {
        {"a paid close", bill({}), true},
        {"a close without payment", bill({}), false},
        {"a paid close of a bill with a log", withLog, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const BillClose close = c.paid ? closeWithPayment(c.before, cash(), 392, by("Somchai"))
                                       : closeWithoutPayment(c.before, cash(), "Complaint", by("Somchai"));
        const auto& logs = close.closing.logs;
        ASSERT_EQ(logs.size(), c.before.logs.size() + 1);
        // With no log before, the first entry is the new one; otherwise the old note must still
        // stand in front.
        EXPECT_EQ(logs.front().note, c.before.logs.empty() ? "closed" : c.before.logs.front().note);
        // Reading back from the chosen keys alone shows that "logs" is among them and that the
        // entry survives its JSON form.
        const Order back = Order::fromJson(close.closing.toCustomJson(close.keys));
        ASSERT_FALSE(back.logs.empty());
        const OrderLog& last = back.logs.back();
        EXPECT_EQ(last.note, "closed");
        EXPECT_EQ(last.staff.name, "Somchai");
        EXPECT_EQ(last.staff.id, 7);
        EXPECT_EQ(last.timeStamp, 1700000000123);
        EXPECT_EQ(last.device, "till-A");
    }
    // An entry without a device writes no device key: older readers see the record they knew.
    const OrderLog noDevice{by("Dao").staff, "x", 1, ""};
    EXPECT_FALSE(noDevice.toJson().contains("device"));
}

}  // namespace
}  // namespace pos
