/*
 * Works off what the device still owes the server, orders first and kitchen pushes after, one
 * request at a time. The store is asked for the next item after each answer, so progress lives
 * there and a later pass can pick up where this one stopped. A session flag guards the whole pass,
 * and a mark per order guards a single kitchen push.
 */
#include "client/order_queue.h"

#include "client/client.h"
#include "client/kitchen_api.h"
#include "client/log.h"
#include "client/order_api.h"

namespace pos {

QCoro::Task<bool> pushOwedKitchen(Client& c, KitchenPush push) {
    LocalStore& st = c.store();
    if (!st.beginKitchenPush(push.orderId)) co_return true;  // one is under way already
    bool settled = false;
    try {
        settled = co_await upsertToKitchen(c, push.order, push.isNewOrder);
    } catch (const KitchenWriteRefused& e) {
        // A definite refusal counts as settled: a 400 drops the push below, while a 503 leaves it
        // owed.
        settled = isDefiniteRefusal(e.status());
        qCWarning(lcQueue) << "kitchen push of order" << push.orderId << "refused"
                           << (settled ? "for good:" : ":") << e.what();
    } catch (const std::exception& e) {
        qCWarning(lcQueue) << "kitchen push of order" << push.orderId << "failed:" << e.what();
    }
    st.endKitchenPush(push.orderId);
    // Matching the version keeps a newer push recorded for this order during the wait.
    if (settled) st.removeKitchenPushIf(push.orderId, push.version);
    co_return settled;
}

QCoro::Task<void> uploadQueue(Client& c) {
    Session& s = c.session();
    // Nothing suspends between this test and the set, so a second call on the same thread cannot
    // slip in.
    if (s.queueUploadRunning()) co_return;
    s.setQueueUploadRunning(true);
    LocalStore& st = c.store();
    try {
        while (s.currentUser() && s.online()) {
            std::optional<QueueEntry> next;
            try {
                next = st.nextQueueEntry();
            } catch (const std::exception& e) {
                qCWarning(lcQueue) << "queue not readable:" << e.what();
                break;
            }
            if (!next) break;
            const std::int64_t key = next->key;
            UpsertResult r;
            try {
                r = co_await uploadQueuedOrder(c, *next);
            } catch (const OrderRefused& e) {
                qCWarning(lcQueue) << "queued order" << key << "refused for good, set aside:" << e.what();
                // Set aside before it leaves the queue, so an interruption between the two steps
                // leaves two copies rather than none.
                st.keepRefused(next->doc);
                st.removeFromQueueIf(key, next->version);
                continue;
            } catch (const std::exception& e) {
                qCWarning(lcQueue) << "upload of queued order" << key << "refused:" << e.what();
                break;
            }
            if (!r.reachedServer) {
                qCInfo(lcQueue) << "queued order" << key << "stays: no answer";
                break;
            }
            qCInfo(lcQueue) << "queued order" << key << "uploaded as" << r.saved.id;
        }
        // A break in the loop above also leads here, so an order that is stuck does not hold back
        // the kitchen.
        while (s.currentUser() && s.online()) {
            std::optional<KitchenPush> push = st.nextKitchenPush();
            if (!push) break;
            const bool settled = co_await pushOwedKitchen(c, *push);
            if (!settled) break;
        }
    } catch (...) {
        // If the flag stayed set, every later pass would return at once.
        s.setQueueUploadRunning(false);
        throw;
    }
    s.setQueueUploadRunning(false);
}

}  // namespace pos
