#pragma once

// Session values as plain members a test sets; setting one through a setter of its own emits
// that value's signal, as the application's session does.

#include "app/common/session_state.h"

namespace pos::test {

class FakeSessionState : public SessionState {
    Q_OBJECT
public:
    int timeout = 10;
    bool rejected = false;
    std::optional<User> user;
    std::optional<Shop> shop;
    AppMode mode = AppMode::live;
    bool indicator = true;
    int queued = 0;
    int refused = 0;
    std::optional<CashShift> shift;
    std::optional<Order> order;
    QString pos;
    QString receiptPos;
    bool charge = true;  // as a new session starts

    std::optional<User> currentUser() const override { return user; }
    std::optional<Shop> currentShop() const override { return shop; }
    AppMode appMode() const override { return mode; }
    int apiTimeoutSeconds() const override { return timeout; }
    bool tokenRejected() const override { return rejected; }
    bool onlineIndicator() const override { return indicator; }
    int queuedOrders() const override { return queued; }
    int refusedOrders() const override { return refused; }
    std::optional<CashShift> cashShift() const override { return shift; }
    std::optional<Order> currentOrder() const override { return order; }
    void setCurrentOrder(std::optional<Order> o) override {
        order = std::move(o);
        emit currentOrderChanged();
    }
    QString posId() const override { return pos; }
    QString receiptPosId() const override { return receiptPos.isEmpty() ? pos : receiptPos; }
    bool serviceChargeEnabled() const override { return charge; }

    void setUser(std::optional<User> u) {
        user = std::move(u);
        emit userChanged();
    }
    void setMode(AppMode m) {
        mode = m;
        emit modeChanged();
    }
    void setShift(std::optional<CashShift> s) {
        shift = std::move(s);
        emit cashShiftChanged();
    }
    void setPos(QString id) {
        pos = std::move(id);
        emit posIdChanged();
    }
    // A shift that is open (status 0) or closed.
    static CashShift openShift(bool open = true) {
        CashShift s;
        s.shiftStatus = open ? 0 : 1;
        return s;
    }
};

}  // namespace pos::test
