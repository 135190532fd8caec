/*
 * Presents the client's session to the screens as a set of getters and change signals. The
 * constructor wires session signals to the coarser ones of SessionState, and a screen that
 * receives one reads the new value through a getter. Nothing is cached here, so a getter gives
 * whatever the session holds at that moment. The current order is the one value that can also be
 * set from here.
 */
#include "app/backend/client_session_state.h"

#include "client/client.h"

namespace pos {

ClientSessionState::ClientSessionState(Client& client, QObject* parent) : SessionState(parent), c_(client) {
    Session& s = c_.session();
    connect(&s, &Session::currentUserChanged, this, &SessionState::userChanged);
    connect(&s, &Session::currentShopChanged, this, &SessionState::shopChanged);
    connect(&s, &Session::appModeChanged, this, &SessionState::modeChanged);
    // The timeout and the token rejection share one signal, so a listener has to read both values
    // to learn which changed.
    connect(&s, &Session::apiTimeoutSecondsChanged, this, &SessionState::connectionChanged);
    connect(&s, &Session::tokenRejectedChanged, this, &SessionState::connectionChanged);
    connect(&s, &Session::onlineIndicatorChanged, this, &SessionState::onlineIndicatorChanged);
    // Queued and refused counts are announced together for the same reason: an order moving from
    // one to the other affects both.
    connect(&s, &Session::queuedOrdersChanged, this, &SessionState::queueChanged);
    connect(&s, &Session::refusedOrdersChanged, this, &SessionState::queueChanged);
    connect(&s, &Session::currentCashShiftChanged, this, &SessionState::cashShiftChanged);
    connect(&s, &Session::currentOrderChanged, this, &SessionState::currentOrderChanged);
    // Either id can change what receiptPosId returns, so both must raise posIdChanged or a shown
    // receipt id could go stale.
    connect(&s, &Session::currentPosIdChanged, this, &SessionState::posIdChanged);
    connect(&s, &Session::revenuePosIdChanged, this, &SessionState::posIdChanged);
    connect(&s, &Session::serviceChargeEnabledChanged, this, &SessionState::serviceChargeChanged);
}

std::optional<User> ClientSessionState::currentUser() const {
    // Returned by value, so the caller holds a snapshot that later session changes do not touch.
    // It is empty when nobody is signed in.
    return c_.session().currentUser();
}
std::optional<Shop> ClientSessionState::currentShop() const {
    return c_.session().currentShop();
}
AppMode ClientSessionState::appMode() const {
    return c_.session().appMode();
}
int ClientSessionState::apiTimeoutSeconds() const {
    return c_.session().apiTimeoutSeconds();
}
bool ClientSessionState::tokenRejected() const {
    return c_.session().tokenRejected();
}
bool ClientSessionState::onlineIndicator() const {
    return c_.session().onlineIndicator();
}
int ClientSessionState::queuedOrders() const {
    return c_.session().queuedOrders();
}
int ClientSessionState::refusedOrders() const {
    return c_.session().refusedOrders();
}
std::optional<CashShift> ClientSessionState::cashShift() const {
    return c_.session().currentCashShift();
}
std::optional<Order> ClientSessionState::currentOrder() const {
    return c_.session().currentOrder();
}
void ClientSessionState::setCurrentOrder(std::optional<Order> order) {
    // The order is not stored here but moved into the session, whose change signal then comes back
    // through the connection made in the constructor. Passing nullopt clears it.
    c_.session().setCurrentOrder(std::move(order));
}
QString ClientSessionState::posId() const {
    return c_.session().currentPosId();
}
QString ClientSessionState::receiptPosId() const {
    const QString registered = c_.session().revenuePosId();
    // The registered id wins when there is one. With "E1" registered and "7" as the current id the
    // result is "E1"; with nothing registered it is "7".
    return registered.isEmpty() ? c_.session().currentPosId() : registered;
}
bool ClientSessionState::serviceChargeEnabled() const {
    return c_.session().serviceChargeEnabled();
}

}  // namespace pos
