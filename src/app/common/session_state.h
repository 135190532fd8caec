#pragma once

// The session's values as the screens read them, one change signal per value: who is signed
// in, for which shop, the mode, the connection, the upload queue, the cash shift, the current
// order and the device's POS id. Screens take it as a property (`session`) and QML reaches it
// as the singleton "SessionState"; the family services (ordering, payment, settings, ...) keep
// only their verbs. backend/ implements it over libposclient's session; view-model tests use
// their own (tests/app/support/fake_session_state.h).

#include <optional>

#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QString>

#include "app/common/singletons.h"
#include "core/cash_shift.h"
#include "core/config.h"
#include "core/order.h"
#include "core/shop.h"
#include "core/user.h"

namespace pos {

class SessionState : public QObject {
    Q_OBJECT
    // Non-zero time-out means online.
    Q_PROPERTY(bool online READ online NOTIFY connectionChanged)
    // The connection dot and every print button follow this.
    Q_PROPERTY(bool onlineIndicator READ onlineIndicator NOTIFY onlineIndicatorChanged)
    // Orders saved on this device that the server has not accepted yet.
    Q_PROPERTY(int queuedOrders READ queuedOrders NOTIFY queueChanged)
    // Orders the server refused for good; they stay on this device for a manager to look at.
    Q_PROPERTY(int refusedOrders READ refusedOrders NOTIFY queueChanged)
    Q_PROPERTY(bool training READ training NOTIFY modeChanged)

public:
    using QObject::QObject;

    // userChanged
    virtual std::optional<User> currentUser() const = 0;
    // shopChanged
    virtual std::optional<Shop> currentShop() const = 0;
    // modeChanged
    virtual AppMode appMode() const = 0;
    bool training() const { return appMode() != AppMode::live; }
    // connectionChanged: the request time-out (0: offline) and whether the server refused the
    // saved token.
    virtual int apiTimeoutSeconds() const = 0;
    bool online() const { return apiTimeoutSeconds() != 0; }
    virtual bool tokenRejected() const = 0;
    // onlineIndicatorChanged
    virtual bool onlineIndicator() const = 0;
    // queueChanged
    virtual int queuedOrders() const = 0;
    virtual int refusedOrders() const = 0;
    // cashShiftChanged
    virtual std::optional<CashShift> cashShift() const = 0;
    bool hasCashShift() const { return cashShift().has_value(); }
    // A shift is set and its status is 0 (open).
    bool cashShiftOpen() const {
        const auto s = cashShift();
        return s && s->isOpen();
    }
    // currentOrderChanged: the order the ordering and payment screens work on.
    virtual std::optional<Order> currentOrder() const = 0;
    virtual void setCurrentOrder(std::optional<Order> order) = 0;
    // posIdChanged: the device's POS id ("" when there is none), and the one printed on
    // receipts (the registration number when the device has one).
    virtual QString posId() const = 0;
    virtual QString receiptPosId() const = 0;
    // serviceChargeChanged: the session's service-charge switch.
    virtual bool serviceChargeEnabled() const = 0;

    // The instance QML gets; set before the engine loads, cleared after it is gone.
    static void set(SessionState* state);
    static SessionState* instance();

signals:
    void userChanged();
    void shopChanged();
    void modeChanged();
    void connectionChanged();
    void onlineIndicatorChanged();
    void queueChanged();
    void cashShiftChanged();
    void currentOrderChanged();
    void posIdChanged();
    void serviceChargeChanged();
};

struct SessionStateForeign {
    Q_GADGET
    QML_FOREIGN(pos::SessionState)
    QML_NAMED_ELEMENT(SessionState)
    QML_SINGLETON
public:
    static SessionState* create(QQmlEngine*, QJSEngine*) { return cppOwned(SessionState::instance()); }
};

}  // namespace pos
