#pragma once

#include <string>
#include <vector>

#include "core/json_read.h"

namespace pos {

// A named set of an item's options with its own rule: one of them, or any number of them.
// An option names its set by position ("group"). Items with one set carry no list: their
// product type says how their options are chosen, as it always did.
struct OptionGroup {
    std::string name;
    bool multiple = false;

    static OptionGroup fromJson(const Json& j);
    Json toJson() const;

    bool operator==(const OptionGroup&) const = default;
};

// "optionGroups" of an item or a line; empty when the key is missing.
std::vector<OptionGroup> readOptionGroups(const Json& j);
// Adds "optionGroups" only when there are sets, so items of one set keep their form.
void writeOptionGroups(Json& j, const std::vector<OptionGroup>& groups);

}  // namespace pos
