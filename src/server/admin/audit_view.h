#pragma once

// The change log as a person reads it: each changed field under its label in the page's
// language, with its value before and after, instead of the stored documents.

#include <string>
#include <vector>

#include "core/json_read.h"
#include "server/admin/html.h"

namespace pos::server::admin {

struct FieldChange {
    std::string field;          // label, translated
    std::string before, after;  // readable values; "" when the field was not there
};

// The fields that differ between two stored records (null: the record did not exist / was
// removed), in the order the records hold them; nested settings are named by their own label.
// An added or removed record lists every field it has.
std::vector<FieldChange> describeChange(Lang lang, const Json& before, const Json& after);

// What a log entry says happened ("item changed"), in the page's language.
std::string describeWhat(Lang lang, const std::string& what);

}  // namespace pos::server::admin
