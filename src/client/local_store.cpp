/*
 * Keeps on disk what the device must not lose while the server is away: orders waiting for upload,
 * kitchen pushes, refused copies, local order ids and the invoice series. Live and training data
 * are separate sets, and `m_` points at the one in use, which nearly all methods work on. An order
 * is queued with a version, picked for upload, marked as uploading, and removed afterwards if its
 * version is still the one sent. Orders made on the device have negative ids; once the server's id
 * is recorded, lookups work with either id.
 */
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
const char* const kSeriesFile = "invoice_series.json";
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

// A document without a version reads as 0, which nextVersion() does not hand out, as its first
// value is 1.
std::int64_t versionOf(const Json& doc) {
    return jr::integer(doc, kVersion, 0);
}
}  // namespace

LocalStore::ModeData::ModeData(const QString& folder)
    : root(folder), docs(QDir(folder).filePath("documents").toStdString()) {
    QDir().mkpath(folder);
}

LocalStore::LocalStore(const QString& dataDir, SecretBackend secrets, QObject* parent)
    : QObject(parent), dataDir_(dataDir), prefs_(dataDir, secrets) {
    // The live data stays where devices have always kept it; training has a folder of its own.
    live_ = std::make_unique<ModeData>(dataDir);
    // The live set has to be opened here: useMode() opens the training set on first use, but goes
    // back to live by moving the pointer alone.
    openMode(*live_, false);
}

// Runs once for each mode. `m_` and the preference scope are set first, since the loading steps
// below read through them; in another order they would fill one mode with the other's keys and
// ids.
void LocalStore::openMode(ModeData& mode, bool training) {
    m_ = &mode;
    prefs_.setTrainingScope(training);
    // A write that ends after a mode switch still lists its collection under its own mode.
    m_->docs.onKeysChanged = [this, training](const std::vector<std::string>& keys) {
        QStringList l;
        for (const auto& k : keys) l << QString::fromStdString(k);
        // The scope is borrowed for this one save and then put back, so a late live write does not
        // move a till in training back to the live preferences.
        const bool scope = prefs_.trainingScope();
        prefs_.setTrainingScope(training);
        prefs_.saveToPrefList(l);
        prefs_.setTrainingScope(scope);
    };
    loadCollectionKeys();
    loadIds();
    if (const auto n = m_->docs.removeStaleTemporaries())
        qCInfo(lcStore) << n << "temporary files of cut writes removed";
}

void LocalStore::useMode(bool training) {
    if (training == trainingData()) return;
    if (training) {
        // The training set is made at the first switch and then stays in memory, so its upload
        // marks and last version survive going to live and back.
        if (!training_) {
            training_ = std::make_unique<ModeData>(QDir(dataDir_).filePath(QStringLiteral("training")));
            openMode(*training_, true);
        }
        m_ = training_.get();
    } else {
        m_ = live_.get();
    }
    prefs_.setTrainingScope(training);
    qCInfo(lcStore) << "local data of the" << (training ? "training" : "live") << "mode in use";
    // The two modes have their own queues and refused copies, so the counts shown may be wrong
    // after the switch until these signals arrive.
    emit queueChanged(queueSize());
    emit refusedChanged(refusedCount());
}

// The preferences that survive wipeShopData(). A new preference that must outlast a wipe has to be
// added here, under the exact key it is stored with.
const QStringList& LocalStore::keptKeys() {
    static const QStringList keys = {"apiToken",       "shop",
                                     "cashShift",      "serialNumber",
                                     "printer",        "remember",
                                     "email",          "pass",
                                     "lastEmail",      "lastPass",
                                     "lastShop",       "printPayReceipt",
                                     "revenue_pos_id", "printOrderTicket",
                                     "deviceKey"};
    return keys;
}

// Reads the list of the preference scope in force, so the scope must be set before this is called.
void LocalStore::loadCollectionKeys() {
    m_->docs.setCollectionKeys(toStd(prefs_.loadFromPrefList()));
}

QStringList LocalStore::collectionKeys() const {
    QStringList l;
    for (const auto& k : m_->docs.collectionKeys()) l << QString::fromStdString(k);
    return l;
}

// ---- Order ids

