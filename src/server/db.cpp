#include "server/db.h"

namespace pos::server {

Lease::~Lease() {
    if (c_) db_->giveBack(std::move(c_));
}

WriteTxn::WriteTxn(Database& db) : db_(db), lease_(db.read()) {
    db.beginWrite(*lease_, lock_);
}

WriteTxn::~WriteTxn() {
    if (!done_) {
        try {
            lease_->exec("ROLLBACK");
        } catch (const DbError&) {
            // The transaction was already gone (the engine rolls back on some errors itself).
        }
    }
}

void WriteTxn::commit() {
    db_.commitWrite(*lease_, lock_);
    done_ = true;
}

bool isPostgresTarget(const std::string& target) {
    if (target.rfind("postgresql://", 0) == 0 || target.rfind("postgres://", 0) == 0) return true;
    // libpq's "host=... dbname=..." form: a file name has no '=' before its first space.
    const auto eq = target.find('=');
    if (eq == std::string::npos || eq == 0) return false;
    const std::string key = target.substr(0, eq);
    for (char ch : key)
        if (!(ch == '_' || (ch >= 'a' && ch <= 'z'))) return false;
    return true;
}

std::unique_ptr<Database> openDatabase(const std::string& target, bool durable, int poolSize) {
    if (isPostgresTarget(target)) return openPostgres(target, durable, poolSize);
    return openSqlite(target, durable);
}

}  // namespace pos::server
