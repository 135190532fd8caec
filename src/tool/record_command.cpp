// qpos-tool record TYPE: reads one record as the client reads it and writes it back as the
// client writes it, so support staff can check whether a server payload is readable.
#include <map>

#include "core/records.h"
#include "tool/command.h"

namespace pos::tool {
namespace {

const std::map<std::string, RecordRoundTrip>& readers() {
    static const std::map<std::string, RecordRoundTrip> m = recordRoundTrips();
    return m;
}

Command setupRecord(CLI::App& app) {
    auto* sub = app.add_subcommand("record", "Read one record of TYPE from standard input and write it back");
    static std::string type;
    std::string types;
    for (const auto& [name, _] : readers()) types += (types.empty() ? "" : ", ") + name;
    sub->add_option("TYPE", type, "one of: " + types)->required()->check(CLI::IsMember(readers()));
    return {sub, [] {
                const std::string input = readStdin();
                try {
                    const Json j = jr::parse(input);
                    std::cout << readers().at(type)(j).dump() << '\n';
                    return 0;
                } catch (const Error& e) {
                    return fail("cannot read " + type + ": " + e.what());
                }
            }};
}

QPOS_TOOL_COMMAND(setupRecord);

}  // namespace
}  // namespace pos::tool