void LocalStore::loadIds() {
    QFile f(QDir(m_->root).filePath(kIdsFile));
    // Stays true when the file does not open or does not hold a JSON object; in both cases a new
    // file is written below.
    bool fresh = true;
    if (f.open(QIODevice::ReadOnly)) {
        const QByteArray text = f.readAll();
        // With `false` as the last argument a syntax error gives a discarded value instead of an
        // exception, and is_object() is false for it.
        Json j = Json::parse(text.toStdString(), nullptr, false);
        if (j.is_object()) {
            fresh = false;
            // Local ids are negative. Capping at 0 keeps a stray positive value from making the
            // next local id one that looks like the server's.
            m_->lowestIssued = std::min<std::int64_t>(0, jr::integer(j, "lowestLocalId", 0));
            m_->storedIdsSeen = jr::boolean(j, kStoredIdsSeen, false);
            m_->nonce = QByteArray::fromStdString(jr::text(j, "device"));
            // A pair of the wrong shape, such as [-3, "x"], is skipped and the others are still
            // read.
            if (const Json* pairs = jr::field(j, "serverIds"); pairs && pairs->is_array())
                for (const auto& p : *pairs)
                    if (p.is_array() && p.size() == 2 && p[0].is_number_integer() && p[1].is_number_integer())
                        m_->serverIds.emplace_back(p[0].get<std::int64_t>(), p[1].get<std::int64_t>());
        } else {
            qCWarning(lcStore) << "order id file not readable; ids go on below every stored order";
        }
    }
    if (m_->nonce.isEmpty()) {
        // sodium_init() returns 1 when the library is already initialised, so only a negative
        // result is a failure.
        if (sodium_init() < 0) qCWarning(lcStore) << "random source not ready";
        // 16 random bytes become 32 hex characters, which are stored as "device".
        unsigned char bytes[16];
        randombytes_buf(bytes, sizeof bytes);
        m_->nonce = QByteArray(reinterpret_cast<const char*>(bytes), sizeof bytes).toHex();
        // Kept at the next id handed out when the disk refuses it now.
        try {
            // A readable file that only lacks "device" is not rewritten now; the new value reaches
            // the disk with the next saveIds().
            if (fresh) saveIds();
        } catch (const std::exception& e) {
            qCWarning(lcStore) << "order id file not written:" << e.what();
        }
    }
}

// Writes the whole file anew from memory, so a field added to loadIds() must be added here too or
// it is lost at the next save. A failed write throws, and the callers decide what that means.
void LocalStore::saveIds() const {
    Json pairs = Json::array();
    for (const auto& [local, server] : m_->serverIds) pairs.push_back(Json::array({local, server}));
    Json j = {{"lowestLocalId", m_->lowestIssued}, {"device", m_->nonce.toStdString()}, {"serverIds", pairs}};
    if (m_->storedIdsSeen) j[kStoredIdsSeen] = true;
    DocumentStore::writeFileAtomically(QDir(m_->root).filePath(kIdsFile).toStdString(), j.dump());
}

// The lowest local id in use anywhere. With -4 issued last, a queue key of -7 and a refused order
// -9, the result is -9 and the next order gets -10.
std::int64_t LocalStore::lowestKnownId() const {
    std::int64_t lowest = m_->lowestIssued;
    for (const auto& [local, server] : m_->serverIds) lowest = std::min(lowest, local);
    // Once the stored documents have been looked at, `lowestIssued` is below all of them, and the
    // listings that follow would cost time for nothing.
    if (m_->storedIdsSeen) return lowest;
    lowest = std::min(
        {lowest, m_->docs.getLastIdFromJson("tableOrders"), m_->docs.getLastIdFromJson("unSaveOrders")});
    // Keys that are not numbers are passed over, and positive ones cannot lower the result.
    auto consider = [&](const std::string& id) {
        std::int64_t v = 0;
        if (jr::parseInteger(id, v)) lowest = std::min(lowest, v);
    };
    // A local order's queue key is its local id; refused copies are kept under ids of their own.
    for (const auto& id : m_->docs.listIds(kQueue)) consider(id);
    for (const auto& [path, doc] : m_->docs.loadAllFromCollection(refusedCollection()))
        lowest = std::min(lowest, jr::integer(doc, "id", 0));
    return lowest;
}

std::int64_t LocalStore::nextLocalOrderId() {
    const std::int64_t next = lowestKnownId() - 1;
    // Memory is changed before the disk, so after a failed write the running program still goes
    // one lower at the next call instead of giving the same id twice. The flag may be set because
    // lowestKnownId() has just looked at all stored orders or was already told they were seen.
    m_->lowestIssued = next;
    m_->storedIdsSeen = true;
    try {
        saveIds();
    } catch (const std::exception& e) {
        qCWarning(lcStore) << "order id not kept on disk:" << e.what();
    }
    return next;
}

