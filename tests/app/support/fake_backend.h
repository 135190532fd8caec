/*
 * Replaces the application's backend with values held in memory, so controllers can be driven
 * without a server or saved settings. Preferences live in one map, session values in the shared
 * state object, and a controller must be given both this backend and that state to see one
 * consistent session.
 */
#pragma once

// A scripted Backend: answers are plain members the test sets; every call is recorded so a test
// can tell what a tap did. The session values live in `state`, the session a controller is
// wired with beside this backend; the members below name them as the fixtures set them.

#include <functional>
#include <map>

#include <QStringList>

#include "app/common/session.h"
#include "support/fake_session_state.h"

namespace pos::test {

class FakeBackend : public Backend {
    Q_OBJECT
public:
    // Comes before the references because they bind to its fields. Setting user here or state.user
    // is the same write.
    FakeSessionState state;
    int& timeout = state.timeout;
    bool& rejected = state.rejected;
    std::optional<User>& user = state.user;
    std::optional<Shop>& shop = state.shop;
    std::optional<Order>& order = state.order;
    AppMode& mode = state.mode;
    int& queued = state.queued;
    int& refused = state.refused;
    bool& indicator = state.indicator;
    bool& charge = state.charge;

    QString registerAddress, resetAddress;
    bool wasOnline = true, alertOpen = false;
    std::map<QString, QString> prefs;

    // Answers.
    bool newVersion = false;
    bool versionThrows = false;
    // Lets a test choose the sign-in result and fill the session at the same moment, as the splash
    // test does with user and shop.
    std::function<bool(const QString&, const QString&, const QString&)> onAppInit;

    // What was asked.
    QStringList calls;
    int dropped = 0;

    void setAppMode(AppMode m) override { state.setMode(m); }
    QString registerLink() const override { return registerAddress; }
    QString passwordResetLink() const override { return resetAddress; }
    // Clears the token, user and shift, but leaves the shop, the order and the other preferences.
    // The counter lets a test tell one drop from several.
    void dropSession() override {
        ++dropped;
        prefs.erase(QStringLiteral("apiToken"));
        user.reset();
        state.shift.reset();
    }

    ConnectionNews applyConnectionWatch() override;
    void offlineAlertClosed() override { alertOpen = false; }
    void setConnectionWasOnline(bool v) override { wasOnline = v; }
    // Sets both the current and the remembered connection to online; alertOpen keeps its value.
    void resetConnectionWatch() override { indicator = wasOnline = true; }

    QString preference(const QString& key) const override {
        // Uses find because operator[] would insert the key and cannot be called in a const
        // method. A missing key gives a null QString, which compares equal to an empty one.
        auto it = prefs.find(key);
        return it == prefs.end() ? QString() : it->second;
    }
    void setPreference(const QString& key, const QString& value) override { prefs[key] = value; }
    void removePreference(const QString& key) override { prefs.erase(key); }
    bool preferenceFlag(const QString& key) const override {
        // Only the exact text "true" counts, so a missing key, "1" or "True" all read as false.
        return preference(key) == QLatin1String("true");
    }
    void setPreferenceFlag(const QString& key, bool v) override {
        // Flags share the map with text preferences. Clearing one stores "false" and does not
        // remove the key.
        prefs[key] = v ? QStringLiteral("true") : QStringLiteral("false");
    }

    QCoro::Task<bool> checkNewVersion() override;
    QCoro::Task<bool> appInit(QString apiToken, QString email, QString password) override;
};

// Records for fixtures.
KitchenItem makeKitchenItem(std::int64_t id, std::string name, std::int64_t productType = 0,
                            std::int64_t status = 0, std::string note = {});
KitchenOrder makeKitchenOrder(std::int64_t id, std::int64_t status, std::vector<KitchenItem> items,
                              std::int64_t tableId = 5, std::string comment = {});
// In the splash test, level 3 leads to the floor plan and level 4 to the kitchen.
User makeUser(int level, std::int64_t id = 7);
Shop makeShop(std::int64_t id = 1);
ShopTable makeTable(std::int64_t id, std::string name, std::int64_t status = 0, std::string comment = {});
Order makeOrder(std::int64_t id, const ShopTable& table, std::string status = "active");

}  // namespace pos::test
