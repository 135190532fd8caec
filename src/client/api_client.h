#pragma once

// The transport and the fetch policy of every server read.
//
// Every read goes through fetchApi, which decides per call whether the answer comes from the
// network or from the local store and never fails for lack of a connection: it answers with
// a status code of its own instead (900 served from the store, 408 no answer or nothing
// stored, 404 a failed e-mail login).

#include <chrono>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <qcoro/qcorotask.h>
#include <QByteArray>
#include <QList>
#include <QNetworkAccessManager>
#include <QString>
#include <QUrl>

#include "core/json_read.h"
#include "core/user.h"

namespace pos {

class Session;
class LocalStore;

using Headers = std::vector<std::pair<QByteArray, QByteArray>>;

// An answer: a status code, the body and the headers.
struct Answer {
    // Not an aggregate on purpose (see FetchOptions).
    Answer(int s = 0, QByteArray b = {}, Headers h = {})
        : status(s), body(std::move(b)), headers(std::move(h)) {}

    int status = 0;
    QByteArray body;
    Headers headers;

    bool accepted() const { return status == 200 || status == 201 || status == 900; }
    bool fromServer() const { return status == 200 || status == 201; }
    std::string text() const { return body.toStdString(); }
    // The body as JSON; fails with pos::Error when it does not parse.
    Json json() const {
        return jr::parse(std::string_view(body.constData(), static_cast<std::size_t>(body.size())));
    }
};

// Invented status codes.
inline constexpr int kFromStore = 900;
inline constexpr int kNoAnswer = 408;
inline constexpr int kLoginFailed = 404;

// Built with its setters: FetchOptions("tables").prefer().at("4"). Not an aggregate on purpose:
// GCC 12 miscompiles braced aggregate temporaries inside co_await expressions.
struct FetchOptions {
    FetchOptions() {}
    explicit FetchOptions(std::string k) : key(std::move(k)) {}
    FetchOptions& force(bool v = true) {
        forceCache = v;
        return *this;
    }
    FetchOptions& fetch(bool v = true) {
        forceFetch = v;
        return *this;
    }
    FetchOptions& prefer(bool v = true) {
        preferCache = v;
        return *this;
    }
    FetchOptions& at(std::string q) {
        query = std::move(q);
        return *this;
    }

    bool forceCache = false;
    bool forceFetch = false;
    bool preferCache = false;
    std::string key;
    std::optional<std::string> query;
};

// "authorization": "Bearer " + token.
Headers apiGetHeader(const User& user);
// The JSON content type and the bearer token.
Headers apiPostHeader(const User& user);

class ApiClient {
public:
    ApiClient(Session& session, LocalStore& store);

    QNetworkAccessManager& nam() { return nam_; }

    // The read of `path` (appended to the server base URL) under the fetch policy. Fails
    // only on the forceFetch path when the request gets no answer.
    QCoro::Task<Answer> fetchApi(QString path, const FetchOptions& options);
    // The answer the local store holds for a cache address: 900 with the stored text, or 408
    // with "[]" when nothing useful is stored.
    Answer fetchFromCache(const std::string& key, const std::optional<std::string>& query);
    // Writes an accepted answer back to its cache address (the body under the key, or the
    // array's elements as documents of key + "/" + query). Answers from the store are not
    // written back. Returns false when an array answer could not be stored.
    bool writeBack(const Answer& answer, const std::string& key,
                   const std::optional<std::string>& query = {});

    // One request. No value when it got no answer: failure, time-out, or a time-out of 0
    // seconds (offline), which fails at once. timeoutSeconds < 0 means no time-out. The
    // time-out is a deadline for the whole request: a server that keeps sending a byte now and
    // then does not hold the call past it.
    QCoro::Task<std::optional<Answer>> request(QByteArray method, QUrl url, QByteArray body, Headers headers,
                                               int timeoutSeconds);
    // The server base URL + path.
    QUrl url(const QString& path) const;
    // Replaces the deadline of every request that has one (tests of failure shapes, which
    // cannot wait whole seconds); zero restores the time-outs given.
    void setDeadlineOverride(std::chrono::milliseconds d) { deadlineOverride_ = d; }

private:
    // A catalogue list an upgraded device still keeps as one file per element is moved into
    // its list file on the worker (seconds for a 20,000-item menu), so the UI thread only reads
    // the list afterwards. A failed move is logged; the read then moves it itself.
    QCoro::Task<> moveOlderList(const std::string& key, const std::optional<std::string>& query);

    std::chrono::milliseconds deadlineOverride_{0};
    Session& session_;
    LocalStore& store_;
    QNetworkAccessManager nam_;
    // Ends with this object: work resumed after the worker thread checks it first.
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

// A path fit for the developer log: the token of the token login is masked.
QString loggablePath(const QUrl& url);

}  // namespace pos
