#include "client/order_queue.h"

#include "client/client.h"
#include "client/log.h"
#include "client/order_api.h"

namespace pos {

QCoro::Task<void> uploadQueue(Client& c) {
    Session& s = c.session();
    if (s.queueUploadRunning()) co_return;
    s.setQueueUploadRunning(true);
    try {
        while (s.currentUser() && s.online()) {
            std::optional<Order> next;
            Json doc;
            try {
                next = c.store().peekOrderQueue();
                if (next) doc = c.store().queuedDocument(next->id);
            } catch (const std::exception& e) {
                qCWarning(lcQueue) << "queue not readable:" << e.what();
                break;
            }
            if (!next) break;
            const std::int64_t queuedId = next->id;
            const QByteArray key = idempotencyKeyFor(s.deviceSerialNumber(), doc.dump());
            UpsertResult r;
            try {
                r = co_await upsertOrderDetailed(c, *next, true, key);
            } catch (const OrderRefused& e) {
                qCWarning(lcQueue) << "queued order" << queuedId
                                   << "refused for good, set aside:" << e.what();
                c.store().setQueuedOrderAside(queuedId);
                continue;
            } catch (const std::exception& e) {
                qCWarning(lcQueue) << "upload of queued order" << queuedId << "refused:" << e.what();
                break;
            }
            if (!r.reachedServer) {
                qCInfo(lcQueue) << "queued order" << queuedId << "stays: no answer";
                break;
            }
            c.store().removeFromQueue(queuedId);
            qCInfo(lcQueue) << "queued order" << queuedId << "uploaded as" << r.saved.id;
        }
    } catch (...) {
        s.setQueueUploadRunning(false);
        throw;
    }
    s.setQueueUploadRunning(false);
}

}  // namespace pos
