#include "server/admin/audit.h"

#include <chrono>
#include <mutex>

#include "server/admin/site.h"

namespace pos::server::admin {

namespace {

const char* const kSqlite = R"SQL(
CREATE TABLE IF NOT EXISTS admin_log(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  shop_id INTEGER NOT NULL,
  user_id INTEGER NOT NULL,
  user_name TEXT NOT NULL,
  at INTEGER NOT NULL,
  what TEXT NOT NULL,
  before_doc TEXT NOT NULL,
  after_doc TEXT NOT NULL);
CREATE INDEX IF NOT EXISTS admin_log_shop ON admin_log(shop_id, id);
CREATE TABLE IF NOT EXISTS pictures(stem TEXT PRIMARY KEY, shop_id INTEGER NOT NULL, data TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS device_numbers(
  shop_id INTEGER NOT NULL, serial TEXT NOT NULL, rd_number TEXT NOT NULL, PRIMARY KEY (shop_id, serial));
CREATE TABLE IF NOT EXISTS manager_pins(user_id INTEGER PRIMARY KEY, pin_hash TEXT NOT NULL);
)SQL";

const char* const kPostgres = R"SQL(
CREATE TABLE IF NOT EXISTS admin_log(
  id BIGSERIAL PRIMARY KEY,
  shop_id BIGINT NOT NULL,
  user_id BIGINT NOT NULL,
  user_name TEXT NOT NULL,
  at BIGINT NOT NULL,
  what TEXT NOT NULL,
  before_doc TEXT NOT NULL,
  after_doc TEXT NOT NULL);
CREATE INDEX IF NOT EXISTS admin_log_shop ON admin_log(shop_id, id);
CREATE TABLE IF NOT EXISTS pictures(stem TEXT PRIMARY KEY, shop_id BIGINT NOT NULL, data TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS device_numbers(
  shop_id BIGINT NOT NULL, serial TEXT NOT NULL, rd_number TEXT NOT NULL, PRIMARY KEY (shop_id, serial));
CREATE TABLE IF NOT EXISTS manager_pins(user_id BIGINT PRIMARY KEY, pin_hash TEXT NOT NULL);
)SQL";

std::string dumpOrEmpty(const Json& j) {
    return j.is_null() ? std::string() : j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace

std::int64_t nowSeconds() {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

void ensureSchema(Database& db) {
    // Two servers creating the tables at once on PostgreSQL: the loser's attempt fails on the
    // catalogue's unique names, and the tables are there when it looks again.
    for (int attempt = 0;; ++attempt) {
        try {
            WriteTxn t(db);
            t->exec(db.dialect() == Dialect::sqlite ? kSqlite : kPostgres);
            t.commit();
            return;
        } catch (const DbError&) {
            if (attempt >= 3) throw;
        }
    }
}

void audit(Connection& w, const Staff& who, const std::string& what, const Json& before, const Json& after) {
    w.prepare(
         "INSERT INTO admin_log(shop_id, user_id, user_name, at, what, before_doc, after_doc) "
         "VALUES(?, ?, ?, ?, ?, ?, ?)")
        .args(who.shopId, who.id, who.name, nowSeconds(), what, dumpOrEmpty(before), dumpOrEmpty(after))
        .run();
}

Json readShopDoc(Connection& c, std::int64_t shopId) {
    auto s = c.prepare("SELECT doc FROM shops WHERE id = ?");
    s.args(shopId);
    if (!s.step()) throw FormError("no such shop");
    return jr::parse(s.text(0));
}

void writeShopDoc(Connection& w, std::int64_t shopId, const Json& doc) {
    w.prepare("UPDATE shops SET doc = ? WHERE id = ?").args(doc.dump(), shopId).run();
}

void touchCatalog(Connection& w, std::int64_t shopId) {
    Json doc = readShopDoc(w, shopId);
    using namespace std::chrono;
    const std::int64_t ms = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    // Strictly increasing, even for two changes within one millisecond.
    const std::int64_t last = doc.value("catalogStamp", std::int64_t(0));
    doc["catalogStamp"] = ms > last ? ms : last + 1;
    writeShopDoc(w, shopId, doc);
}

}  // namespace pos::server::admin
