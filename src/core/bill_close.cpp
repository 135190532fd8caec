/*
 * Builds the closed version of an order together with the names of the fields to update and a
 * title and message announcing it. Both close functions work on a copy, set payment and status and
 * append a log entry, leaving the caller's order unchanged; sending or saving the result is up to
 * the caller.
 */
#include "core/bill_close.h"

namespace pos {

namespace {

const char* const kCloseTitle = "Order Closed !";

std::string closeMessage(const Order& order, const std::string& userName, const std::string& method) {
    return "Order #" + std::to_string(order.id) + " has been closed by " + userName + " with " + method;
}

void logClose(Order& o, const CloseBy& by) {
    o.logs.push_back(OrderLog{by.staff, kClosedNote, by.now, by.device});
}

}  // namespace

OrderPayment paymentBy(const Payment& method, double received, const std::string& closepay) {
    OrderPayment p;
    p.method = method.method;
    p.name = method.name;
    p.gateWay = method.gateway;
    p.deliveryMethod = method.deliveryMethod;
    p.keypadEnable = method.keypadEnable;
    p.recvAmount = received;
    p.closepay = closepay;
    return p;
}

BillClose closeWithPayment(const Order& order, const Payment& method, double received, const CloseBy& by) {
    BillClose c{order,
                {"payment", "change", "status", "logs", "table", "delivery_method", "pricing"},
                kCloseTitle,
                closeMessage(order, by.staff.name, method.method)};
    const OrderPayment paid = paymentBy(method, received);
    auto& payments = c.closing.payment;
    // A lone entry with no method and nothing received stands for "not paid yet" and is dropped.
    // Real earlier payments stay, and the new one goes after them.
    const bool onlyPlaceholder =
        payments.size() == 1 && payments.front().method.empty() && payments.front().recvAmount == 0;
    if (onlyPlaceholder) payments.clear();
    payments.push_back(paid);
    // A total of 18 with 20 received gives -2, so a negative value means more was handed over than
    // due.
    c.closing.change = c.closing.pricing.total - received;
    c.closing.status = "close";
    logClose(c.closing, by);
    return c;
}

BillClose closeWithoutPayment(const Order& order, const Payment& method, const std::string& reason,
                              const CloseBy& by) {
    // "change" is not among the names because this path leaves that field as it was.
    BillClose c{order,
                {"payment", "status", "logs", "table", "delivery_method", "pricing"},
                kCloseTitle,
                closeMessage(order, by.staff.name, method.method)};
    // Replaces the whole payment list with one entry of 0 received, carrying the reason in
    // `closepay`.
    c.closing.payment = {paymentBy(method, 0, reason)};
    c.closing.status = "close";
    logClose(c.closing, by);
    return c;
}

}  // namespace pos
