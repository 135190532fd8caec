#pragma once

// Menu pictures: Qt Quick loads and decodes network pictures off the UI thread and keeps the
// decoded ones in its own bounded memory cache; this adds a disk cache of the downloads
// (bounded in size, cleared on request) for every network access manager the QML engine makes.

#include <QQmlNetworkAccessManagerFactory>
#include <QString>

namespace pos {

class PictureCache : public QQmlNetworkAccessManagerFactory {
public:
    // `dir` holds the downloads, at most `maxBytes` of them (least recently used go first).
    explicit PictureCache(QString dir, qint64 maxBytes = 64LL * 1024 * 1024);

    QNetworkAccessManager* create(QObject* parent) override;
    // Removes every stored download.
    void clear();
    // Nothing is held here in memory; kept for the screens that let pictures go on leaving.
    void clearMemory() {}
    const QString& dir() const { return dir_; }

private:
    QString dir_;
    qint64 maxBytes_;
};

}  // namespace pos