// A local id without a recorded pair comes back unchanged, so a negative result means the server's
// id is not known yet. With the pair (-5, 812), -5 gives 812.
std::int64_t LocalStore::resolveOrderId(std::int64_t id) const {
    if (id >= 0) return id;
    for (const auto& [local, server] : m_->serverIds)
        if (local == id) return server;
    return id;
}

// The reverse of resolveOrderId(): with the pair (-5, 812), 812 gives -5. An order queued before
// its upload thus keeps its key, and a later save replaces that entry instead of adding a second
// one.
std::int64_t LocalStore::queueKeyFor(std::int64_t id) const {
    if (id < 0) return id;
    for (const auto& [local, server] : m_->serverIds)
        if (server == id) return local;
    return id;
}

void LocalStore::recordServerId(std::int64_t localId, std::int64_t serverId) {
    // Only a negative local id with a positive server id makes a pair. Recording a known pair
    // again stops here and costs no disk write.
    if (localId >= 0 || serverId <= 0 || resolveOrderId(localId) == serverId) return;
    // Leaves one pair per local id; a changed server id goes to the end as the newest.
    std::erase_if(m_->serverIds, [&](const auto& p) { return p.first == localId; });
    m_->serverIds.emplace_back(localId, serverId);
    // The oldest pairs go first: with 1001 pairs, one is cut from the front.
    if (m_->serverIds.size() > kKeptServerIds)
        m_->serverIds.erase(
            m_->serverIds.begin(),
            m_->serverIds.begin() + static_cast<std::ptrdiff_t>(m_->serverIds.size() - kKeptServerIds));
    // A failed write is passed on to the caller, with the pair already in use in memory.
    saveIds();
}

// ---- Invoice numbers

std::int64_t LocalStore::lastInvoiceSeq() const {
    QFile f(QDir(m_->root).filePath(kSeriesFile));
    // A file that does not open counts as 0, so a new series starts at 1.
    if (!f.open(QIODevice::ReadOnly)) return 0;
    const Json j = Json::parse(f.readAll().toStdString(), nullptr, false);
    return j.is_object() ? std::max<std::int64_t>(0, jr::integer(j, "last", 0)) : 0;
}

// The series only moves up here: with 150 stored, 120 is ignored, while 200 makes the next number
// 201.
void LocalStore::raiseInvoiceSeq(std::int64_t last) {
    if (last <= lastInvoiceSeq()) return;
    DocumentStore::writeFileAtomically(QDir(m_->root).filePath(kSeriesFile).toStdString(),
                                       Json{{"last", last}}.dump());
}

// The number is on disk before anyone sees it. Stopping right after the write leaves a gap in the
// series, where returning first could give one number to two bills. When the write fails, no
// number is given.
std::int64_t LocalStore::nextInvoiceSeq() {
    const std::int64_t next = lastInvoiceSeq() + 1;
    try {
        DocumentStore::writeFileAtomically(QDir(m_->root).filePath(kSeriesFile).toStdString(),
                                           Json{{"last", next}}.dump());
    } catch (const std::exception& e) {
        throw Error(std::string("the invoice number could not be kept: ") + e.what());
    }
    return next;
}

// ---- Order queue

std::int64_t LocalStore::nextVersion() {
    // A negative value means nothing has been counted since the start. The highest version on disk
    // is then found once, over both collections, as they share the counter: 7 in the queue and 12
    // in the kitchen make the next one 13.
    if (m_->lastVersion < 0) {
        m_->lastVersion = 0;
        for (const auto& [path, doc] : m_->docs.loadAllFromCollection(kQueue))
            m_->lastVersion = std::max(m_->lastVersion, versionOf(doc));
        for (const auto& [path, doc] : m_->docs.loadAllFromCollection(kitchenCollection()))
            m_->lastVersion = std::max(m_->lastVersion, versionOf(doc));
    }
    return ++m_->lastVersion;
}

QueueEntry LocalStore::enqueue(const Order& order) {
    // The stored document carries the server's id when it is known, while the order goes on with
    // the id it came with.
    Order resolved = order;
    resolved.id = resolveOrderId(order.id);
    return enqueue(order, resolved.toJson());
}

