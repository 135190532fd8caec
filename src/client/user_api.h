#pragma once

// Login, logout and the staff list.

#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>
#include <QString>

#include "core/error.h"
#include "core/user.h"

namespace pos {

class Client;

// A sign-in the server did not answer and this device could not serve from what it remembers.
class ServerUnreachable : public Error {
public:
    ServerUnreachable() : Error("the server cannot be reached") {}
};

// Online: POST "user/login"; on 200 the user becomes currentUser and is saved with the
// remembered e-mail and password (its argon2id hash); any other status returns false. The
// request carries the device's serial and the "Device-Key" the server answered at this
// account's last sign-in here; the key of the answer is kept (a secret) for the next one.
// Offline, and when the request got no answer (the session is then marked offline): compares
// with the last online login of this device ("lastUser", "lastEmail" and the hash of
// "lastPass"); the user then has an empty token. False when the device remembers this e-mail
// with another password; fails with ServerUnreachable when it remembers no sign-in for it.
QCoro::Task<bool> userLoginWithEmailPass(Client& c, QString email, QString password);
// GET "user/" + token; a failed request counts as 408.
QCoro::Task<bool> userLoginWithToken(Client& c, QString token);
// Offline: true at once. Online: POST "user/logout", then the saved token is removed
// whatever the answer; fails "Failed to load User " + status outside 200/201.
QCoro::Task<bool> userlogout(Client& c);
// Signs another user out (POST "user/logout/" + id). This device's own saved token stays.
QCoro::Task<bool> kickUser(Client& c, std::int64_t id);
// The staff list (key "waiters"); an empty list on any failure.
QCoro::Task<std::vector<User>> fetchUsers(Client& c);

// Saved-user helpers.
void saveUserToPref(Client& c, const User& user, const std::optional<QString>& lastEmail = {},
                    const std::optional<QString>& lastPass = {});
std::optional<User> getLastUserFromPref(Client& c);
void removeTokenFromPref(Client& c);

}  // namespace pos
