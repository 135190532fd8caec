#pragma once

// Closing a bill: what the order looks like when it goes up closed, which of its keys the close
// sends, and the notification the other devices get. The till decides when (enough received, a
// reason chosen); these functions only build the close, so the same bill closes the same way
// from every screen.

#include <string>
#include <vector>

#include "core/order.h"
#include "core/payment.h"

namespace pos {

struct BillClose {
    Order closing;                  // the order as it is sent, status "close"
    std::vector<std::string> keys;  // the keys the close sends, in this order
    std::string title;              // of the notification
    std::string message;            // "Order #12 has been closed by Somchai with Cash"
};

// Who closes a bill, on which device, when: the close writes it into the bill's log as its
// last entry, noted "closed", which gives every receipt its date and cashier.
struct CloseBy {
    User staff;
    std::int64_t now = 0;  // ms since the epoch, the till's clock
    std::string device;    // the device's serial
};
inline constexpr const char* kClosedNote = "closed";

// The payment a chosen method makes: `received` taken, settled normally or, with a reason,
// closed without payment.
OrderPayment paymentBy(const Payment& method, double received, const std::string& closepay = "normal");

// A paid close: the payment is added after the ones the bill holds, except that a bill holding
// only the empty payment a new order is born with has it replaced (left in front it would make
// the receipt, the drawer rule and the reports read the bill as unpaid). The change is the total
// less `received` (negative when the customer gave more). The pricing goes with the close: the
// order type chosen at the till changes the service charge, and the stored bill must hold the
// total the customer paid.
BillClose closeWithPayment(const Order& order, const Payment& method, double received, const CloseBy& by);

// A close without payment for `reason` (a staff meal, a complaint): the bill's only payment is
// one of nothing under the chosen method, and its change is left as it was.
BillClose closeWithoutPayment(const Order& order, const Payment& method, const std::string& reason,
                              const CloseBy& by);

}  // namespace pos