QueueEntry LocalStore::enqueue(const Order& order, const Json& doc) {
    QueueEntry e;
    // For order 812 with the pair (-5, 812) the entry under -5 is used; if there is none but one
    // exists under 812, that one is overwritten, so the order does not wait twice.
    e.key = queueKeyFor(order.id);
    // A waiting entry under the other id of the same order is taken over.
    if (!m_->docs.hasDocument(kQueue, e.key)) {
        const std::int64_t other = resolveOrderId(order.id);
        if (other != e.key && m_->docs.hasDocument(kQueue, other)) e.key = other;
    }
    // Saving again during an upload gives the entry a newer version, which is what makes
    // removeFromQueueIf() leave it in place when the older upload ends.
    e.version = nextVersion();
    e.order = order;
    e.order.id = resolveOrderId(order.id);
    e.doc = doc;
    e.doc[kVersion] = e.version;
    // Stored before the signal, since queueSize() counts the documents on disk.
    m_->docs.saveDocument(kQueue, e.doc, e.key);
    qCInfo(lcQueue) << "queued order" << order.id << "version" << e.version;
    emit queueChanged(queueSize());
    return e;
}

// The text returned holds the order with the id it was passed with, not the stored document with
// its resolved id and version.
QString LocalStore::addOrderQueue(const Order& order) {
    enqueue(order);
    return QString::fromStdString(order.toJson().dump());
}

