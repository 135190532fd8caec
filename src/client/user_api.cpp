#include "client/user_api.h"

#include "client/client.h"
#include "client/log.h"

namespace pos {

void saveUserToPref(Client& c, const User& user, const std::optional<QString>& lastEmail,
                    const std::optional<QString>& lastPass) {
    c.prefs().saveToPref("apiToken", QString::fromStdString(user.apiToken));
    // An omitted e-mail or password leaves the remembered one as it is; userLoginWithToken relies
    // on this, as it knows neither.
    if (lastEmail) c.prefs().saveToPref("lastEmail", *lastEmail);
    if (lastPass) c.prefs().saveLastPass(*lastPass);
    c.prefs().saveToPref("lastUser", QString::fromStdString(user.toJson().dump()));
}

namespace {

// Device keys the server answered at sign-ins, one per account, kept as a secret ("deviceKey":
// a JSON object from the account to its key). Sent back at the next sign-in of that account,
// the key tells the server this is a device that signed in before, which other addresses'
// failed guesses do not hold back.
const char* const kDeviceKeys = "deviceKey";
constexpr std::size_t kMaxDeviceKeys = 16;

std::string accountOf(const QString& email) {
    return email.trimmed().normalized(QString::NormalizationForm_KC).toCaseFolded().toStdString();
}

Json deviceKeys(Client& c) {
    try {
        Json j = jr::parse(c.prefs().loadText(kDeviceKeys).toStdString());
        if (j.is_object()) return j;
    } catch (const Error&) {
    }
    return Json::object();
}

QByteArray deviceKeyFor(Client& c, const QString& email) {
    const Json keys = deviceKeys(c);
    const Json* k = jr::field(keys, accountOf(email));
    return k && k->is_string() ? QByteArray::fromStdString(k->get<std::string>()) : QByteArray();
}

void keepDeviceKey(Client& c, const QString& email, const Headers& answer) {
    for (const auto& [name, value] : answer) {
        if (name.compare("Device-Key", Qt::CaseInsensitive) != 0 || value.isEmpty()) continue;
        Json keys = deviceKeys(c);
        const std::string account = accountOf(email);
        keys.erase(account);  // the newest goes last, the oldest is forgotten first
        keys[account] = value.toStdString();
        while (keys.size() > kMaxDeviceKeys) keys.erase(keys.begin());
        c.prefs().saveToPref(kDeviceKeys, QString::fromStdString(keys.dump()));
        return;
    }
}

}  // namespace

// Nothing saved, text that is not an object and a user that cannot be read all give the same empty
// result, so callers need only one check.
std::optional<User> getLastUserFromPref(Client& c) {
    const QString text = c.prefs().loadText("lastUser");
    if (text.isEmpty()) return std::nullopt;
    try {
        Json j = jr::parse(text.toStdString());
        if (!j.is_object()) return std::nullopt;
        return User::fromJson(j);
    } catch (const Error&) {
        return std::nullopt;
    }
}

void removeTokenFromPref(Client& c) {
    c.prefs().remove("apiToken");
}

QCoro::Task<bool> userLoginWithEmailPass(Client& c, QString email, QString password) {
    Session& s = c.session();
    if (s.online()) {
        Json body = {{"email", email.toStdString()}, {"password", password.toStdString()}};
        Headers headers{{"content-type", "application/json; charset=UTF-8"}};
        if (const QByteArray key = deviceKeyFor(c, email); !key.isEmpty())
            headers.emplace_back("Device-Key", key);
        // The session is this device's: the server binds it to the serial.
        if (const QString serial = s.deviceSerialNumber(); !serial.isEmpty())
            headers.emplace_back("Device-Serial", serial.toUtf8());
        auto a =
            co_await c.api().request("POST", c.api().url("user/login"),
                                     QByteArray::fromStdString(body.dump()), headers, s.apiTimeoutSeconds());
        if (a) {
            if (a->status != 200) co_return false;
            User u = User::fromJson(a->json());
            keepDeviceKey(c, email, a->headers);
            s.setTokenRejected(false);
            s.setCurrentUser(u);
            saveUserToPref(c, u, email, password);
            co_return true;
        }
        // No answer is not a refusal: staff must still get in during an outage, and the loads
        // after the sign-in should come from the store at once instead of each timing out.
        qCWarning(lcSession) << "sign-in: the server did not answer; trying the offline sign-in";
        s.setApiTimeoutSeconds(0);
    }
    auto last = getLastUserFromPref(c);
    if (!last || c.prefs().loadText("lastEmail") != email) throw ServerUnreachable();
    if (!c.prefs().verifyLastPass(password)) co_return false;
    last->apiToken.clear();
    s.setTokenRejected(false);
    s.setCurrentUser(*last);
    co_return true;
}

QCoro::Task<bool> userLoginWithToken(Client& c, QString token) {
    Session& s = c.session();
    auto a = co_await c.api().request("GET", c.api().url("user/" + token), {}, {}, s.apiTimeoutSeconds());
    // Turning a missing answer into a status lets the single check below cover both failures.
    Answer answer = a ? *a : Answer{kNoAnswer, "", {}};
    if (answer.status != 200) co_return false;
    s.setTokenRejected(false);
    if (answer.body.isEmpty()) co_return false;
    User u = User::fromJson(answer.json());
    s.setCurrentUser(u);
    saveUserToPref(c, u);
    co_return true;
}

QCoro::Task<bool> userlogout(Client& c) {
    Session& s = c.session();
    if (!s.online()) co_return true;
    const User u = s.currentUser().value_or(User{});
    Json body = {{"apiToken", u.apiToken}};
    auto a = co_await c.api().request("POST", c.api().url("user/logout"),
                                      QByteArray::fromStdString(body.dump()), apiPostHeader(u), -1);
    // Done before the status check, because the throw below would otherwise skip it. The session's
    // current user is not changed here.
    removeTokenFromPref(c);
    const int status = a ? a->status : kNoAnswer;
    if (status != 200 && status != 201) throw Error("Failed to load User " + std::to_string(status));
    co_return true;
}

// The id in the path names the user to sign out, while the body and headers carry the current
// user's own token.
QCoro::Task<bool> kickUser(Client& c, std::int64_t id) {
    const User u = c.session().currentUser().value_or(User{});
    Json body = {{"apiToken", u.apiToken}};
    auto a = co_await c.api().request("POST", c.api().url("user/logout/" + QString::number(id)),
                                      QByteArray::fromStdString(body.dump()), apiPostHeader(u), -1);
    const int status = a ? a->status : kNoAnswer;
    qCDebug(lcApi) << "kickUser answered" << status;
    if (status != 200 && status != 201) throw Error("Failed to load User " + std::to_string(status));
    co_return true;
}

QCoro::Task<std::vector<User>> fetchUsers(Client& c) {
    try {
        Answer a = co_await c.api().fetchApi(QString::number(c.session().shopId()) + "/user/role/staff",
                                             FetchOptions("waiters"));
        if (!a.accepted()) co_return std::vector<User>{};
        // Read from the untouched answer, so the returned users keep the codes that are blanked in
        // the copy below.
        auto users = usersFromJson(a.json());
        // The staff's one-time login codes stay out of the preferences file: they are for the
        // QR screen now, and of no use later (each expires within minutes).
        Json kept = a.json();
        for (auto& u : kept)
            if (u.is_object() && u.contains("apiToken")) u["apiToken"] = "";
        c.prefs().saveToPref("waiters", QString::fromStdString(kept.dump()));
        co_return users;
    } catch (const std::exception& e) {
        qCInfo(lcApi) << "staff list not loaded:" << e.what();
        co_return std::vector<User>{};
    }
}

}  // namespace pos
