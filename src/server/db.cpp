/*
 * Runs a write transaction on a borrowed connection and picks the engine from the target text.
 * Notices gather on the connection during the transaction. commit() shows them to the engine
 * before committing and calls afterCommit only once that succeeded, so a rollback announces
 * nothing.
 */
#include "server/db.h"

namespace pos::server {

Lease::~Lease() {
    // A moved-from lease holds null, so the connection is given back once.
    if (c_) db_->giveBack(std::move(c_));
}

WriteTxn::WriteTxn(Database& db) : db_(db), lease_(db.read()) {
    db.beginWrite(*lease_, lock_);
    // Drops notices left on the pooled connection by earlier use, which this commit would
    // otherwise send.
    lease_->takeAnnounced();
}

WriteTxn::~WriteTxn() {
    if (!done_) {
        lease_->takeAnnounced();
        try {
            lease_->exec("ROLLBACK");
        } catch (const DbError&) {
            // The transaction was already gone (the engine rolls back on some errors itself).
        }
    }
}

void WriteTxn::commit() {
    const std::vector<Announcement> said = lease_->takeAnnounced();
    if (!said.empty()) db_.announceInTxn(*lease_, said);
    db_.commitWrite(*lease_, lock_);
    // Set only after commitWrite returns: if it or announceInTxn throws, the destructor still
    // rolls back.
    done_ = true;
    if (!said.empty()) db_.afterCommit(said);
}

void Connection::announce(std::int64_t shopId, std::string topic) {
    for (const auto& a : said_)
        if (a.shopId == shopId && a.topic == topic) return;
    said_.push_back({shopId, std::move(topic)});
}

void Database::setAnnouncer(std::function<void(const Announcement&)> announcer) {
    announcer_ = std::move(announcer);
    if (announcer_) startListening();
}

void Database::afterCommit(const std::vector<Announcement>& said) {
    if (!announcer_) return;
    for (const auto& a : said) announcer_(a);
}

bool isPostgresTarget(const std::string& target) {
    if (target.rfind("postgresql://", 0) == 0 || target.rfind("postgres://", 0) == 0) return true;
    // libpq's "host=... dbname=..." form: a file name has no '=' before its first space.
    const auto eq = target.find('=');
    if (eq == std::string::npos || eq == 0) return false;
    const std::string key = target.substr(0, eq);
    // "/srv/a=b.db" gives the key "/srv/a", whose slash makes it a SQLite file; "host" passes.
    for (char ch : key)
        if (!(ch == '_' || (ch >= 'a' && ch <= 'z'))) return false;
    return true;
}

std::unique_ptr<Database> openDatabase(const std::string& target, bool durable, int poolSize) {
    if (isPostgresTarget(target)) return openPostgres(target, durable, poolSize);
    return openSqlite(target, durable);
}

}  // namespace pos::server
