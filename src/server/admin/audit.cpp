/*
 * Adds rows to the change log and reads, replaces and stamps the shop's stored document, all on
 * the Connection the caller passes in.
 */
#include "server/admin/audit.h"

#include <chrono>

#include "server/admin/site.h"

namespace pos::server::admin {

namespace {

// Null becomes an empty text, which keeps "no record" apart from an empty object. Bytes that are
// not valid UTF-8 are replaced, where a plain dump() would throw.
std::string dumpOrEmpty(const Json& j) {
    return j.is_null() ? std::string() : j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace

std::int64_t nowSeconds() {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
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
    // A clock set back cannot lower the stamp: with last at 1000, an ms of 990 or 1000 gives 1001,
    // and an ms of 1005 gives 1005.
    doc["catalogStamp"] = ms > last ? ms : last + 1;
    writeShopDoc(w, shopId, doc);
    w.announce(shopId, "catalog");
}

}  // namespace pos::server::admin
