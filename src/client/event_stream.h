#pragma once

// The shop's change notices, pushed by the server (server-sent events), so a change made on
// one device shows on the others within a moment instead of at the next poll.
//
// A notice names a topic ("tables:<area id>", "kitchen", "notis:<type>", "catalog") and
// carries no data: the screens fetch what changed through the very requests their polls make.
// The stream reconnects by itself after a drop (after 1 s, then longer, at most 30 s) and
// sends back the last event id it saw, so the server sends what was missed; when the server
// cannot (another server, a restart), it says "reset" and everything is fetched again. While
// the stream is not `live` the screens keep polling at their usual periods; while it is, they
// read the server only when told, and every few minutes as a safety net (kSafetyReadMs), and
// the connectivity tick takes the live stream as its probe.

#include <chrono>

#include "core/config.h"

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>

class QNetworkReply;

namespace pos {


class EventStream : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool live READ live NOTIFY liveChanged)

public:
    explicit EventStream(QNetworkAccessManager& nam, QObject* parent = nullptr);
    ~EventStream() override;

    // Follows `topics` at `eventsUrl` (the shop's ".../<shop id>/events") with the session's
    // token; following something else first ends what was followed before.
    void follow(const QUrl& eventsUrl, const QByteArray& token, const QStringList& topics);
    // Ends the stream (sign-out, another shop); nothing more is told.
    void stop();

    // Connected, and heard from within two of the server's keep-alive periods (the server
    // writes a comment line every 2.5 s): the server answers, no probe needed.
    bool live() const { return live_; }
    QStringList topics() const { return topics_; }
    QString lastEventId() const { return lastId_; }

    // Reconnection waits and the silence after which a stream counts as dead (tests shorten
    // them; a real server sends a keep-alive every 20 s).
    void setRetryDelays(std::chrono::milliseconds first, std::chrono::milliseconds most);
    void setSilenceLimit(std::chrono::milliseconds limit);

signals:
    // `topic` changed on the server: fetch it now.
    void changed(const QString& topic);
    // Notices may have been missed: fetch everything that is shown.
    void resetAll();
    void liveChanged(bool live);

private:
    void connectNow();
    void onReadyRead();
    void onFinished();
    void dispatch(const QByteArray& block);
    void setLive(bool v);
    void retryLater();

    QNetworkAccessManager& nam_;
    QUrl url_;
    QByteArray token_;
    QStringList topics_;
    QString lastId_;
    QPointer<QNetworkReply> reply_;
    QByteArray pending_;
    QTimer retry_;
    QTimer silence_;
    std::chrono::milliseconds firstDelay_{1000}, mostDelay_{30000}, delay_{1000};
    bool live_ = false;
    bool following_ = false;
};

}  // namespace pos
