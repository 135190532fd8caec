#pragma once

// A scripted kitchen service: the record it answers, the writes and notifications it was
// given, and holds that keep a read or a write in flight until the test releases it.

#include <QStringList>

#include "app/kitchen/kitchen_service.h"
#include "support/fake_session_state.h"

namespace pos::test {

class FakeKitchen : public KitchenService {
    Q_OBJECT
public:
    // The session the display is given with this service; the fixtures set its values here.
    FakeSessionState state;
    std::optional<User>& user = state.user;
    std::optional<Shop>& shop = state.shop;
    std::int64_t clockMs = 1765800000000;
    Kitchen kitchenAnswer;
    bool kitchenThrows = false;
    bool upsertResult = true;
    std::vector<Kitchen> upserts;
    std::vector<std::pair<QString, QString>> notifications;
    QStringList calls;
    // When set, fetchKitchen (upsertKitchen) waits for releaseFetch() (releaseUpsert()).
    bool holdFetch = false;
    bool holdUpsert = false;

    // The server pushes its changes (pushLive).
    bool pushing = false;

    std::int64_t nowMs() const override { return clockMs; }
    bool pushLive() const override { return pushing; }
    QCoro::Task<Kitchen> fetchKitchen() override;
    QCoro::Task<bool> upsertKitchen(Kitchen kitchen) override;
    void postNotification(QString title, QString message) override {
        notifications.emplace_back(title, message);
    }
    void releaseFetch() { emit fetchReleased(); }
    void releaseUpsert() { emit upsertReleased(); }

signals:
    void fetchReleased();
    void upsertReleased();
};

}  // namespace pos::test
