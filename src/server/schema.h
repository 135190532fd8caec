#pragma once

// The database schema, written once for both engines: each migration step is one text in which
// the few places the dialects differ are named pieces, filled in per engine (schema.cpp lists
// them). Steps are applied in order, once each, and the engine records how many ran (SQLite's
// user_version, PostgreSQL's qpos_schema table); a step that has shipped is never edited: a
// change is a new step at the end.

#include <string>
#include <vector>

#include "server/db.h"

namespace pos::server {

// The migration steps as `dialect` runs them.
const std::vector<std::string>& schemaSteps(Dialect dialect);

}  // namespace pos::server
