// Shared command-line helpers.
#include "toolkit/cli.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "common/text.h"

namespace tessel::tools {

std::optional<std::string> ToCp932OrReport(std::string_view utf8) {
  auto out = Utf8ToCp932(utf8);
  if (!out) std::fprintf(stderr, "'%.*s' cannot be written in CP932\n", static_cast<int>(utf8.size()), utf8.data());
  return out;
}

std::optional<std::vector<uint8_t>> ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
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

bool WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::string tmp = path + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    if (!out) {
      std::error_code ec;
      std::filesystem::remove(tmp, ec);
      return false;
    }
  }
  std::error_code ec;
  std::filesystem::rename(tmp, path, ec);
  return !ec;
}

int Fail(std::string_view tool, std::string_view message) {
  std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(tool.size()), tool.data(), static_cast<int>(message.size()),
               message.data());
  return 1;
}

}  // namespace tessel::tools
