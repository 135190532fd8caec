#pragma once

// Runs the built qpos-tool as a child process, the way a shell would.

#include <string>
#include <vector>

namespace pos::testing {

struct ToolResult {
    int status = -1;  // exit status; 128 + signal number when killed by a signal
    std::string out;
    std::string err;
};

// The path of the qpos-tool built beside these tests.
std::string toolPath();

// Runs `program` with `args`, feeding `input` on standard input, and collects both outputs.
// Fails the calling test (and returns status -1) when the program cannot be started.
ToolResult runProgram(const std::string& program, const std::vector<std::string>& args,
                      const std::string& input = {});

// runProgram(toolPath(), ...).
ToolResult runTool(const std::vector<std::string>& args, const std::string& input = {});

}  // namespace pos::testing
