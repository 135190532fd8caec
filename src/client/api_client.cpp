#include "client/api_client.h"

#include <qcoro/qcoronetworkreply.h>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include "client/local_store.h"
#include "client/log.h"
#include "client/session.h"
#include "client/worker.h"

namespace pos {

Headers apiGetHeader(const User& user) {
    return {{"authorization", "Bearer " + QByteArray::fromStdString(user.apiToken)}};
}

Headers apiPostHeader(const User& user) {
    return {{"content-type", "application/json; charset=UTF-8"},
            {"authorization", "Bearer " + QByteArray::fromStdString(user.apiToken)}};
}

QString loggablePath(const QUrl& url) {
    QString path = url.path();
    // GET "user/" + token carries the token in the path.
    const int i = path.lastIndexOf(QLatin1String("/user/"));
    if (i >= 0) {
        const QString rest = path.mid(i + 6);
        if (!rest.isEmpty() && !rest.startsWith(QLatin1String("login")) &&
            !rest.startsWith(QLatin1String("logout")) && !rest.startsWith(QLatin1String("role")))
            path = path.left(i + 6) + QStringLiteral("***");
    }
    return path;
}

ApiClient::ApiClient(Session& session, LocalStore& store) : session_(session), store_(store) {}

// The two strings are joined without a separator. Callers pass paths such as "appInfo" with no
// leading slash, so the host text has to end with one.
QUrl ApiClient::url(const QString& path) const {
    return QUrl(session_.apiHost() + path);
}

QCoro::Task<std::optional<Answer>> ApiClient::request(QByteArray method, QUrl url, QByteArray body,
                                                      Headers headers, int timeoutSeconds) {
    const QString logPath = loggablePath(url);
    if (timeoutSeconds == 0) {
        // Offline: a time-out of 0 seconds fails at once, without touching the network.
        qCDebug(lcApi) << method << logPath << "skipped: time-out 0";
        co_return std::nullopt;
    }
    QNetworkRequest req(url);
    for (const auto& [name, value] : headers) req.setRawHeader(name, value);
    QNetworkReply* reply = nullptr;
    // The body is sent only with methods other than GET; a body given with GET is ignored.
    if (method == "GET")
        reply = nam_.get(req);
    else
        reply = nam_.sendCustomRequest(req, method, body);
    // A deadline for the whole request, not an inactivity timer.
    QTimer deadline;
    bool expired = false;
    if (timeoutSeconds > 0) {
        deadline.setSingleShot(true);
        // The reply is the context object, so the connection ends with it. The flag is captured by
        // reference and lives in this coroutine's frame, which lasts until the wait below is over.
        QObject::connect(&deadline, &QTimer::timeout, reply, [reply, &expired] {
            expired = true;
            // A reply that already failed finishes on its own.
            if (reply->isRunning() && reply->error() == QNetworkReply::NoError) reply->abort();
        });
        deadline.start(deadlineOverride_.count() > 0 ? deadlineOverride_
                                                     : std::chrono::milliseconds(timeoutSeconds * 1000));
    }
    co_await reply;
    deadline.stop();
    reply->deleteLater();
    // An HTTP error such as 403 or 500 still carries a status and is returned as an Answer for the
    // caller to judge. No status at all means the exchange never got that far.
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Cut at the deadline: whatever arrived (the status line included) is not an answer.
    if (expired || !status.isValid()) {
        qCInfo(lcApi) << method << logPath << "no answer:" << reply->errorString();
        co_return std::nullopt;
    }
    Answer a;
    a.status = status.toInt();
    a.body = reply->readAll();
    for (const auto& [name, value] : reply->rawHeaderPairs()) a.headers.emplace_back(name, value);
    qCDebug(lcApi) << method << logPath << a.status;
    co_return a;
}

namespace {
// Lists the device reads and writes only whole (the catalogue and the floor), kept as one file
// each; the others are collections of documents that change one at a time.
bool keptWhole(const std::string& key) {
    return key == "categoryItems" || key == "tables";
}
}  // namespace

Answer ApiClient::fetchFromCache(const std::string& key, const std::optional<std::string>& query) {
    std::string text;
    if (!query) {
        text = store_.prefs().loadText(QString::fromStdString(key)).toStdString();
    } else {
        try {
            text = keptWhole(key) ? store_.docs().loadWholeList(key + "/" + *query)
                                  : store_.docs().getFromListJson(key + "/" + *query);
        } catch (const Error& e) {
            qCWarning(lcStore) << "cache read refused:" << e.what();
            text.clear();
        }
    }
    Answer a;
    if (session_.currentUser()) a.headers = apiPostHeader(*session_.currentUser());
    if (!text.empty()) {
        a.status = kFromStore;
        a.body = QByteArray::fromStdString(text);
    } else {
        a.status = kNoAnswer;
        a.body = "[]";
    }
    return a;
}

bool ApiClient::writeBack(const Answer& answer, const std::string& key,
                          const std::optional<std::string>& query) {
    if (!answer.fromServer() || key.empty()) return true;
    if (!query) {
        store_.prefs().saveToPref(QString::fromStdString(key), QString::fromUtf8(answer.body));
        return true;
    }
    try {
        if (keptWhole(key))
            store_.docs().saveWholeList(answer.text(), key + "/" + *query);
        else
            store_.docs().saveToListJson(answer.text(), key + "/" + *query);
        return true;
    } catch (const Error& e) {
        qCWarning(lcStore) << "answer not stored for" << QString::fromStdString(key) << ":" << e.what();
        return false;
    }
}

QCoro::Task<> ApiClient::moveOlderList(const std::string& key, const std::optional<std::string>& query) {
    if (!query || !keptWhole(key)) co_return;
    std::filesystem::path dir;
    try {
        const std::string collection = key + "/" + *query;
        if (!store_.docs().inOlderLayout(collection)) co_return;
        dir = store_.docs().folderOf(collection);
    } catch (const Error&) {
        co_return;  // an invalid name: the read refuses it
    }
    // A named function, not a temporary in the co_await (GCC 12 destroys such a temporary
    // while the coroutine waits).
    auto move = [dir] { return DocumentStore::moveToWholeList(dir).size(); };
    const std::weak_ptr<int> alive = life_;
    try {
        // The floor plan waits for its tables; the menu loads behind it.
        co_await onWorker(std::move(move), key == "tables" ? 1 : 0);
    } catch (const Error& e) {
        qCWarning(lcStore) << "older list not moved:" << e.what();
    }
    // The client may be gone when the worker is done: the read that waited must not go on.
    if (alive.expired()) throw Error("the client closed while its store was moved");
}

QCoro::Task<Answer> ApiClient::fetchApi(QString path, const FetchOptions& options) {
    // Held as separate values: GCC 12 miscompiles an aggregate with member initializers kept in
    // a coroutine frame (its string is freed from the wrong address when the frame goes).
    const bool forceFetch = options.forceFetch;
    const bool preferCache = options.preferCache;
    const std::string key = options.key;
    const std::optional<std::string> query = options.query;
    if (options.forceCache) {
        co_await moveOlderList(key, query);
        co_return fetchFromCache(key, query);
    }
    const QUrl target = url(path);
    if (forceFetch) {
        if (!session_.currentUser()) throw Error("Failed to load " + path.toStdString() + ": no user");
        auto a = co_await request("GET", target, {}, apiGetHeader(*session_.currentUser()),
                                  session_.apiTimeoutSeconds());
        if (!a) throw Error("Failed to load " + loggablePath(target).toStdString() + ": no answer");
        if (a->status == 403) session_.setTokenRejected(true);
        co_return *a;
    }
    if (preferCache || !session_.online()) {
        co_await moveOlderList(key, query);
        Answer cached = fetchFromCache(key, query);
        if (cached.status == kFromStore && !cached.body.isEmpty() && cached.body != "[]") co_return cached;
    }
    if (!session_.currentUser()) co_return Answer{kNoAnswer, "[]", {}};
    const User user = *session_.currentUser();
    auto a = co_await request("GET", target, {}, apiGetHeader(user), session_.apiTimeoutSeconds());
    if (!a) {
        if (user.level != kStaff && session_.online() && !preferCache) {
            co_await moveOlderList(key, query);
            co_return fetchFromCache(key, query);
        }
        co_return Answer{kNoAnswer, "[]", apiPostHeader(user)};
    }
    if (a->status == 403) session_.setTokenRejected(true);
    co_return *a;
}

}  // namespace pos
