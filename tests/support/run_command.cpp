// Runs a command through popen and collects its output and exit status.
#include "support/run_command.h"

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace tessel::test {

// If popen fails, the result keeps status -1 and empty output. The pipe is read to its end before
// pclose, so the command is never left blocked on a full pipe.
CommandResult RunCommand(const std::string& shell_command) {
  CommandResult result;
  FILE* pipe = ::popen(shell_command.c_str(), "r");
  if (!pipe) return result;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) result.output.append(buf, n);
  const int status = ::pclose(pipe);
  // A command ended by a signal reports -1 instead of an exit code.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

namespace {

// The string is wrapped in single quotes, and each embedded quote closes the quoting, adds an
// escaped quote and reopens it: it's becomes 'it'\''s'.
std::string ShellQuote(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

}  // namespace

CommandResult RunTool(const std::string& tool, const std::vector<std::string>& args) {
  std::string command = ShellQuote(std::string(TESSEL_TOOLS_DIR) + "/" + tool);
  for (const std::string& arg : args) command += " " + ShellQuote(arg);
  // The redirection is appended after quoting so that the shell applies it rather than passing it
  // on as an argument.
  return RunCommand(command + " 2>&1");
}

// Binary mode keeps the bytes exactly as written, with no newline translation.
std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace tessel::test
