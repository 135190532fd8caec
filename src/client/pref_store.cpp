/*
 * Keeps the client's settings in two places behind one key-based interface: ordinary values in an
 * INI file, a fixed set of secret keys in an in-memory map backed by the system keychain or a
 * credentials file. Reads of secrets are answered from the map; a change updates the map first and
 * then the backing store. With the keychain backend the map stays empty until loadSecrets has been
 * awaited, whereas the file backend fills it in the constructor. A few ordinary keys have separate
 * values in training mode, selected by a key prefix.
 */
#include "client/pref_store.h"

#include <sodium.h>

#include <qcoro/qcorosignal.h>
#include <qt6keychain/keychain.h>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include "client/log.h"

namespace pos {

namespace {

// argon2id at the commonly recommended minimum (2 passes over 19 MiB): strong enough for a
// device-local check, quick enough for an offline login on a small tablet.
const unsigned long long kHashOps = 2;
// In bytes, so 19 * 1024 * 1024 = 19922944. The limits are embedded in each hash string, so
// changing them leaves stored hashes verifiable.
const std::size_t kHashMemory = 19u * 1024u * 1024u;

const char* const kKeychainService = "QuorvelPOS";
const char* const kSecretFile = "secrets.json";
// This list decides where a key is looked up. Adding or removing a name does not move a value
// already stored in the other place.
const char* const kSecretKeys[] = {"apiToken", "pass", "deviceKey"};

bool platformHasKeychain() {
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS) || defined(Q_OS_ANDROID) || defined(Q_OS_IOS)
    return true;
#else
    // The Secret Service is reached over the session bus; without one there is no keychain.
    return !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS");
#endif
}

}  // namespace

// The directory must exist before the INI file and the credentials file are written into it.
// `automatic` is resolved here once, so later code only has to tell keychain from file.
PrefStore::PrefStore(const QString& dataDir, SecretBackend secrets) : dataDir_(dataDir), backend_(secrets) {
    QDir().mkpath(dataDir_);
    settings_ = std::make_unique<QSettings>(QDir(dataDir_).filePath("preferences.ini"), QSettings::IniFormat);
    if (backend_ == SecretBackend::automatic)
        backend_ = platformHasKeychain() ? SecretBackend::keychain : SecretBackend::file;
    if (backend_ == SecretBackend::file) readSecretFile();
}

PrefStore::~PrefStore() {
    if (settings_) settings_->sync();
}

bool PrefStore::isSecretKey(const QString& key) {
    for (const char* k : kSecretKeys)
        if (key == QLatin1String(k)) return true;
    return false;
}

// Reads the keys one at a time. A key without an entry is left out of the map and the loop goes
// on; an unusable keychain switches the backend to the file for the rest of the run, so later
// writes go there too.
QCoro::Task<void> PrefStore::loadSecrets() {
    if (backend_ != SecretBackend::keychain) co_return;
    for (const char* k : kSecretKeys) {
        auto* job = new QKeychain::ReadPasswordJob(QString::fromLatin1(kKeychainService));
        job->setAutoDelete(true);
        job->setKey(QString::fromLatin1(k));
        job->start();
        co_await qCoro(job, &QKeychain::Job::finished);
        if (job->error() == QKeychain::NoError) {
            secrets_[QString::fromLatin1(k)] = job->textData();
        } else if (job->error() == QKeychain::NoBackendAvailable || job->error() == QKeychain::OtherError ||
                   job->error() == QKeychain::NotImplemented) {
            qCWarning(lcStore) << "keychain unavailable, credentials go to the protected file";
            backend_ = SecretBackend::file;
            // Secrets already read from the keychain stay in the map unless the file holds the
            // same key, in which case the file's value wins.
            readSecretFile();
            co_return;
        }
    }
}

void PrefStore::readSecretFile() {
    QFile f(QDir(dataDir_).filePath(kSecretFile));
    if (!f.open(QIODevice::ReadOnly)) return;
    const QJsonObject obj = QJsonDocument::fromJson(f.readAll()).object();
    // Unreadable JSON gives an empty object, so nothing is loaded; unknown keys and values that
    // are not strings are skipped.
    for (auto it = obj.begin(); it != obj.end(); ++it)
        if (isSecretKey(it.key()) && it.value().isString()) secrets_[it.key()] = it.value().toString();
}

