#pragma once

// What every resource is built over: the database and the server's options. A resource is a
// class of handlers, each `void name(Ctx&)`: read the request, apply the rule (core/), answer.
// The router (router.h) owns one object of each and maps paths to their handlers.

#include <string>

#include "server/context.h"
#include "server/db.h"
#include "server/options.h"

namespace pos::server {

class Resource {
public:
    Resource(Database& db, const ServerOptions& opts) : db(db), opts(opts) {}

protected:
    // A setting kept in the database (meta table), `def` when it is not set.
    std::string setting(const std::string& key, const std::string& def) const;

    Database& db;
    const ServerOptions& opts;
};

// The meta table's value of `key`, or `def`.
std::string readSetting(Database& db, const std::string& key, const std::string& def);
void writeSetting(Database& db, const std::string& key, const std::string& value);

}  // namespace pos::server
