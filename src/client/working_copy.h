#pragma once

// The working copy of the order being edited: every change to currentOrder is written at once
// to "unSaveOrders/" + table id under the order's id, so it survives a crash or a lost
// connection and is merged back into the server's copy when the order is opened again.

#include <functional>
#include <vector>

#include <qcoro/qcorotask.h>

#include "core/order.h"

namespace pos {

class Client;

class WorkingCopy {
public:
    using Operation = std::function<void(Order&, const EditContext&)>;

    explicit WorkingCopy(Client& client) : client_(client) {}

    // What an edit takes from the session: now, the user and the shop settings.
    EditContext editContext() const;
    // Applies a cart operation to currentOrder, then writes the order document. When the
    // operation fails (pos::Error) nothing is written and the error reaches the caller.
    // Fails when there is no current order.
    void apply(const Operation& op);
    // Writes the order document of `order` (under the server's id once a local order was taken).
    void save(const Order& order);
    // Merges the stored copy of `order` into it (a line edited later on this device wins, a
    // line made offline is added back). Completes with 0; a stored copy that cannot be read
    // is left alone and logged. The diagnostics of lines not taken back are logged.
    QCoro::Task<int> mergeFromCache(Order& order);

private:
    Client& client_;
};

}  // namespace pos