// Rewrites the whole map on each change. QSaveFile replaces the old file only at commit, so a
// failed write leaves the previous credentials in place.
void PrefStore::writeSecretFile() const {
    QJsonObject obj;
    for (const auto& [k, v] : secrets_) obj.insert(k, v);
    QSaveFile f(QDir(dataDir_).filePath(kSecretFile));
    if (!f.open(QIODevice::WriteOnly)) {
        qCWarning(lcStore) << "cannot write the credential file";
        return;
    }
    // Restricted to the owner before any content is written.
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    f.write(QJsonDocument(obj).toJson(QJsonDocument::Compact));
    if (!f.commit()) qCWarning(lcStore) << "cannot write the credential file";
}

// Starts the job and returns without waiting; no value means delete. The map already holds the new
// state, so a failure is only logged.
void PrefStore::keychainWrite(const QString& key, const std::optional<QString>& value) {
    QKeychain::Job* job = nullptr;
    if (value) {
        auto* w = new QKeychain::WritePasswordJob(QString::fromLatin1(kKeychainService));
        w->setTextData(*value);
        job = w;
    } else {
        job = new QKeychain::DeletePasswordJob(QString::fromLatin1(kKeychainService));
    }
    job->setAutoDelete(true);
    job->setKey(key);
    // The key is captured by value because the job finishes after this call has returned. Deleting
    // an entry that does not exist counts as success.
    QObject::connect(job, &QKeychain::Job::finished, [key](QKeychain::Job* j) {
        if (j->error() != QKeychain::NoError && j->error() != QKeychain::EntryNotFound)
            qCWarning(lcStore) << "keychain write failed for" << key;
    });
    job->start();
}

const QStringList& PrefStore::modeKeys() {
    static const QStringList keys = {QStringLiteral("cashShift"), QStringLiteral("collectionKeys")};
    return keys;
}

namespace {
const QString kTrainingPrefix = QStringLiteral("training/");
}  // namespace

// In training "cashShift" becomes "training/cashShift"; a key outside modeKeys is shared by both
// modes and keeps its name.
QString PrefStore::stored(const QString& key) const {
    return training_ && modeKeys().contains(key) ? kTrainingPrefix + key : key;
}

bool PrefStore::saveToPref(const QString& key, const QString& value) {
    if (isSecretKey(key)) {
        secrets_[key] = value;
        if (backend_ == SecretBackend::keychain)
            keychainWrite(key, value);
        else
            writeSecretFile();
        return true;
    }
    settings_->setValue(stored(key), value);
    return true;
}

bool PrefStore::saveToPref(const QString& key, bool value) {
    // QStringLiteral is needed here: a bare literal would convert to bool, pick this same overload
    // and recurse without end.
    if (isSecretKey(key)) return saveToPref(key, value ? QStringLiteral("true") : QStringLiteral("false"));
    settings_->setValue(stored(key), value);
    return true;
}

QString PrefStore::loadText(const QString& key) const {
    if (isSecretKey(key)) {
        auto it = secrets_.find(key);
        return it == secrets_.end() ? QString() : it->second;
    }
    return settings_->value(stored(key)).toString();
}

bool PrefStore::loadBool(const QString& key) const {
    const QString v = loadText(key);
    return v == QLatin1String("true") || v == QLatin1String("1");
}

// Text that is not a whole number, or is out of range, reads as 0, so a caller cannot tell it from
// a stored 0; contains() can tell a missing key.
qint64 PrefStore::loadInt(const QString& key) const {
    bool ok = false;
    qint64 v = loadText(key).toLongLong(&ok);
    return ok ? v : 0;
}

double PrefStore::loadReal(const QString& key) const {
    bool ok = false;
    double v = loadText(key).toDouble(&ok);
    return ok ? v : 0.0;
}

bool PrefStore::contains(const QString& key) const {
    if (isSecretKey(key)) return secrets_.count(key) > 0;
    return settings_->contains(stored(key));
}

