/*
 * Backs the settings screens with values held in memory. Session values live in the state member,
 * and the service reaches them through references, so a test, this service and the screens'
 * session share one copy. Writing through a reference emits nothing; the setters of state do emit.
 */
#pragma once

// A scripted SettingsService: session values and answers are plain members the test sets;
// every call is recorded so a test can tell what a tap did.

#include <map>

#include <QStringList>

#include "app/settings/settings_service.h"
#include "support/fake_session_state.h"

namespace pos::test {

class FakeSettings : public SettingsService {
public:
    // The session the settings screens are given with this service; the fixtures set its
    // values here.
    FakeSessionState state;
    // These references bind to members of state, so state has to be declared above them to be
    // constructed first.
    std::optional<User>& user = state.user;
    std::optional<Shop>& shop = state.shop;
    int& queued = state.queued;
    int& refused = state.refused;
    AppMode& mode = state.mode;
    QString& pos = state.pos;
    bool signOutRefused = false;
    double cacheSize = 0;
    bool spicy = false, fullScreen = false, ticket = false;
    QString serial = QStringLiteral("SN-1");
    // What the server answers for a serial number's POS id; a serial missing here keeps the id.
    std::map<QString, QString> posIds;
    // Also receives the serial number from setSerialNumber(); writing that key through
    // setPreference() leaves serial as it was.
    std::map<QString, QString> prefs;
    std::vector<User> staff;
    bool kickRefused = false;
    // In seconds, unlike the millisecond clocks of the other fakes.
    std::int64_t now = 1765800000;
    std::vector<DataChoice> clears;
    QStringList calls;

    // Passing false removes the shift altogether rather than leaving a closed one;
    // openShift(false) makes a closed one. The value is assigned directly, so cashShiftChanged is
    // not emitted.
    void setShiftOpen(bool open) {
        state.shift = open ? FakeSessionState::openShift() : std::optional<CashShift>();
    }
    // The attempt is recorded even when refused, and a refusal keeps the user. Success clears the
    // user alone; shop, shift and POS id stay.
    QCoro::Task<bool> signOut() override {
        calls << QStringLiteral("signOut");
        if (signOutRefused) co_return false;
        user.reset();
        co_return true;
    }
    void updateData() override {
        calls << QStringLiteral("updateData");
        // Drops the user as signOut() does, but signOutRefused has no effect here.
        user.reset();
    }
    void clearData(DataChoice choice) override { clears.push_back(choice); }
    double cacheSizeEstimate() const override { return cacheSize; }
    // Goes through the state's setter so that modeChanged is emitted, which assigning to mode
    // would not do.
    void setAppMode(AppMode m) override { state.setMode(m); }
    bool showSpicy() const override { return spicy; }
    void setShowSpicy(bool on) override { spicy = on; }
    bool fullScreenMode() const override { return fullScreen; }
    void setFullScreenMode(bool on) override { fullScreen = on; }
    bool printOrderTicket() const override { return ticket; }
    void setPrintOrderTicket(bool on) override { ticket = on; }
    QString serialNumber() const override { return serial; }
    void setSerialNumber(const QString& s) override {
        serial = s;
        prefs[QStringLiteral("serialNumber")] = s;
    }
    QCoro::Task<void> refreshPosId() override {
        calls << QStringLiteral("posId:") + serial;
        // With serial "SN-1" and posIds mapping it to "P2", calls gains "posId:SN-1" and pos
        // becomes "P2".
        if (auto it = posIds.find(serial); it != posIds.end()) pos = it->second;
        co_return;
    }
    QString preference(const QString& key) const override {
        auto it = prefs.find(key);
        return it == prefs.end() ? QString() : it->second;
    }
    void setPreference(const QString& key, const QString& value) override { prefs[key] = value; }
    QString menuAddress() const override {
        // Without a shop the address ends in /menu/-1.
        return QStringLiteral("http://127.0.0.1:8080/menu/") + QString::number(shop ? shop->id : -1);
    }
    QString logoAddress() const override { return {}; }
    QString backOfficeAddress() const override { return backOffice; }
    QString backOffice;
    SupportContact supportContact() const override {
        return {QStringLiteral("http://127.0.0.1:8080/"), QStringLiteral("support@quorvel.example"),
                QStringLiteral("Bangkok 10110")};
    }
    QCoro::Task<std::vector<User>> fetchUsers() override {
        calls << QStringLiteral("fetchUsers");
        co_return staff;
    }
    QCoro::Task<bool> kickUser(std::int64_t id) override {
        // Logged before the refusal can throw; the staff list keeps the user either way.
        calls << QStringLiteral("kick:") + QString::number(id);
        if (kickRefused) throw Error("Failed to load User 401");
        co_return true;
    }
    std::int64_t nowSeconds() const override { return now; }
};

}  // namespace pos::test
