/*
 * Reads and writes the option sets of an item, storing the choice rule as the integer 1 or 0.
 */
#include "core/option_group.h"

namespace pos {

OptionGroup OptionGroup::fromJson(const Json& j) {
    if (!j.is_object()) throw Error("an option group is not an object");
    // Any non-zero integer means several may be chosen; toJson writes it back as 1.
    return OptionGroup{jr::text(j, "name"), jr::integer(j, "multiple", 0) != 0};
}

Json OptionGroup::toJson() const {
    return Json{{"name", name}, {"multiple", multiple ? 1 : 0}};
}

std::vector<OptionGroup> readOptionGroups(const Json& j) {
    return jr::listStrict<OptionGroup>(j, "optionGroups", OptionGroup::fromJson);
}

void writeOptionGroups(Json& j, const std::vector<OptionGroup>& groups) {
    if (groups.empty()) return;
    Json a = Json::array();
    for (const auto& g : groups) a.push_back(g.toJson());
    j["optionGroups"] = std::move(a);
}

}  // namespace pos
