#pragma once

// The order calls: the orders of a table, one order, the save of a whole order and the
// partial update of chosen keys. They keep the local copies in step with every answer.
//
// A save or a bill close is written to the order queue before its request goes out, and leaves
// the queue when the server acknowledged that version (the invariants are in local_store.h).
// When the disk cannot take the queue's copy (full), a device that is online sends the write
// anyway and the user is told (LocalStore::notWritable): a write the server takes is a sale
// made; one that gets no answer then fails, as nothing holds it.
// One whose request gets no answer, online or offline, stays queued and is reported as saved
// on this device; the queue uploads it later. A save of an order that already waits in the
// queue, or whose upload is under way, is queued behind it without a request of its own.
// Writes end at the session's time-out as a whole-request deadline. A new order is created
// with an "Idempotency-Key" that stays the same for every try of that order from this device;
// a creation answered 200 (an earlier try's order) is followed by the content as a change.
// Every write carries the device's serial as "Device-Serial", by which the server numbers a
// paid close in this device's tax invoice series.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <qcoro/qcorotask.h>
#include <QByteArray>
#include <QString>

#include "core/catalog.h"
#include "core/error.h"
#include "core/notification.h"
#include "core/order.h"

namespace pos {

class Client;
struct QueueEntry;

// GET {shop}/order/status/{0|1}/tableId/{table} through the fetch policy (key "tableOrders",
// query the table id). A server answer replaces the stored orders of the table with a
// positive id and drops working copies of server orders it no longer lists; 408 reads as no
// orders; other refusals fail "Failed to load orders " + status. `fromServer`, when given,
// says whether the server itself answered.
QCoro::Task<std::vector<Order>> fetchTableOrders(Client& c, std::int64_t tableId, QString inStatus = {},
                                                 bool* fromServer = nullptr);
// GET {shop}/order/{id}, 5 seconds.
QCoro::Task<Order> fetchOrder(Client& c, std::int64_t id);

// The server read the order and will never take it as sent (a 4xx other than a token,
// time-out or rate answer); sending it again cannot help.
class OrderRefused : public Error {
public:
    OrderRefused(int status, const std::string& what) : Error(what), status_(status) {}
    int status() const { return status_; }

private:
    int status_;
};

// True for the answers OrderRefused stands for.
bool isDefiniteRefusal(int status);

struct UpsertResult {
    UpsertResult() {}
    UpsertResult(Order o, bool reached) : saved(std::move(o)), reachedServer(reached) {}

    Order saved;
    // False when the request got no answer and the order was kept on this device instead.
    bool reachedServer = false;
};

// Saves the whole order (POST for a local order, PATCH for a known one). Changes `order`: its
// lines are grouped and marked saved, and it takes the server's id. Returns the saved order,
// or a fresh local order for the table on 205. Fails "Failed to load orders " + status
// (as OrderRefused when isDefiniteRefusal(status)).
QCoro::Task<Order> upsertOrders(Client& c, Order& order);

// The same, for callers that need to know whether the server has it.
QCoro::Task<UpsertResult> upsertOrderDetailed(Client& c, Order& order);
// The upload of one queue entry. Without an answer nothing changes (the entry stays). When
// the server took it, the entry leaves the queue if it still holds that version, the local
// copies move to the server's id and the kitchen push is owed. An order the server no longer
// has (205) is kept aside with the refused ones. Fails like upsertOrders.
QCoro::Task<UpsertResult> uploadQueuedOrder(Client& c, QueueEntry entry);

// PATCH of the given keys of `order`; the answer is applied to currentOrder. A closed bill
// drops the order's local copies and posts `inNoti`. False when refused.
QCoro::Task<bool> patchOrderKeys(Client& c, const Order& order, const std::vector<std::string>& keys,
                                 const std::optional<PosNotification>& inNoti = {});
// Moves the order to another table: in memory for an order not yet on the server, else a
// PATCH of "areaName" and "table".
QCoro::Task<bool> selectTable(Client& c, Order& order, ShopTable table, QString areaName);

// The idempotency key of an order write whose queued document text is `orderJsonText`.
QByteArray idempotencyKeyFor(const QString& deviceSerial, const std::string& orderJsonText);
// The key of the creation of local order `localId`: the same for every try from this device.
QByteArray creationKeyFor(const QString& deviceSerial, const QByteArray& deviceNonce, std::int64_t localId);

}  // namespace pos
