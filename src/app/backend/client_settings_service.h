/*
 * Declares the settings service whose overrides work on one Client taken at construction. The
 * coroutine methods go on using this object after they suspend, so it and the client have to live
 * until the returned tasks finish.
 */
#pragma once

// The settings screens' services over libposclient.

#include "app/settings/settings_service.h"

namespace pos {

class Client;

class ClientSettingsService : public SettingsService {
public:
    explicit ClientSettingsService(Client& client, QObject* parent = nullptr);

    // False when the logout call threw, in which case the local session is not dropped.
    QCoro::Task<bool> signOut() override;
    void updateData() override;
    void clearData(DataChoice choice) override;
    double cacheSizeEstimate() const override;
    void setAppMode(AppMode mode) override;
    bool showSpicy() const override;
    void setShowSpicy(bool on) override;
    bool fullScreenMode() const override;
    void setFullScreenMode(bool on) override;
    bool printOrderTicket() const override;
    void setPrintOrderTicket(bool on) override;
    QString serialNumber() const override;
    void setSerialNumber(const QString& serial) override;
    // Completes normally on failure too; the error is only logged.
    QCoro::Task<void> refreshPosId() override;
    QString preference(const QString& key) const override;
    void setPreference(const QString& key, const QString& value) override;
    QString menuAddress() const override;
    // Empty when the session's API host has nothing before "/api/" or does not contain it.
    QString backOfficeAddress() const override;
    QString logoAddress() const override;
    SupportContact supportContact() const override;
    QCoro::Task<std::vector<User>> fetchUsers() override;
    QCoro::Task<bool> kickUser(std::int64_t id) override;
    std::int64_t nowSeconds() const override;

private:
    Client& c_;
};

}  // namespace pos
