/*
 * Builds network access managers whose downloads go to a disk cache in dir_, limited to maxBytes_;
 * clear() deletes that directory with everything in it.
 */
#include "app/backend/picture_cache.h"

#include <QDir>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>

namespace pos {

PictureCache::PictureCache(QString dir, qint64 maxBytes) : dir_(std::move(dir)), maxBytes_(maxBytes) {}

QNetworkAccessManager* PictureCache::create(QObject* parent) {
    auto* nam = new QNetworkAccessManager(parent);
    // Parented to the manager, so the two are freed together.
    auto* cache = new QNetworkDiskCache(nam);
    cache->setCacheDirectory(dir_);
    cache->setMaximumCacheSize(maxBytes_);
    nam->setCache(cache);
    return nam;
}

void PictureCache::clear() {
    QDir(dir_).removeRecursively();
}

}  // namespace pos
