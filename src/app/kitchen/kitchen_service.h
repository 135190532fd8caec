#pragma once

// What the kitchen display needs besides the session values (app/common/session_state.h): the
// clock, the shop's kitchen record (read and written), and the staff notification that tells
// the waiters a dish is ready. The application builds one over libposclient; tests use their
// own.

#include <cstdint>
#include <optional>

#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>
#include <QObject>
#include <QString>

#include "app/common/singletons.h"
#include "core/kitchen.h"
#include "core/notification.h"
#include "core/shop.h"
#include "core/user.h"

namespace pos {

class KitchenService : public QObject, public SingleInstance<KitchenService> {
    Q_OBJECT

public:
    using QObject::QObject;

    virtual std::int64_t nowMs() const = 0;
    // Throws pos::Error when the record can be read neither from the server nor the device.
    virtual QCoro::Task<Kitchen> fetchKitchen() = 0;
    // True when the write was accepted (offline writes are accepted locally).
    virtual QCoro::Task<bool> upsertKitchen(Kitchen kitchen) = 0;
    // Posts a staff notification of type 0 without waiting (kept and sent later when there is
    // no answer).
    virtual void postNotification(QString title, QString message) = 0;

    // Whether the server pushes its changes just now (client/event_stream.h): the poll then
    // reads the record only as a safety net, and at once when told it changed.
    virtual bool pushLive() const { return false; }

    // set() and instance() (SingleInstance): the instance QML reaches as the singleton "KitchenServices";
    // built in main() (or a test's main) before the engine loads.

signals:
    // The server told that the kitchen record changed (or that anything may have).
    void kitchenChanged();
};

struct KitchenServiceForeign : QmlSingleton<KitchenService> {
    Q_GADGET
    QML_FOREIGN(pos::KitchenService)
    QML_NAMED_ELEMENT(KitchenServices)
    QML_SINGLETON
};

}  // namespace pos
