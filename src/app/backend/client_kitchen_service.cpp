/*
 * Connects the kitchen display to the server: it fetches and saves kitchens, posts notifications,
 * and turns the "kitchen" topic or a reset of the event stream into kitchenChanged. A failed fetch
 * throws to the caller, while a failed save comes back as false.
 */
#include "app/backend/client_kitchen_service.h"

#include <QLoggingCategory>

#include "client/client.h"
#include "client/kitchen_api.h"
#include "client/notification_api.h"
#include "core/notification.h"

Q_LOGGING_CATEGORY(lcKitchenBackend, "qpos.backend")

namespace pos {
ClientKitchenService::ClientKitchenService(Client& client, QObject* parent)
    : KitchenService(parent), c_(client) {
    connect(&c_.events(), &EventStream::changed, this, [this](const QString& topic) {
        if (topic == QLatin1String("kitchen")) emit kitchenChanged();
    });
    connect(&c_.events(), &EventStream::resetAll, this, &KitchenService::kitchenChanged);
}

bool ClientKitchenService::pushLive() const {
    return c_.events().live();
}

std::int64_t ClientKitchenService::nowMs() const {
    return c_.nowMs();
}
QCoro::Task<Kitchen> ClientKitchenService::fetchKitchen() {
    co_return co_await pos::fetchKitchen(c_);
}
QCoro::Task<bool> ClientKitchenService::upsertKitchen(Kitchen kitchen) {
    try {
        const Answer answer = co_await pos::upsertKitchen(c_, std::move(kitchen));
        // False means either an answer that was not accepted or, through the catch, a call that
        // threw; only the throw is logged.
        co_return answer.accepted();
    } catch (const std::exception& e) {
        qCDebug(lcKitchenBackend) << e.what();
        co_return false;
    }
}
void ClientKitchenService::postNotification(QString title, QString message) {
    // init takes the message first and the title second, the reverse of this method's parameters.
    startPostNotification(c_,
                          PosNotification::init(message.toStdString(), title.toStdString(), c_.nowMs(), 0));
}

}  // namespace pos
