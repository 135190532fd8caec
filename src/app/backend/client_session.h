#pragma once

// The session as the screens see it (app/common/session.h), over libposclient's session,
// preferences and start-up.

#include "app/common/session.h"

namespace pos {

class Client;

class ClientSession : public Backend {
public:
    explicit ClientSession(Client& client, QObject* parent = nullptr);

    int apiTimeoutSeconds() const override;
    bool tokenRejected() const override;
    std::optional<User> currentUser() const override;
    std::optional<Shop> currentShop() const override;
    bool hasCashShift() const override;
    std::optional<Order> currentOrder() const override;
    void setCurrentOrder(std::optional<Order> order) override;
    AppMode appMode() const override;
    void setAppMode(AppMode mode) override;
    int queuedOrders() const override;
    int refusedOrders() const override;
    QString registerLink() const override;
    QString passwordResetLink() const override;
    void dropSession() override;

    ConnectionNews applyConnectionWatch() override;
    void offlineAlertClosed() override;
    bool onlineIndicator() const override;
    void setConnectionWasOnline(bool value) override;
    void resetConnectionWatch() override;

    QString preference(const QString& key) const override;
    void setPreference(const QString& key, const QString& value) override;
    void removePreference(const QString& key) override;
    bool preferenceFlag(const QString& key) const override;
    void setPreferenceFlag(const QString& key, bool value) override;

    QCoro::Task<bool> checkNewVersion() override;
    QCoro::Task<bool> appInit(QString apiToken, QString email, QString password) override;

private:
    Client& c_;
};

}  // namespace pos
