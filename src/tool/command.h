#pragma once

#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

namespace pos::tool {

// A subcommand adds itself to the app (usually as one `app.add_subcommand`) and returns
// it with the action to run when it was chosen. The action returns the exit status:
// 0 done, 1 bad input (after one line on stderr). A pos::Error thrown by the action is
// reported as that one line with status 1.
struct Command {
    CLI::App* sub = nullptr;
    std::function<int()> run;
};
using CommandSetup = std::function<Command(CLI::App&)>;

std::vector<CommandSetup>& commands();

struct CommandRegistrar {
    explicit CommandRegistrar(CommandSetup setup) { commands().push_back(std::move(setup)); }
};

// Reads all of standard input, or a whole file; fails with pos::Error naming the file.
std::string readStdin();
std::string readFile(const std::string& path);

// Writes the one line of a failure and returns 1.
int fail(const std::string& message);

}  // namespace pos::tool

#define QPOS_TOOL_CONCAT2(a, b) a##b
#define QPOS_TOOL_CONCAT(a, b) QPOS_TOOL_CONCAT2(a, b)
#define QPOS_TOOL_COMMAND(setup)                                                             \
    static const ::pos::tool::CommandRegistrar QPOS_TOOL_CONCAT(qposToolCommand, __LINE__) { \
        setup                                                                                \
    }
