#include "client/local_store.h"

#include <sodium.h>

#include <algorithm>

#include <QDir>
#include <QFile>

#include "client/log.h"

namespace pos {

namespace {
const char* const kQueue = "orderQueue";
const char* const kVersion = "queueVersion";
const char* const kIdsFile = "order_ids.json";
// Set in the id file once its lowest id is below every local id stored in the documents (they
// were all looked at once); from then on every local id is handed out here, and the next one
// needs no listing of the stored orders.
const char* const kStoredIdsSeen = "storedIdsSeen";
// Pairs of (local id, server id) kept: far more than the orders a device holds at once.
const std::size_t kKeptServerIds = 1000;

std::vector<std::string> toStd(const QStringList& l) {
    std::vector<std::string> out;
    out.reserve(l.size());
    for (const auto& s : l) out.push_back(s.toStdString());
    return out;
}

std::int64_t versionOf(const Json& doc) {
    return jr::integer(doc, kVersion, 0);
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
    loadIds();
    if (const auto n = docs_.removeStaleTemporaries())
        qCInfo(lcStore) << n << "temporary files of cut writes removed";
}

const QStringList& LocalStore::keptKeys() {
    static const QStringList keys = {
        "apiToken", "shop",      "cashShift", "serialNumber", "printer",         "remember",      "email",
        "pass",     "lastEmail", "lastPass",  "lastShop",     "printPayReceipt", "revenue_pos_id"};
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

// ---- Order ids

void LocalStore::loadIds() {
    QFile f(QDir(dataDir_).filePath(kIdsFile));
    bool fresh = true;
    if (f.open(QIODevice::ReadOnly)) {
        const QByteArray text = f.readAll();
        Json j = Json::parse(text.toStdString(), nullptr, false);
        if (j.is_object()) {
            fresh = false;
            lowestIssued_ = std::min<std::int64_t>(0, jr::integer(j, "lowestLocalId", 0));
            storedIdsSeen_ = jr::boolean(j, kStoredIdsSeen, false);
            nonce_ = QByteArray::fromStdString(jr::text(j, "device"));
            if (const Json* pairs = jr::field(j, "serverIds"); pairs && pairs->is_array())
                for (const auto& p : *pairs)
                    if (p.is_array() && p.size() == 2 && p[0].is_number_integer() && p[1].is_number_integer())
                        serverIds_.emplace_back(p[0].get<std::int64_t>(), p[1].get<std::int64_t>());
        } else {
            qCWarning(lcStore) << "order id file not readable; ids go on below every stored order";
        }
    }
    if (nonce_.isEmpty()) {
        if (sodium_init() < 0) qCWarning(lcStore) << "random source not ready";
        unsigned char bytes[16];
        randombytes_buf(bytes, sizeof bytes);
        nonce_ = QByteArray(reinterpret_cast<const char*>(bytes), sizeof bytes).toHex();
        if (fresh) saveIds();
    }
}

void LocalStore::saveIds() const {
    Json pairs = Json::array();
    for (const auto& [local, server] : serverIds_) pairs.push_back(Json::array({local, server}));
    Json j = {{"lowestLocalId", lowestIssued_}, {"device", nonce_.toStdString()}, {"serverIds", pairs}};
    if (storedIdsSeen_) j[kStoredIdsSeen] = true;
    DocumentStore::writeFileAtomically(QDir(dataDir_).filePath(kIdsFile).toStdString(), j.dump());
}

std::int64_t LocalStore::lowestKnownId() const {
    std::int64_t lowest = lowestIssued_;
    for (const auto& [local, server] : serverIds_) lowest = std::min(lowest, local);
    if (storedIdsSeen_) return lowest;
    lowest =
        std::min({lowest, docs_.getLastIdFromJson("tableOrders"), docs_.getLastIdFromJson("unSaveOrders")});
    auto consider = [&](const std::string& id) {
        std::int64_t v = 0;
        if (jr::parseInteger(id, v)) lowest = std::min(lowest, v);
    };
    // A local order's queue key is its local id; refused copies are kept under ids of their own.
    for (const auto& id : docs_.listIds(kQueue)) consider(id);
    for (const auto& [path, doc] : docs_.loadAllFromCollection(refusedCollection()))
        lowest = std::min(lowest, jr::integer(doc, "id", 0));
    return lowest;
}

std::int64_t LocalStore::nextLocalOrderId() {
    const std::int64_t next = lowestKnownId() - 1;
    lowestIssued_ = next;
    storedIdsSeen_ = true;
    try {
        saveIds();
    } catch (const std::exception& e) {
        qCWarning(lcStore) << "order id not kept on disk:" << e.what();
    }
    return next;
}

std::int64_t LocalStore::resolveOrderId(std::int64_t id) const {
    if (id >= 0) return id;
    for (const auto& [local, server] : serverIds_)
        if (local == id) return server;
    return id;
}

std::int64_t LocalStore::queueKeyFor(std::int64_t id) const {
    if (id < 0) return id;
    for (const auto& [local, server] : serverIds_)
        if (server == id) return local;
    return id;
}

void LocalStore::recordServerId(std::int64_t localId, std::int64_t serverId) {
    if (localId >= 0 || serverId <= 0 || resolveOrderId(localId) == serverId) return;
    std::erase_if(serverIds_, [&](const auto& p) { return p.first == localId; });
    serverIds_.emplace_back(localId, serverId);
    if (serverIds_.size() > kKeptServerIds)
        serverIds_.erase(serverIds_.begin(), serverIds_.begin() + static_cast<std::ptrdiff_t>(
                                                                      serverIds_.size() - kKeptServerIds));
    saveIds();
}

// ---- Order queue

std::int64_t LocalStore::nextVersion() {
    if (lastVersion_ < 0) {
        lastVersion_ = 0;
        for (const auto& [path, doc] : docs_.loadAllFromCollection(kQueue))
            lastVersion_ = std::max(lastVersion_, versionOf(doc));
        for (const auto& [path, doc] : docs_.loadAllFromCollection(kitchenCollection()))
            lastVersion_ = std::max(lastVersion_, versionOf(doc));
    }
    return ++lastVersion_;
}

QueueEntry LocalStore::enqueue(const Order& order) {
    QueueEntry e;
    e.key = queueKeyFor(order.id);
    // A waiting entry under the other id of the same order is taken over.
    if (!docs_.hasDocument(kQueue, e.key)) {
        const std::int64_t other = resolveOrderId(order.id);
        if (other != e.key && docs_.hasDocument(kQueue, other)) e.key = other;
    }
    e.version = nextVersion();
    e.order = order;
    e.order.id = resolveOrderId(order.id);
    e.doc = e.order.toJson();
    e.doc[kVersion] = e.version;
    docs_.saveDocument(kQueue, e.doc, e.key);
    qCInfo(lcQueue) << "queued order" << order.id << "version" << e.version;
    emit queueChanged(queueSize());
    return e;
}

QString LocalStore::addOrderQueue(const Order& order) {
    enqueue(order);
    return QString::fromStdString(order.toJson().dump());
}

std::optional<QueueEntry> LocalStore::readEntry(const std::string& id) const {
    Json doc = docs_.loadDocument(kQueue, id);
    if (doc.empty()) return std::nullopt;
    QueueEntry e;
    if (!jr::parseInteger(id, e.key)) return std::nullopt;
    e.version = versionOf(doc);
    try {
        e.order = Order::fromJson(doc);
    } catch (const std::exception& ex) {
        qCWarning(lcQueue) << "queued order" << QString::fromStdString(id) << "not readable:" << ex.what();
        return std::nullopt;
    }
    e.doc = std::move(doc);
    return e;
}

std::optional<QueueEntry> LocalStore::nextQueueEntry() const {
    for (const auto& id : docs_.listIds(kQueue)) {
        std::int64_t key = 0;
        if (!jr::parseInteger(id, key) || uploading(key)) continue;
        if (auto e = readEntry(id)) return e;
    }
    return std::nullopt;
}

std::optional<QueueEntry> LocalStore::queueEntryOf(std::int64_t orderId) const {
    for (std::int64_t key : {queueKeyFor(orderId), resolveOrderId(orderId), orderId})
        if (docs_.hasDocument(kQueue, key)) return readEntry(std::to_string(key));
    return std::nullopt;
}

bool LocalStore::removeFromQueueIf(std::int64_t key, std::int64_t version) {
    if (!docs_.hasDocument(kQueue, key)) return false;
    if (versionOf(docs_.loadDocument(kQueue, key)) != version) return false;
    docs_.deleteDocument(kQueue, key);
    emit queueChanged(queueSize());
    return true;
}

std::optional<Order> LocalStore::peekOrderQueue() const {
    for (const auto& id : docs_.listIds(kQueue))
        if (auto e = readEntry(id)) return e->order;
    return std::nullopt;
}

std::optional<Order> LocalStore::popOrderQueue() {
    for (const auto& id : docs_.listIds(kQueue))
        if (auto e = readEntry(id)) {
            removeFromQueue(e->key);
            return e->order;
        }
    return std::nullopt;
}

void LocalStore::removeFromQueue(std::int64_t key) {
    docs_.deleteDocument(kQueue, key);
    emit queueChanged(queueSize());
}

int LocalStore::queueSize() const {
    return static_cast<int>(docs_.countDocuments(kQueue));
}

Json LocalStore::queuedDocument(std::int64_t orderId) const {
    auto e = queueEntryOf(orderId);
    return e ? e->doc : Json(nullptr);
}

bool LocalStore::beginUpload(std::int64_t key) {
    return uploading_.insert(key).second;
}

void LocalStore::endUpload(std::int64_t key) {
    uploading_.erase(key);
}

void LocalStore::keepRefused(const Json& doc) {
    // Refused copies never share a document, whatever their order ids.
    std::int64_t next = 1;
    for (const auto& id : docs_.listIds(refusedCollection())) {
        std::int64_t v = 0;
        if (jr::parseInteger(id, v)) next = std::max(next, v + 1);
    }
    docs_.saveDocument(refusedCollection(), doc, next);
    emit refusedChanged(refusedCount());
}

void LocalStore::setQueuedOrderAside(std::int64_t orderId) {
    auto e = queueEntryOf(orderId);
    if (!e) return;
    keepRefused(e->doc);
    removeFromQueueIf(e->key, e->version);
}

int LocalStore::refusedCount() const {
    return static_cast<int>(docs_.countDocuments(refusedCollection()));
}

// ---- Kitchen pushes

void LocalStore::queueKitchenPush(const Order& order, bool isNewOrder) {
    const Json waiting = docs_.loadDocument(kitchenCollection(), order.id);
    // A push that never reached the kitchen still has to create its entry there.
    const bool isNew = isNewOrder || (!waiting.empty() && jr::boolean(waiting, "isNew", false));
    Json doc = {{"id", order.id}, {"isNew", isNew}, {"order", order.toJson()}, {kVersion, nextVersion()}};
    docs_.saveDocument(kitchenCollection(), doc, order.id);
}

std::optional<KitchenPush> LocalStore::readKitchenPush(const Json& doc) const {
    KitchenPush p;
    p.orderId = jr::integer(doc, "id", 0);
    if (p.orderId <= 0) return std::nullopt;
    p.version = versionOf(doc);
    p.isNewOrder = jr::boolean(doc, "isNew", false);
    try {
        p.order = Order::fromJson(jr::required(doc, "order"));
    } catch (const std::exception& e) {
        qCWarning(lcQueue) << "kitchen push of order" << p.orderId << "not readable:" << e.what();
        return std::nullopt;
    }
    return p;
}

std::optional<KitchenPush> LocalStore::nextKitchenPush() const {
    for (const auto& [path, doc] : docs_.loadAllFromCollection(kitchenCollection())) {
        if (kitchenPushing_.count(jr::integer(doc, "id", 0))) continue;
        if (auto p = readKitchenPush(doc)) return p;
    }
    return std::nullopt;
}

std::optional<KitchenPush> LocalStore::kitchenPushOf(std::int64_t orderId) const {
    if (!docs_.hasDocument(kitchenCollection(), orderId)) return std::nullopt;
    return readKitchenPush(docs_.loadDocument(kitchenCollection(), orderId));
}

bool LocalStore::removeKitchenPushIf(std::int64_t orderId, std::int64_t version) {
    if (!docs_.hasDocument(kitchenCollection(), orderId)) return false;
    if (versionOf(docs_.loadDocument(kitchenCollection(), orderId)) != version) return false;
    docs_.deleteDocument(kitchenCollection(), orderId);
    return true;
}

int LocalStore::kitchenPushCount() const {
    return static_cast<int>(docs_.countDocuments(kitchenCollection()));
}

bool LocalStore::beginKitchenPush(std::int64_t orderId) {
    return kitchenPushing_.insert(orderId).second;
}

void LocalStore::endKitchenPush(std::int64_t orderId) {
    kitchenPushing_.erase(orderId);
}

// ---- Clearing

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

}  // namespace pos
