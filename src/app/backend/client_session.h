/*
 * Declares the Backend implementation that the common screens use for sign-in, connection state
 * and preferences. Apart from version checking and start-up, which are awaited tasks, its calls
 * finish before returning.
 */
#pragma once

// The session as the screens see it (app/common/session.h), over libposclient's session,
// preferences and start-up.

#include "app/common/session.h"

namespace pos {

class Client;

class ClientSession : public Backend {
public:
    explicit ClientSession(Client& client, QObject* parent = nullptr);

    void setAppMode(AppMode mode) override;
    QString registerLink() const override;
    QString passwordResetLink() const override;
    void dropSession() override;

    ConnectionNews applyConnectionWatch() override;
    void offlineAlertClosed() override;
    void setConnectionWasOnline(bool value) override;
    void resetConnectionWatch() override;

    QString preference(const QString& key) const override;
    void setPreference(const QString& key, const QString& value) override;
    void removePreference(const QString& key) override;
    bool preferenceFlag(const QString& key) const override;
    void setPreferenceFlag(const QString& key, bool value) override;

    QCoro::Task<bool> checkNewVersion() override;
    // Besides returning false, the task can throw: UserFacingError for a refused change of shop,
    // ServerUnreachableError when the server cannot be reached.
    QCoro::Task<bool> appInit(QString apiToken, QString email, QString password) override;

private:
    // Not owned; the client must outlive this object and its running tasks.
    Client& c_;
};

}  // namespace pos
