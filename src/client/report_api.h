#pragma once

// The sales report and the order history reads.

#include <cstdint>
#include <vector>

#include <qcoro/qcorotask.h>
#include <QString>

#include "core/order.h"
#include "core/orders_report.h"

namespace pos {

class Client;

// GET {shop}/area/{area}/report/dt/{from}/{to} (key "ordersReport"); fails "Failed to load
// orders " + status; a body that does not read fails too.
QCoro::Task<OrdersReport> fetchOrdersReport(Client& c, QString from, QString to, QString area);
// A page of 15 closed and open orders; nothing is stored. Entries that do not read are
// skipped. Fails "Failed to load orders " + status.
QCoro::Task<std::vector<Order>> fetchHistoryOrders(Client& c, QString area, QString from, int page,
                                                   QString to);
// Fails "Failed to load order " + id + " " + status.
QCoro::Task<std::vector<Order>> fetchHistoryOrder(Client& c, std::int64_t orderId);

}  // namespace pos
