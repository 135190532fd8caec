#pragma once

// What the settings screens need besides the session values (app/common/session_state.h):
// signing out and the data wipes, switching the mode and the session switches, the device's
// serial number and POS id refresh, the settings of the installation (menu and contact
// addresses), and the staff list with its sign-out. Built in main() (or a test's main) and
// reached from QML as the singleton "SettingsServices".

#include <cstdint>
#include <optional>
#include <vector>

#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>
#include <QObject>
#include <QPointer>
#include <QString>

#include "app/common/singletons.h"
#include "core/config.h"
#include "core/shop.h"
#include "core/user.h"

namespace pos {

// The parts of the local data the clear-data dialog can remove.
struct DataChoice {
    bool orderData = false;     // the catalogue preferences
    bool generalData = false;   // notifications, staff, payments, language, chosen area
    bool allCache = false;      // every preference outside the kept keys, every collection but the queue
    bool unsavedOrder = false;  // every table's working copies
    bool closedOrder = false;   // the upload queue with the refused orders kept beside it
};

// The installation's fixed addresses shown by the settings screens.
struct SupportContact {
    QString website;
    QString email;
    QString address;
};

class SettingsService : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("provided by the application")

public:
    using QObject::QObject;

    // The server forgets the token (offline: nothing is sent), then the saved token, the
    // user and the cash shift go. False, with the session kept, when the server refused.
    virtual QCoro::Task<bool> signOut() = 0;
    // Removes every preference outside the kept keys and every collection except the upload
    // queue, then ends the session (the saved token is a kept key).
    virtual void updateData() = 0;
    virtual void clearData(DataChoice choice) = 0;
    // Twice the stored length of every preference outside the kept keys plus twice the
    // collections' size, divided by 100.
    virtual double cacheSizeEstimate() const = 0;

    virtual void setAppMode(AppMode mode) = 0;
    virtual bool showSpicy() const = 0;
    virtual void setShowSpicy(bool on) = 0;
    virtual bool fullScreenMode() const = 0;
    virtual void setFullScreenMode(bool on) = 0;
    virtual bool printOrderTicket() const = 0;
    virtual void setPrintOrderTicket(bool on) = 0;

    virtual QString serialNumber() const = 0;
    // deviceSerialNumber, stored under "serialNumber".
    virtual void setSerialNumber(const QString& serial) = 0;
    // Asks the server for the POS id of the serial number (the stored one when offline);
    // currentPosId keeps its value when nothing answers.
    virtual QCoro::Task<void> refreshPosId() = 0;
    // Device preferences ("" when missing).
    virtual QString preference(const QString& key) const = 0;
    virtual void setPreference(const QString& key, const QString& value) = 0;

    // The shop's public menu address: the menu base address + the shop id.
    virtual QString menuAddress() const = 0;
    // The web back office of the server this device works with ("/admin/" in place of the
    // interface's folder), or "" when the server address does not say.
    virtual QString backOfficeAddress() const { return {}; }
    // The shop logo's address (uploads base + logo + "_large.jpg"); "" without a logo.
    virtual QString logoAddress() const = 0;
    virtual SupportContact supportContact() const = 0;

    // The shop's staff as the server lists them (one-time login codes in apiToken); empty
    // when the list cannot be had.
    virtual QCoro::Task<std::vector<User>> fetchUsers() = 0;
    // Signs the user out on every device. Throws pos::Error when the server refused.
    virtual QCoro::Task<bool> kickUser(std::int64_t id) = 0;
    // Seconds since the epoch (the login codes' expiry is in seconds).
    virtual std::int64_t nowSeconds() const = 0;

signals:
    // A switch or the serial number changed.
    void changed();
};

// The settings screens' services as QML reaches them.
class SettingsServices : public QObject, public SingleInstance<SettingsServices> {
    Q_OBJECT
    Q_PROPERTY(pos::SettingsService* settings READ settings CONSTANT)

public:
    explicit SettingsServices(SettingsService* settings, QObject* parent = nullptr)
        : QObject(parent), settings_(settings) {}

    SettingsService* settings() const { return settings_; }

    // set() and instance() (SingleInstance): the instance QML gets; set before the engine loads, cleared
    // after it is gone.

private:
    QPointer<SettingsService> settings_;
};

struct SettingsServicesForeign : QmlSingleton<SettingsServices> {
    Q_GADGET
    QML_FOREIGN(pos::SettingsServices)
    QML_NAMED_ELEMENT(SettingsServices)
    QML_SINGLETON
};

}  // namespace pos
