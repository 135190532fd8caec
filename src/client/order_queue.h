#pragma once

#include <qcoro/qcorotask.h>

namespace pos {

class Client;
struct KitchenPush;

// One upload pass over the order queue. At most one pass runs at a time (queueUploadRunning).
// The pass takes the first entry whose order has no upload under way and uploads it
// (uploadQueuedOrder); the entry leaves the queue only once the server acknowledged that
// version, so a save made meanwhile stays queued and is taken next. The pass goes on while
// online, and stops at an order the server did not take (no answer, a server error, a
// rejected token): the next connectivity tick tries again. An order the server refuses for
// good (OrderRefused) is set aside under "orderQueue/refused" and the pass goes on, so one
// bad order does not hold back the sales behind it. Then the owed kitchen pushes go out, in
// the same way.
QCoro::Task<void> uploadQueue(Client& c);

// Sends one owed kitchen push. True when it is settled (taken, or refused for good and
// dropped); false when it is still owed (no answer, a server error).
QCoro::Task<bool> pushOwedKitchen(Client& c, KitchenPush push);

}  // namespace pos
