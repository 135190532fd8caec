/*
 * Carries out the settings screens' requests on one Client. Values are read from its session,
 * preferences or config; the ticket switch and the serial number are written to the session and to
 * the preferences in the same call. Four session signals are joined into the base class's one
 * changed(), so a listener reads the values again instead of learning which one moved. The
 * coroutines differ on failure: signOut() and refreshPosId() catch exceptions, while fetchUsers()
 * and kickUser() let them reach the awaiting caller.
 */
#include "app/backend/client_settings_service.h"

#include <QDateTime>
#include <QLoggingCategory>

#include "client/client.h"
#include "client/data_clearing.h"
#include "client/shop_api.h"
#include "client/user_api.h"

Q_LOGGING_CATEGORY(lcSettings, "qpos.settings")

namespace pos {

ClientSettingsService::ClientSettingsService(Client& client, QObject* parent)
    : SettingsService(parent), c_(client) {
    Session& s = c_.session();
    // The braced list only compiles while these signals share one pointer-to-member type; a signal
    // with other parameters needs its own connect().
    for (auto signal : {&Session::showSpicyChanged, &Session::fullScreenModeChanged,
                        &Session::printOrderTicketChanged, &Session::deviceSerialNumberChanged})
        connect(&s, signal, this, &SettingsService::changed);
}

QCoro::Task<bool> ClientSettingsService::signOut() {
    try {
        co_await userlogout(c_);
    } catch (const std::exception& e) {
        qCInfo(lcSettings) << "sign-out refused:" << e.what();
        // Returning here skips dropSession(), so a failed logout does not drop the local session.
        co_return false;
    }
    dropSession(c_);
    co_return true;
}
void ClientSettingsService::updateData() {
    // The pos:: prefix is needed: inside the class the plain name finds this member, which hides
    // the free function.
    pos::updateData(c_);
}
void ClientSettingsService::clearData(DataChoice choice) {
    // The two choice types are separate, so the flags are copied one by one; a flag added to both
    // still has to be copied here to reach the client.
    ClearDataChoice c;
    c.orderData = choice.orderData;
    c.generalData = choice.generalData;
    c.allCache = choice.allCache;
    c.unsavedOrder = choice.unsavedOrder;
    c.closedOrder = choice.closedOrder;
    pos::clearData(c_, c);
}
double ClientSettingsService::cacheSizeEstimate() const {
    return pos::cacheSizeEstimate(c_);
}

void ClientSettingsService::setAppMode(AppMode mode) {
    c_.session().setAppMode(mode);
}
bool ClientSettingsService::showSpicy() const {
    return c_.session().showSpicy();
}
void ClientSettingsService::setShowSpicy(bool on) {
    c_.session().setShowSpicy(on);
}
bool ClientSettingsService::fullScreenMode() const {
    return c_.session().fullScreenMode();
}
void ClientSettingsService::setFullScreenMode(bool on) {
    c_.session().setFullScreenMode(on);
}
bool ClientSettingsService::printOrderTicket() const {
    return c_.session().printOrderTicket();
}
void ClientSettingsService::setPrintOrderTicket(bool on) {
    c_.session().setPrintOrderTicket(on);
    // Stored as the words "true" and "false", which is what a reader of this preference has to
    // compare with.
    c_.prefs().saveToPref("printOrderTicket", on ? QStringLiteral("true") : QStringLiteral("false"));
}

QString ClientSettingsService::serialNumber() const {
    return c_.session().deviceSerialNumber();
}
void ClientSettingsService::setSerialNumber(const QString& serial) {
    c_.session().setDeviceSerialNumber(serial);
    c_.prefs().saveToPref("serialNumber", serial);
}
QCoro::Task<void> ClientSettingsService::refreshPosId() {
    try {
        co_await fetchPosId(c_, true);
    } catch (const std::exception& e) {
        // The failure ends here, so the awaiting caller cannot tell it from a success.
        qCInfo(lcSettings) << "POS id not refreshed:" << e.what();
    }
}
QString ClientSettingsService::preference(const QString& key) const {
    return c_.prefs().loadText(key);
}
void ClientSettingsService::setPreference(const QString& key, const QString& value) {
    c_.prefs().saveToPref(key, value);
}

QString ClientSettingsService::menuAddress() const {
    // The shop id is appended as it is, so menuBase has to bring its own separator: a base ending
    // in "menu/" and shop 12 give "menu/12".
    return QString::fromStdString(c_.config().menuBase) + QString::number(c_.session().shopId());
}
QString ClientSettingsService::backOfficeAddress() const {
    const QString api = c_.session().apiHost();
    // Keeps what stands before the first "/api/": "host/api/v2" becomes "host/admin/". An index of
    // -1 (not found) or 0 (no host before it) gives an empty string.
    const qsizetype at = api.indexOf(QStringLiteral("/api/"));
    if (at <= 0) return {};
    return api.left(at) + QStringLiteral("/admin/");
}
QString ClientSettingsService::logoAddress() const {
    const auto& shop = c_.session().currentShop();
    // Without this check a shop with no logo would get an address made of the base and the bare
    // suffix. A logo "ab12" ends in "ab12_large.jpg".
    if (!shop || shop->logo.empty()) return {};
    return QString::fromStdString(c_.config().uploadsBase + shop->logo + "_large.jpg");
}
SupportContact ClientSettingsService::supportContact() const {
    const AppConfig& cfg = c_.config();
    return {QString::fromStdString(cfg.contactWebsite), QString::fromStdString(cfg.contactEmail),
            QString::fromStdString(cfg.contactAddress)};
}

QCoro::Task<std::vector<User>> ClientSettingsService::fetchUsers() {
    co_return co_await pos::fetchUsers(c_);
}
QCoro::Task<bool> ClientSettingsService::kickUser(std::int64_t id) {
    co_return co_await pos::kickUser(c_, id);
}
std::int64_t ClientSettingsService::nowSeconds() const {
    return QDateTime::currentSecsSinceEpoch();
}

}  // namespace pos
