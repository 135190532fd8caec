#pragma once

// The preference store: small named values kept across runs.
//
// Ordinary keys live in an INI file (QSettings) in the data folder. The credentials "apiToken",
// "pass" and "deviceKey" go to the platform keychain (QtKeychain) or, where there is none, to a file
// readable by the owner only (0600) in the data folder; they never reach the INI file.
// "lastPass" is kept only as an argon2id hash: verifyLastPass() compares against it.
//
// Training and live keep a few keys each for themselves (modeKeys(): the open cash shift and
// the list of document collections): while the training scope is on, they are read and
// written as "training/KEY", so a training sign-in never sees the live shift. Every other key is
// the device's and shared.

#include <map>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace pos {

enum class SecretBackend {
    automatic,  // the keychain where the platform has one, else the file
    keychain,
    file,
};

class PrefStore {
public:
    PrefStore(const QString& dataDir, SecretBackend secrets);
    ~PrefStore();

    // Reads the credentials from the keychain into memory. Until it has run, keychain-held
    // values read as missing; with the file backend it does nothing.
    QCoro::Task<void> loadSecrets();
    // The backend in use after loadSecrets(): the keychain may have been found missing.
    SecretBackend secretBackend() const { return backend_; }

    static bool isSecretKey(const QString& key);
    // The keys each mode keeps for itself.
    static const QStringList& modeKeys();
    void setTrainingScope(bool training) { training_ = training; }
    bool trainingScope() const { return training_; }

    bool saveToPref(const QString& key, const QString& value);
    bool saveToPref(const QString& key, bool value);
    bool saveToPref(const QString& key, const char* value) {
        return saveToPref(key, QString::fromUtf8(value));
    }
    QString loadText(const QString& key) const;  // "" when missing
    bool loadBool(const QString& key) const;     // false when missing or unreadable
    qint64 loadInt(const QString& key) const;    // 0 when missing or unreadable
    double loadReal(const QString& key) const;   // 0.0 when missing or unreadable
    bool contains(const QString& key) const;
    void remove(const QString& key);
    // Every key that holds a value, credentials included.
    QStringList allKeys() const;

    // The list of collection names kept under "collectionKeys".
    void saveToPrefList(const QStringList& list);
    QStringList loadFromPrefList() const;

    // Removes every key not in `kept`: the shared keys and the current mode's own ones (the
    // other mode's are left alone).
    void removeAllExcept(const QStringList& kept);

    // "lastPass": stores the argon2id hash of the password; verify compares a password with it.
    bool saveLastPass(const QString& password);
    bool verifyLastPass(const QString& password) const;

    void sync();

    // Every stored value, credentials included, to be put back with restore() when a step that
    // wrote some of them is undone.
    struct Snapshot {
        std::map<QString, QVariant> values;
        std::map<QString, QString> secrets;
    };
    Snapshot snapshot() const;
    // Writes back the values of `s` and removes every key it did not hold.
    void restore(const Snapshot& s);

private:
    // The key as stored in the INI file under the current scope.
    QString stored(const QString& key) const;
    void writeSecretFile() const;
    void readSecretFile();
    void keychainWrite(const QString& key, const std::optional<QString>& value);

    QString dataDir_;
    SecretBackend backend_;
    std::unique_ptr<QSettings> settings_;
    std::map<QString, QString> secrets_;
    bool training_ = false;
};

}  // namespace pos
