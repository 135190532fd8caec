#pragma once

// A scripted Backend: session values and answers are plain members the test sets; every call
// is recorded so a test can tell what a tap did.

#include <functional>
#include <map>

#include <QStringList>

#include "app/common/session.h"

namespace pos::test {

class FakeBackend : public Backend {
    Q_OBJECT
public:
    // Session values.
    int timeout = 10;
    bool rejected = false;
    std::optional<User> user;
    std::optional<Shop> shop;
    bool cashShift = false;
    std::optional<Order> order;
    AppMode mode = AppMode::live;
    int queued = 0;
    int refused = 0;
    QString registerAddress, resetAddress;
    bool indicator = true, wasOnline = true, alertOpen = false;
    std::map<QString, QString> prefs;

    // Answers.
    bool newVersion = false;
    bool versionThrows = false;
    std::function<bool(const QString&, const QString&, const QString&)> onAppInit;

    // What was asked.
    QStringList calls;
    int dropped = 0;

    int apiTimeoutSeconds() const override { return timeout; }
    bool tokenRejected() const override { return rejected; }
    std::optional<User> currentUser() const override { return user; }
    std::optional<Shop> currentShop() const override { return shop; }
    bool hasCashShift() const override { return cashShift; }
    std::optional<Order> currentOrder() const override { return order; }
    void setCurrentOrder(std::optional<Order> o) override { order = std::move(o); }
    AppMode appMode() const override { return mode; }
    void setAppMode(AppMode m) override {
        mode = m;
        emit sessionChanged();
    }
    int queuedOrders() const override { return queued; }
    int refusedOrders() const override { return refused; }
    QString registerLink() const override { return registerAddress; }
    QString passwordResetLink() const override { return resetAddress; }
    void dropSession() override {
        ++dropped;
        prefs.erase(QStringLiteral("apiToken"));
        user.reset();
        cashShift = false;
    }

    ConnectionNews applyConnectionWatch() override;
    void offlineAlertClosed() override { alertOpen = false; }
    bool onlineIndicator() const override { return indicator; }
    void setConnectionWasOnline(bool v) override { wasOnline = v; }
    void resetConnectionWatch() override { indicator = wasOnline = true; }

    QString preference(const QString& key) const override {
        auto it = prefs.find(key);
        return it == prefs.end() ? QString() : it->second;
    }
    void setPreference(const QString& key, const QString& value) override { prefs[key] = value; }
    void removePreference(const QString& key) override { prefs.erase(key); }
    bool preferenceFlag(const QString& key) const override {
        return preference(key) == QLatin1String("true");
    }
    void setPreferenceFlag(const QString& key, bool v) override {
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
User makeUser(int level, std::int64_t id = 7);
Shop makeShop(std::int64_t id = 1);
ShopTable makeTable(std::int64_t id, std::string name, std::int64_t status = 0, std::string comment = {});
Order makeOrder(std::int64_t id, const ShopTable& table, std::string status = "active");

}  // namespace pos::test
