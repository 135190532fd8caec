#pragma once

#include <qcoro/qcorotask.h>

namespace pos {

class Client;

// One upload pass over the order queue. At most one pass runs at a time (queueUploadRunning).
// The pass takes the first queued order and uploads it with a stable "Idempotency-Key"; the
// order leaves the queue only once the server accepted it. The pass goes on to the next order
// while online, and stops at an order the server did not take (no answer or a refusal): the
// next connectivity tick tries again.
QCoro::Task<void> uploadQueue(Client& c);

}  // namespace pos
