// Runs a built program through the shell for the tool tests, collecting its exit status and output.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace tessel::test {

struct CommandResult {
  int status = -1;     // the exit code; -1 when the command could not run or was killed
  std::string output;  // what the command wrote to its standard output (callers add 2>&1)
};

CommandResult RunCommand(const std::string& shell_command);

// A file a run wrote, whole; empty when it cannot be read.
std::string ReadText(const std::filesystem::path& path);

// Runs the built tool `tool` with each argument quoted for the shell, standard error joined to the
// output.
CommandResult RunTool(const std::string& tool, const std::vector<std::string>& args);

}  // namespace tessel::test