// Gives nothing for an empty document, a key that is not a number or an order that does not parse.
// The document itself stays on disk in all three cases.
std::optional<QueueEntry> LocalStore::readEntry(const std::string& id) const {
    Json doc = m_->docs.loadDocument(kQueue, id);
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

// Skips entries being uploaded, so several uploads can run at once, and entries that cannot be
// read, so one of them does not hold up those behind it.
std::optional<QueueEntry> LocalStore::nextQueueEntry() const {
    for (const auto& id : m_->docs.listIds(kQueue)) {
        std::int64_t key = 0;
        if (!jr::parseInteger(id, key) || uploading(key)) continue;
        if (auto e = readEntry(id)) return e;
    }
    return std::nullopt;
}

// Tries the same keys enqueue() may have used. The first one with a document decides, even if that
// document turns out to be unreadable.
std::optional<QueueEntry> LocalStore::queueEntryOf(std::int64_t orderId) const {
    for (std::int64_t key : {queueKeyFor(orderId), resolveOrderId(orderId), orderId})
        if (m_->docs.hasDocument(kQueue, key)) return readEntry(std::to_string(key));
    return std::nullopt;
}

// Removes the entry only in the version the caller dealt with. If version 4 was sent and the order
// was saved again as 5 meanwhile, this returns false and 5 stays for the next upload.
bool LocalStore::removeFromQueueIf(std::int64_t key, std::int64_t version) {
    if (!m_->docs.hasDocument(kQueue, key)) return false;
    if (versionOf(m_->docs.loadDocument(kQueue, key)) != version) return false;
    m_->docs.deleteDocument(kQueue, key);
    emit queueChanged(queueSize());
    return true;
}

// Unlike nextQueueEntry(), this also returns an order whose upload is under way.
std::optional<Order> LocalStore::peekOrderQueue() const {
    for (const auto& id : m_->docs.listIds(kQueue))
        if (auto e = readEntry(id)) return e->order;
    return std::nullopt;
}

// The entry is gone from disk before the order is returned, so the caller then holds it alone. No
// version is compared.
std::optional<Order> LocalStore::popOrderQueue() {
    for (const auto& id : m_->docs.listIds(kQueue))
        if (auto e = readEntry(id)) {
            removeFromQueue(e->key);
            return e->order;
        }
    return std::nullopt;
}

void LocalStore::removeFromQueue(std::int64_t key) {
    m_->docs.deleteDocument(kQueue, key);
    emit queueChanged(queueSize());
}

int LocalStore::queueSize() const {
    return static_cast<int>(m_->docs.countDocuments(kQueue));
}

Json LocalStore::queuedDocument(std::int64_t orderId) const {
    auto e = queueEntryOf(orderId);
    return e ? e->doc : Json(nullptr);
}

// True for the caller that set the mark, false when the key is already taken; only the one that
// got true may call endUpload(). The marks are in memory, so none are left after a restart, and
// belong to the mode in use.
bool LocalStore::beginUpload(std::int64_t key) {
    return m_->uploading.insert(key).second;
}

void LocalStore::endUpload(std::int64_t key) {
    m_->uploading.erase(key);
}

void LocalStore::keepRefused(const Json& doc) {
    // Refused copies never share a document, whatever their order ids.
    std::int64_t next = 1;
    // One above the highest number in use: copies 1, 2 and 5 make the next one 6.
    for (const auto& id : m_->docs.listIds(refusedCollection())) {
        std::int64_t v = 0;
        if (jr::parseInteger(id, v)) next = std::max(next, v + 1);
    }
    m_->docs.saveDocument(refusedCollection(), doc, next);
    emit refusedChanged(refusedCount());
}

void LocalStore::setQueuedOrderAside(std::int64_t orderId) {
    auto e = queueEntryOf(orderId);
    if (!e) return;
    // The copy is written before the entry is removed, so a stop in between leaves the order in
    // both places rather than in neither.
    keepRefused(e->doc);
    removeFromQueueIf(e->key, e->version);
}

int LocalStore::refusedCount() const {
    return static_cast<int>(m_->docs.countDocuments(refusedCollection()));
}

// ---- Kitchen pushes

KitchenPush LocalStore::queueKitchenPush(const Order& order, bool isNewOrder) {
    return queueKitchenPush(order, isNewOrder, order.toJson());
}

// One document per order: a later push replaces the waiting one and takes a new version, so the
// kitchen gets the latest state and not each step.
KitchenPush LocalStore::queueKitchenPush(const Order& order, bool isNewOrder, const Json& orderDoc) {
    const Json waiting = m_->docs.loadDocument(kitchenCollection(), order.id);
    // A push that never reached the kitchen still has to create its entry there.
    const bool isNew = isNewOrder || (!waiting.empty() && jr::boolean(waiting, "isNew", false));
    KitchenPush p{order.id, nextVersion(), isNew, order};
    Json doc = {{"id", order.id}, {"isNew", isNew}, {"order", orderDoc}, {kVersion, p.version}};
    m_->docs.saveDocument(kitchenCollection(), doc, order.id);
    return p;
}

std::optional<KitchenPush> LocalStore::readKitchenPush(const Json& doc) const {
    KitchenPush p;
    p.orderId = jr::integer(doc, "id", 0);
    // Orders with a local id are not pushed, nor are documents without an id, which read as 0.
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
    for (const auto& [path, doc] : m_->docs.loadAllFromCollection(kitchenCollection())) {
        // At most one push per order runs at a time; a newer one waits until endKitchenPush()
        // clears the mark.
        if (m_->kitchenPushing.count(jr::integer(doc, "id", 0))) continue;
        if (auto p = readKitchenPush(doc)) return p;
    }
    return std::nullopt;
}

std::optional<KitchenPush> LocalStore::kitchenPushOf(std::int64_t orderId) const {
    if (!m_->docs.hasDocument(kitchenCollection(), orderId)) return std::nullopt;
    return readKitchenPush(m_->docs.loadDocument(kitchenCollection(), orderId));
}

// The same rule as removeFromQueueIf(): a push replaced while it was being sent has another
// version and stays.
bool LocalStore::removeKitchenPushIf(std::int64_t orderId, std::int64_t version) {
    if (!m_->docs.hasDocument(kitchenCollection(), orderId)) return false;
    if (versionOf(m_->docs.loadDocument(kitchenCollection(), orderId)) != version) return false;
    m_->docs.deleteDocument(kitchenCollection(), orderId);
    return true;
}

int LocalStore::kitchenPushCount() const {
    return static_cast<int>(m_->docs.countDocuments(kitchenCollection()));
}

bool LocalStore::beginKitchenPush(std::int64_t orderId) {
    return m_->kitchenPushing.insert(orderId).second;
}

void LocalStore::endKitchenPush(std::int64_t orderId) {
    m_->kitchenPushing.erase(orderId);
}

// ---- Clearing

void LocalStore::wipeShopData() {
    m_->docs.deleteCollections({kQueue});
    // Has to come before the list of collections is written back, or that list would be removed
    // again.
    prefs_.removeAllExcept(keptKeys());
    // The kept "collectionKeys" entry was just removed with the other preferences.
    m_->docs.onKeysChanged(m_->docs.collectionKeys());
    prefs_.sync();
    emit queueChanged(queueSize());
}

void LocalStore::deleteCollection(const QString& name) {
    m_->docs.deleteCollection(name.toStdString());
    if (name == QLatin1String(kQueue)) {
        emit queueChanged(queueSize());
        emit refusedChanged(refusedCount());  // the refused orders are kept below the queue
    }
}

}  // namespace pos