void PrefStore::remove(const QString& key) {
    if (isSecretKey(key)) {
        // An absent secret returns early, which spares a keychain job or a file rewrite.
        if (secrets_.erase(key) == 0) return;
        if (backend_ == SecretBackend::keychain)
            keychainWrite(key, std::nullopt);
        else
            writeSecretFile();
        return;
    }
    settings_->remove(stored(key));
}

// Gives the raw INI names, including prefixed ones from training mode, plus the names of the
// secrets held.
QStringList PrefStore::allKeys() const {
    QStringList keys = settings_->allKeys();
    for (const auto& [k, v] : secrets_) keys << k;
    return keys;
}

void PrefStore::saveToPrefList(const QStringList& list) {
    // An empty QStringList would read back as a null value; an explicit empty text list keeps "[]".
    settings_->setValue(stored(QStringLiteral("collectionKeys")),
                        list.isEmpty() ? QVariant(QStringList()) : QVariant(list));
}

QStringList PrefStore::loadFromPrefList() const {
    return settings_->value(stored(QStringLiteral("collectionKeys"))).toStringList();
}

// Clears the current mode's keys and the shared ones, secrets included. `kept` holds names without
// prefix: in training, "cashShift" in `kept` preserves "training/cashShift", while the live
// "cashShift" is skipped whatever `kept` says.
void PrefStore::removeAllExcept(const QStringList& kept) {
    for (const QString& k : allKeys()) {
        const bool trainingOwn = k.startsWith(kTrainingPrefix);
        const bool liveOwn = !trainingOwn && modeKeys().contains(k);
        if ((training_ && liveOwn) || (!training_ && trainingOwn)) continue;  // the other mode's
        const QString base = trainingOwn ? k.mid(kTrainingPrefix.size()) : k;
        if (kept.contains(base)) continue;
        if (trainingOwn)
            settings_->remove(k);
        else
            remove(k);
    }
}

// Stores a salted hash, never the password itself. The salt is random, so the same password gives
// a different string each time and can only be checked through verifyLastPass. On failure the
// earlier hash stays.
bool PrefStore::saveLastPass(const QString& password) {
    if (sodium_init() < 0) return false;
    const QByteArray pw = password.toUtf8();
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(hash, pw.constData(), static_cast<unsigned long long>(pw.size()), kHashOps,
                          kHashMemory) != 0) {
        qCWarning(lcStore) << "cannot hash the remembered password";
        return false;
    }
    settings_->setValue(QStringLiteral("lastPass"), QString::fromLatin1(hash));
    return true;
}

bool PrefStore::verifyLastPass(const QString& password) const {
    const QByteArray stored = settings_->value(QStringLiteral("lastPass")).toString().toLatin1();
    // With no remembered hash, or text in another format, every password is rejected.
    if (stored.isEmpty() || !stored.startsWith("$argon2") || sodium_init() < 0) return false;
    const QByteArray pw = password.toUtf8();
    return crypto_pwhash_str_verify(stored.constData(), pw.constData(),
                                    static_cast<unsigned long long>(pw.size())) == 0;
}

void PrefStore::sync() {
    settings_->sync();
}

PrefStore::Snapshot PrefStore::snapshot() const {
    Snapshot s;
    // Raw keys are copied, so the snapshot covers both modes whichever one is active.
    for (const QString& k : settings_->allKeys()) s.values[k] = settings_->value(k);
    s.secrets = secrets_;
    return s;
}

// Writes raw keys directly, without stored(), to match snapshot(). Only differing values are
// written, which avoids needless keychain jobs for unchanged secrets.
void PrefStore::restore(const Snapshot& s) {
    for (const QString& k : settings_->allKeys())
        if (!s.values.count(k)) settings_->remove(k);
    for (const auto& [k, v] : s.values)
        if (settings_->value(k) != v) settings_->setValue(k, v);
    // Collected first because remove() erases from secrets_, which would invalidate the iterator
    // of a loop over it.
    std::vector<QString> gone;
    for (const auto& [k, v] : secrets_)
        if (!s.secrets.count(k)) gone.push_back(k);
    for (const QString& k : gone) remove(k);
    for (const auto& [k, v] : s.secrets)
        if (loadText(k) != v) saveToPref(k, v);
    settings_->sync();
}

}  // namespace pos
