#include "client/event_stream.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrlQuery>

#include "core/json_read.h"

namespace pos {

namespace {

// Two of the server's keep-alive periods (2.5 s) and a margin: one late comment line is no
// drop, and a silent network counts as down about as soon as the connection tick would see it.
constexpr std::chrono::milliseconds kSilenceLimit{6000};
// A server that sends one endless line is not buffered without a bound.
constexpr qsizetype kMaxPending = 64 * 1024;

}  // namespace

EventStream::EventStream(QNetworkAccessManager& nam, QObject* parent) : QObject(parent), nam_(nam) {
    retry_.setSingleShot(true);
    connect(&retry_, &QTimer::timeout, this, &EventStream::connectNow);
    silence_.setSingleShot(true);
    silence_.setInterval(kSilenceLimit);
    connect(&silence_, &QTimer::timeout, this, [this] {
        // Heard nothing for too long: a half-open connection (Wi-Fi gone). Start again.
        if (reply_) reply_->abort();
    });
}

EventStream::~EventStream() {
    following_ = false;
    if (reply_) {
        reply_->disconnect(this);
        reply_->abort();
        reply_->deleteLater();
    }
}

void EventStream::setRetryDelays(std::chrono::milliseconds first, std::chrono::milliseconds most) {
    firstDelay_ = delay_ = first;
    mostDelay_ = most;
}

void EventStream::setSilenceLimit(std::chrono::milliseconds limit) {
    silence_.setInterval(limit);
}

void EventStream::follow(const QUrl& eventsUrl, const QByteArray& token, const QStringList& topics) {
    if (following_ && eventsUrl == url_ && token == token_ && topics == topics_) return;
    const bool sameShop = eventsUrl == url_;
    stop();
    url_ = eventsUrl;
    token_ = token;
    topics_ = topics;
    // Another shop's or server's ids mean nothing here.
    if (!sameShop) lastId_.clear();
    following_ = true;
    delay_ = firstDelay_;
    connectNow();
}

void EventStream::stop() {
    following_ = false;
    retry_.stop();
    silence_.stop();
    if (reply_) {
        reply_->disconnect(this);
        reply_->abort();
        reply_->deleteLater();
        reply_ = nullptr;
    }
    pending_.clear();
    setLive(false);
}

void EventStream::connectNow() {
    if (!following_ || reply_) return;
    QUrl u = url_;
    QUrlQuery q(u);
    q.removeAllQueryItems(QStringLiteral("topics"));
    q.addQueryItem(QStringLiteral("topics"), topics_.join(QLatin1Char(',')));
    u.setQuery(q);
    QNetworkRequest req(u);
    req.setRawHeader("Accept", "text/event-stream");
    req.setRawHeader("Cache-Control", "no-store");
    req.setRawHeader("Authorization", "Bearer " + token_);
    if (!lastId_.isEmpty()) req.setRawHeader("Last-Event-ID", lastId_.toUtf8());
    req.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    // No time-out of the whole request: the stream lasts; silence_ watches it instead.
    req.setTransferTimeout(0);
    pending_.clear();
    reply_ = nam_.get(req);
    connect(reply_, &QNetworkReply::readyRead, this, &EventStream::onReadyRead);
    connect(reply_, &QNetworkReply::finished, this, &EventStream::onFinished);
    silence_.start();
}

void EventStream::onReadyRead() {
    if (!reply_) return;
    const int status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status != 200) return;  // an error answer; finished() follows
    silence_.start();
    pending_ += reply_->readAll();
    for (;;) {
        // Events end with an empty line; servers may end lines with CR LF.
        pending_.replace("\r\n", "\n");
        const qsizetype end = pending_.indexOf("\n\n");
        if (end < 0) break;
        const QByteArray block = pending_.left(end);
        pending_.remove(0, end + 2);
        dispatch(block);
        if (!reply_) return;  // stopped by a receiver
    }
    if (pending_.size() > kMaxPending) reply_->abort();
}

void EventStream::dispatch(const QByteArray& block) {
    QByteArray type, data, id;
    bool hasId = false;
    for (const QByteArray& line : block.split('\n')) {
        if (line.isEmpty() || line.startsWith(':')) continue;  // a comment: the keep-alive
        const qsizetype colon = line.indexOf(':');
        const QByteArray field = colon < 0 ? line : line.left(colon);
        QByteArray value = colon < 0 ? QByteArray() : line.mid(colon + 1);
        if (value.startsWith(' ')) value.remove(0, 1);
        if (field == "event") type = value;
        if (field == "data") data += value;
        if (field == "id") {
            id = value;
            hasId = true;
        }
    }
    // Any line from the server, even a comment, shows the stream alive.
    setLive(true);
    delay_ = firstDelay_;
    if (hasId) lastId_ = QString::fromUtf8(id);
    if (type == "reset") {
        emit resetAll();
    } else if (type == "change") {
        try {
            const Json j = jr::parse(std::string_view(data.constData(), std::size_t(data.size())));
            if (const Json* t = jr::field(j, "topic"); t && t->is_string())
                emit changed(QString::fromStdString(t->get<std::string>()));
        } catch (const Error&) {
            // Not a notice this client reads; the next poll catches up anyway.
        }
    }
    // "hello": connected, nothing missed yet.
}

void EventStream::onFinished() {
    QNetworkReply* r = reply_;
    reply_ = nullptr;
    silence_.stop();
    int status = 0;
    if (r) {
        status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        r->deleteLater();
    }
    setLive(false);
    // A refused session or a server without streams: asking again changes nothing, the polls
    // go on. Anything else (a drop, a busy or restarted server) is tried again.
    if (status == 401 || status == 403 || status == 404 || status == 422) {
        following_ = false;
        return;
    }
    retryLater();
}

void EventStream::retryLater() {
    if (!following_) return;
    retry_.start(delay_);
    delay_ = std::min(mostDelay_, delay_ * 2);
}

void EventStream::setLive(bool v) {
    if (live_ == v) return;
    live_ = v;
    emit liveChanged(v);
}

}  // namespace pos
