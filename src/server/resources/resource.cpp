/*
 * Reads and writes single text values in the meta table by key, with the caller's default standing
 * in for a key that has no row.
 */
#include "server/resources/resource.h"

namespace pos::server {

std::string Resource::setting(const std::string& key, const std::string& def) const {
    return readSetting(db, key, def);
}

std::string readSetting(Database& db, const std::string& key, const std::string& def) {
    auto conn = db.read();
    auto s = conn->prepare("SELECT value FROM meta WHERE key = ?");
    s.args(key);
    return s.step() ? s.text(0) : def;
}

// The upsert keeps one row per key, so a second write replaces the value.
void writeSetting(Database& db, const std::string& key, const std::string& value) {
    WriteTxn t(db);
    t->prepare(
         "INSERT INTO meta(key, value) VALUES(?, ?) ON CONFLICT(key) DO UPDATE SET value = excluded.value")
        .args(key, value)
        .run();
    t.commit();
}

}  // namespace pos::server
