#pragma once

// What the session does for the screens: start-up and sign-in, ending the session, switching
// the mode, the connection watch and the preferences (the class keeps its older name, Backend,
// and reaches QML as the singleton "Backend"). The session's values (who is signed in, the
// shop, the mode, the connection, the current order, ...) are read from SessionState
// (app/common/session_state.h), one signal per value. What a family of screens needs beyond
// that is a service interface in the family's folder (ordering/floor_service.h,
// kitchen/kitchen_service.h, ...), verbs only. backend/ implements each over libposclient (this
// one in backend/client_session.h) and main/ builds them; view-model tests use their own.
// Screens never talk to the network, the store or the session values any other way.

#include <cstdint>
#include <optional>
#include <vector>

#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>
#include <QObject>
#include <QString>

#include "core/catalog.h"
#include "core/config.h"
#include "core/error.h"
#include "core/kitchen.h"
#include "core/order.h"
#include "core/shop.h"
#include "core/user.h"

namespace pos {

// A failure whose text is written for the user (the other failures show a general message).
class UserFacingError : public Error {
public:
    using Error::Error;
};

// The server did not answer and nothing on this device could stand in for it.
class ServerUnreachableError : public Error {
public:
    using Error::Error;
};

// What a screen timer's connection watch has to announce after applying the rule once.
enum class ConnectionNews { none, cameOnline, wentOffline };

class Backend : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Switches the mode and the server base URL together.
    virtual void setAppMode(AppMode mode) = 0;
    // Links of the last successful update check; empty when it failed.
    virtual QString registerLink() const = 0;
    virtual QString passwordResetLink() const = 0;
    // Ends the session on this device without a server call: the saved token goes, the
    // current user and cash shift are cleared.
    virtual void dropSession() = 0;

    // The connection watch shared by the screen timers: applies the rule to the session flags
    // and says what to announce. Opening the offline alert is the caller's; it reports its
    // closing with offlineAlertClosed().
    virtual ConnectionNews applyConnectionWatch() = 0;
    virtual void offlineAlertClosed() = 0;
    virtual void setConnectionWasOnline(bool value) = 0;
    // The floor plan going away: the indicator and the watch start from "online" again.
    virtual void resetConnectionWatch() = 0;

    // Preferences ("" when missing).
    virtual QString preference(const QString& key) const = 0;
    virtual void setPreference(const QString& key, const QString& value) = 0;
    virtual void removePreference(const QString& key) = 0;
    virtual bool preferenceFlag(const QString& key) const = 0;  // false when missing
    virtual void setPreferenceFlag(const QString& key, bool value) = 0;

    // Start-up and login. appInit throws pos::Error when a load it waits for fails, and
    // ServerUnreachableError when the server did not answer a sign-in that the device could
    // not serve offline.
    virtual QCoro::Task<bool> checkNewVersion() = 0;
    virtual QCoro::Task<bool> appInit(QString apiToken, QString email, QString password) = 0;

signals:
    // This device could not keep a write (its storage is full or failing); `what` is the
    // reason for the log. The sale goes on while the server takes it (watchStorage()).
    void storageNotWritable(const QString& what);
};

}  // namespace pos
