/*
 * Gives the screens sign-in, connection news, preferences and start-up by forwarding to the
 * client's session, preferences and free functions. Client types do not leak out: connection
 * changes become ConnectionNews values, and two start-up exceptions are rethrown as types the
 * screens know. The class itself stores nothing but the client reference.
 */
#include "app/backend/client_session.h"

#include "client/app_init.h"
#include "client/client.h"
#include "client/connectivity.h"
#include "client/user_api.h"

namespace pos {

ClientSession::ClientSession(Client& client, QObject* parent) : Backend(parent), c_(client) {
    // Forwards the local store's report that it cannot be written, so the screens hear of it
    // without knowing the store.
    connect(&c_.store(), &LocalStore::notWritable, this, &Backend::storageNotWritable);
}

void ClientSession::setAppMode(AppMode mode) {
    c_.session().setAppMode(mode);
}
QString ClientSession::registerLink() const {
    return QString::fromStdString(c_.session().appInfo().registerLink);
}
QString ClientSession::passwordResetLink() const {
    return QString::fromStdString(c_.session().appInfo().passwordResetLink);
}
void ClientSession::dropSession() {
    // Removes the stored token as well as the session's user; clearing the user alone would leave
    // the token behind in the preferences.
    removeTokenFromPref(c_);
    c_.session().setCurrentUser(std::nullopt);
    c_.session().setCurrentCashShift(std::nullopt);
}

ConnectionNews ClientSession::applyConnectionWatch() {
    // The qualified call reaches the free function, not this method. The none case leaves the
    // switch and shares the final return.
    switch (pos::applyConnectionWatch(c_.session())) {
        case ConnectionChange::cameOnline:
            return ConnectionNews::cameOnline;
        case ConnectionChange::wentOffline:
            return ConnectionNews::wentOffline;
        case ConnectionChange::none:
            break;
    }
    return ConnectionNews::none;
}
void ClientSession::offlineAlertClosed() {
    pos::offlineAlertClosed(c_.session());
}
void ClientSession::setConnectionWasOnline(bool value) {
    c_.session().setConnectionWasOnline(value);
}
void ClientSession::resetConnectionWatch() {
    // Both flags are set together, so the watch starts again from an online state. Were just one
    // reset, the indicator and the remembered state could disagree.
    c_.session().setOnlineIndicator(true);
    c_.session().setConnectionWasOnline(true);
}

QString ClientSession::preference(const QString& key) const {
    return c_.prefs().loadText(key);
}
void ClientSession::setPreference(const QString& key, const QString& value) {
    c_.prefs().saveToPref(key, value);
}
void ClientSession::removePreference(const QString& key) {
    c_.prefs().remove(key);
}
bool ClientSession::preferenceFlag(const QString& key) const {
    return c_.prefs().loadBool(key);
}
void ClientSession::setPreferenceFlag(const QString& key, bool value) {
    c_.prefs().saveToPref(key, value);
}

QCoro::Task<bool> ClientSession::checkNewVersion() {
    co_return co_await pos::checkNewVersion(c_);
}
QCoro::Task<bool> ClientSession::appInit(QString apiToken, QString email, QString password) {
    // The start-up call is awaited inside the try so its failures can be translated here.
    // Exceptions other than the two named pass through unchanged.
    try {
        co_return co_await pos::appInit(c_, apiToken, email, password);
    } catch (const ShopChangeRefused& e) {
        throw UserFacingError(e.what());
    } catch (const ServerUnreachable& e) {
        throw ServerUnreachableError(e.what());
    }
}

}  // namespace pos
