#pragma once

#include <qcoro/qcorotask.h>

namespace pos {

class Client;

// One upload pass over the order queue. At most one pass runs at a time (queueUploadRunning).
// The pass takes the first queued order and uploads it with a stable "Idempotency-Key"; the
// order leaves the queue only once the server accepted it. The pass goes on to the next order
// while online, and stops at an order the server did not take (no answer, a server error, a
// rejected token): the next connectivity tick tries again. An order the server refuses for
// good (OrderRefused) is set aside under "orderQueue/refused" and the pass goes on, so one
// bad order does not hold back the sales behind it.
QCoro::Task<void> uploadQueue(Client& c);

}  // namespace pos
