/*
 * Declares an adapter that answers SessionState's questions with a Client behind it. Apart from
 * setCurrentOrder() the overrides are const reads, and the optional ones can be empty, so a caller
 * checks before using a user, shop, shift or order.
 */
#pragma once

// The session's values (app/common/session_state.h) over libposclient's session, each change
// signal forwarded from the value it follows.

#include "app/common/session_state.h"

namespace pos {

class Client;

class ClientSessionState : public SessionState {
public:
    explicit ClientSessionState(Client& client, QObject* parent = nullptr);

    std::optional<User> currentUser() const override;
    std::optional<Shop> currentShop() const override;
    AppMode appMode() const override;
    int apiTimeoutSeconds() const override;
    bool tokenRejected() const override;
    bool onlineIndicator() const override;
    int queuedOrders() const override;
    int refusedOrders() const override;
    std::optional<CashShift> cashShift() const override;
    std::optional<Order> currentOrder() const override;
    void setCurrentOrder(std::optional<Order> order) override;
    QString posId() const override;
    QString receiptPosId() const override;
    bool serviceChargeEnabled() const override;

private:
    // Held by reference, so the client has to outlive this object.
    Client& c_;
};

}  // namespace pos
