#include "client/local_store.h"

#include <algorithm>

#include <QDir>

#include "client/log.h"

namespace pos {

namespace {
const char* const kQueue = "orderQueue";

std::vector<std::string> toStd(const QStringList& l) {
    std::vector<std::string> out;
    out.reserve(l.size());
    for (const auto& s : l) out.push_back(s.toStdString());
    return out;
}
}  // namespace

LocalStore::LocalStore(const QString& dataDir, SecretBackend secrets, QObject* parent)
    : QObject(parent),
      dataDir_(dataDir),
      prefs_(dataDir, secrets),
      docs_(QDir(dataDir).filePath("documents").toStdString()) {
    docs_.onKeysChanged = [this](const std::vector<std::string>& keys) {
        QStringList l;
        for (const auto& k : keys) l << QString::fromStdString(k);
        prefs_.saveToPrefList(l);
    };
    loadCollectionKeys();
}

const QStringList& LocalStore::keptKeys() {
    static const QStringList keys = {"apiToken",  "shop",     "cashShift", "serialNumber",
                                     "printer",   "remember", "email",     "pass",
                                     "lastEmail", "lastPass", "lastShop",  "printPayReceipt"};
    return keys;
}

void LocalStore::loadCollectionKeys() {
    docs_.setCollectionKeys(toStd(prefs_.loadFromPrefList()));
}

QStringList LocalStore::collectionKeys() const {
    QStringList l;
    for (const auto& k : docs_.collectionKeys()) l << QString::fromStdString(k);
    return l;
}

QString LocalStore::addOrderQueue(const Order& order) {
    Json j = order.toJson();
    docs_.saveDocument(kQueue, j, order.id);
    qCInfo(lcQueue) << "queued order" << order.id;
    emit queueChanged(queueSize());
    return QString::fromStdString(j.dump());
}

std::optional<Order> LocalStore::peekOrderQueue() const {
    for (const auto& id : docs_.listIds(kQueue)) {
        Json j = docs_.loadDocument(kQueue, id);
        if (j.empty()) continue;
        return Order::fromJson(j);
    }
    return std::nullopt;
}

std::optional<Order> LocalStore::popOrderQueue() {
    auto o = peekOrderQueue();
    if (o) removeFromQueue(o->id);
    return o;
}

void LocalStore::removeFromQueue(std::int64_t orderId) {
    docs_.deleteDocument(kQueue, orderId);
    emit queueChanged(queueSize());
}

int LocalStore::queueSize() const {
    return static_cast<int>(docs_.countDocuments(kQueue));
}

Json LocalStore::queuedDocument(std::int64_t orderId) const {
    if (!docs_.hasDocument(kQueue, orderId)) return nullptr;
    return docs_.loadDocument(kQueue, orderId);
}

void LocalStore::setQueuedOrderAside(std::int64_t orderId) {
    if (!docs_.hasDocument(kQueue, orderId)) return;
    const Json doc = docs_.loadDocument(kQueue, orderId);
    // A refused copy of the same id is replaced by the newer one.
    docs_.saveDocument(refusedCollection(), doc, orderId);
    removeFromQueue(orderId);
    emit refusedChanged(refusedCount());
}

int LocalStore::refusedCount() const {
    return static_cast<int>(docs_.countDocuments(refusedCollection()));
}

void LocalStore::wipeShopData() {
    docs_.deleteCollections({kQueue});
    prefs_.removeAllExcept(keptKeys());
    // The kept "collectionKeys" entry was just removed with the other preferences.
    docs_.onKeysChanged(docs_.collectionKeys());
    prefs_.sync();
    emit queueChanged(queueSize());
}

void LocalStore::deleteCollection(const QString& name) {
    docs_.deleteCollection(name.toStdString());
    if (name == QLatin1String(kQueue)) {
        emit queueChanged(queueSize());
        emit refusedChanged(refusedCount());  // the refused orders are kept below the queue
    }
}

std::int64_t LocalStore::nextLocalOrderId() const {
    return std::min(docs_.getLastIdFromJson("tableOrders") - 1, docs_.getLastIdFromJson("unSaveOrders") - 1);
}

}  // namespace pos
