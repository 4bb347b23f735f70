// Shared command-line helpers.
#include "toolkit/cli.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "common/text.h"

namespace tessel::tools {

// The message quotes the UTF-8 text itself with an explicit length, because the view need not end
// in a NUL.
std::optional<std::string> ToCp932OrReport(std::string_view utf8) {
  auto out = Utf8ToCp932(utf8);
  if (!out) std::fprintf(stderr, "'%.*s' cannot be written in CP932\n", static_cast<int>(utf8.size()), utf8.data());
  return out;
}

std::optional<std::vector<uint8_t>> ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  // Copies the stream buffer until end of file. The extra parentheses keep the line from being
  // parsed as a function declaration.
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Only badbit counts as a failure; the eofbit set when the copy reaches the end is expected.
  if (in.bad()) return std::nullopt;
  return bytes;
}

bool WantsHelp(int argc, char** argv, int from) {
  for (int i = from; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") return true;
  }
  return false;
}

int RunToolCommands(std::string_view tool, const char* usage, int argc, char** argv,
                    std::span<const ToolCommand> commands) {
  // A help flag anywhere after the program name wins before the command is looked up: "tool build
  // --help x" prints the usage to standard output and returns 0.
  if (WantsHelp(argc, argv)) {
    std::fputs(usage, stdout);
    return 0;
  }
  if (argc < 2) {
    std::fputs(usage, stderr);
    return 2;
  }
  const std::string_view name = argv[1];
  const std::vector<std::string> args(argv + 2, argv + argc);
  const int count = static_cast<int>(args.size());
  for (const ToolCommand& command : commands) {
    if (command.name != name) continue;
    // A negative max_args means there is no upper bound: a command with minimum 2 and maximum -1
    // accepts 2 or more arguments. Only the first command with a matching name is tried.
    if (count >= command.min_args && (command.max_args < 0 || count <= command.max_args)) return command.run(args);
    std::fprintf(stderr, "%.*s: wrong number of arguments for %.*s\n\n%s", static_cast<int>(tool.size()), tool.data(),
                 static_cast<int>(name.size()), name.data(), usage);
    return 2;
  }
  std::fprintf(stderr, "%.*s: unknown command '%.*s'\n\n%s", static_cast<int>(tool.size()), tool.data(),
               static_cast<int>(name.size()), name.data(), usage);
  return 2;
}

bool WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  // The temporary file sits beside the target ("out.vpk.tmp"), so the rename stays within one
  // folder.
  std::string tmp = path + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    if (!out) {
      std::error_code ec;
      // A partly written temporary file is removed, and the target is never touched.
      std::filesystem::remove(tmp, ec);
      return false;
    }
  }
  std::error_code ec;
  // The target is replaced only after the whole content has been written and flushed. A rename
  // error is reported as false.
  std::filesystem::rename(tmp, path, ec);
  return !ec;
}

int Fail(std::string_view tool, std::string_view message) {
  std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(tool.size()), tool.data(), static_cast<int>(message.size()),
               message.data());
  return 1;
}

}  // namespace tessel::tools
