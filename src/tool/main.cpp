/*
 * Starts the command-line tool: every registered setup adds its subcommand, the parser picks one,
 * and that one's action gives the exit status. Errors thrown by an action end as one line on
 * stderr with status 1.
 */
#include <fstream>
#include <iterator>
#include <sstream>

#include "core/error.h"
#include "tool/command.h"

namespace pos::tool {

std::vector<CommandSetup>& commands() {
    // Registrars in other source files run before main in no fixed order, so the list is built on
    // first use and not as a global.
    static std::vector<CommandSetup> all;
    return all;
}

std::string readStdin() {
    std::ostringstream ss;
    ss << std::cin.rdbuf();
    return ss.str();
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw Error("cannot open " + path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

int fail(const std::string& message) {
    std::cerr << message << '\n';
    return 1;
}

}  // namespace pos::tool

int main(int argc, char** argv) {
    CLI::App app{"qpos-tool: the point-of-sale core from the command line"};
    app.require_subcommand(1);
    std::vector<pos::tool::Command> actions;
    for (auto& setup : pos::tool::commands()) actions.push_back(setup(app));
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        const int rc = app.exit(e);
        // Asking for help also arrives as a ParseError, with code 0. Real usage errors become 2,
        // which sets them apart from the 1 of a failed action.
        return rc == 0 ? 0 : 2;
    }
    for (auto& cmd : actions) {
        if (!cmd.sub || !cmd.sub->parsed()) continue;
        try {
            return cmd.run();
        } catch (const pos::Error& e) {
            return pos::tool::fail(e.what());
        } catch (const std::exception& e) {
            return pos::tool::fail(std::string("error: ") + e.what());
        }
    }
    return 0;
}
