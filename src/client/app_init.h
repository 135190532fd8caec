#pragma once

// Start-up after a login: the update check, the device identifier and appInit, which turns
// a login into a working session.

#include <qcoro/qcorotask.h>
#include <QString>

#include "core/error.h"

namespace pos {

class Client;

// appInit refuses to change the shop while orders of the previous shop wait in the queue:
// they would be lost with the wipe (or uploaded to the wrong shop). Nothing is wiped then, and
// every preference the login wrote (token, remembered login, the new shop's answer) is put back.
class ShopChangeRefused : public Error {
public:
    explicit ShopChangeRefused(int waitingOrders);
    int waitingOrders() const { return waiting_; }

private:
    int waiting_;
};

// Logs in (with the token while online, else with e-mail and password) and loads the shop,
// the cash shift, the catalogues, areas, tables and printers. True when a user and a shop are
// loaded and the shop has at least one area. Offline everything comes from the local store.
// Fails with the error of a load it waits for, with ShopChangeRefused, or with
// ServerUnreachable when the server did not answer a sign-in this device could not serve.
QCoro::Task<bool> appInit(Client& c, QString apiToken = {}, QString email = {}, QString password = {});
// The published build number ("appInfo"); the answer also becomes the session's AppInfo.
QCoro::Task<int> getStoreVersion(Client& c);
// True when the published build is newer than this one; an unreachable or unreadable answer
// counts as build 1.
QCoro::Task<bool> checkNewVersion(Client& c);
QString getDeviceSerialNumber();

// The catalogue watch (run by the connectivity tick): reads the shop from the server and, when
// its catalogue stamp moved since the shop was loaded (the back office changed the menu, the
// floor or the settings), takes the new shop and loads the categories and their items again from
// the server. True when it reloaded; offline, or with the same stamp, nothing changes.
QCoro::Task<bool> reloadCatalogueIfChanged(Client& c);

}  // namespace pos
