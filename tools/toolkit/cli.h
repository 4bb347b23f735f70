// Command-line helpers shared by the tools: UTF-8 arguments to CP932, whole-file I/O, errors.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tessel::tools {

// Converts a UTF-8 name from the command line or a manifest to CP932; prints an error naming
// the text and returns empty when it has no CP932 form.
std::optional<std::string> ToCp932OrReport(std::string_view utf8);

std::optional<std::vector<uint8_t>> ReadWholeFile(const std::string& path);
// Writes through a temporary file renamed over the target, so a failed write keeps the old file.
bool WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes);

// True when "--help" or "-h" is among the arguments from `from` on.
bool WantsHelp(int argc, char** argv, int from = 1);

// One command of a tool: its name, how many arguments after the name it takes, and what runs it
// with those arguments.
struct ToolCommand {
  std::string_view name;
  int min_args = 0;
  int max_args = 0;  // -1: any number from min_args on
  std::function<int(const std::vector<std::string>&)> run;
};

// Prints `usage` for --help (exit 0); runs the named command when its argument count fits;
// otherwise prints the problem and the usage to standard error and returns 2.
int RunToolCommands(std::string_view tool, const char* usage, int argc, char** argv,
                    std::span<const ToolCommand> commands);

// Prints "TOOL: message" to standard error and returns exit code 1.
int Fail(std::string_view tool, std::string_view message);

}  // namespace tessel::tools
