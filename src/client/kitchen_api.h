#pragma once

// The shop's kitchen record: its read, its writes and the local copy under "kitchen", which
// lets the ordering side and the kitchen display go on while the connection is down.

#include <qcoro/qcorotask.h>

#include "client/api_client.h"
#include "core/kitchen.h"
#include "core/order.h"

namespace pos {

class Client;

// A kitchen write the server answered with a refusal; what() is the call's failure text.
class KitchenWriteRefused : public Error {
public:
    KitchenWriteRefused(int status, const std::string& what) : Error(what), status_(status) {}
    int status() const { return status_; }

private:
    int status_;
};

// GET {shopId}/kitchen/{shopId} through the fetch policy (key "kitchen"). An accepted answer
// is stored as received; 408 gives the empty record; 403 starts a re-login and, like any
// other refused status, answers from the local copy. A body that does not parse fails.
QCoro::Task<Kitchen> fetchKitchen(Client& c, bool forceCache = false);
// POST when the record's id is negative, else PATCH; fails "Failed to upsert Kitchen " + status.
QCoro::Task<Answer> upsertKitchen(Client& c, const Kitchen& kitchen);
QCoro::Task<Answer> postKitchen(Client& c, const Kitchen& kitchen);
QCoro::Task<Answer> patchKitchen(Client& c, const Kitchen& kitchen);
// `kitchen` already holds `entry`; it is what the offline path stores.
QCoro::Task<Answer> upsertKitchenOrder(Client& c, const Kitchen& kitchen, const KitchenOrder& entry,
                                       bool isNewOrder);
QCoro::Task<Answer> postKitchenOrder(Client& c, const Kitchen& kitchen, const KitchenOrder& entry);
QCoro::Task<Answer> patchKitchenOrder(Client& c, const Kitchen& kitchen, const KitchenOrder& entry);
// Stores the whole record under "kitchen" and answers 900 with its JSON.
Answer offlineUpsertKitchen(Client& c, const Kitchen& kitchen);
// Pushes a saved order into the kitchen record (local copy first, then the server). True when
// the server took it; false when the request got no answer and only the local copy holds it.
// A refusal fails with KitchenWriteRefused.
QCoro::Task<bool> upsertToKitchen(Client& c, const Order& order, bool isNewOrder);
// Puts the order into the local copy of the kitchen record only: a save kept on this device
// reaches the kitchen when the queue uploads it.
QCoro::Task<void> keepInLocalKitchen(Client& c, const Order& order);

}  // namespace pos
