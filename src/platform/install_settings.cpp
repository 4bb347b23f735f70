// Reading of the per-user installation settings file (an ini file with one section for the game).
#include "platform/install_settings.h"

#include <cstdlib>
#include <iterator>

#include "common/text.h"
#include "platform/files.h"

namespace tessel::platform {
namespace {

constexpr std::string_view kSection = "tessel.exe";
constexpr int kMaxScale = 8;
// A settings file is a few lines; anything larger is read only this far.
constexpr size_t kMaxFileBytes = 1 << 20;

std::string_view Trim(std::string_view s) {
  size_t begin = s.find_first_not_of(" \t");
  if (begin == std::string_view::npos) return {};
  size_t end = s.find_last_not_of(" \t");
  return s.substr(begin, end - begin + 1);
}

// A whole decimal number from 1 to kMaxScale; none for anything else.
std::optional<int> ParseScale(std::string_view value) {
  if (value.empty() || value.size() > 2) return std::nullopt;
  int n = 0;
  for (char c : value) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  if (n < 1 || n > kMaxScale) return std::nullopt;
  return n;
}

}  // namespace

std::filesystem::path ConfigHome() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg && *xdg) return xdg;
  const char* home = std::getenv("HOME");
  return std::filesystem::path(home && *home ? home : ".") / ".config";
}

std::filesystem::path InstallSettingsPath(const std::filesystem::path& config_home) {
  return config_home / "brindle" / "Install.ini";
}

InstallSettings ParseInstallSettings(std::string_view text) {
  InstallSettings settings;
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);  // UTF-8 byte-order mark
  bool in_section = false;
  // As with the profile reader on the original system, the first occurrence of a key wins.
  bool seen_folder = false, seen_save = false, seen_scale = false;
  while (!text.empty()) {
    size_t eol = text.find('\n');
    std::string_view line = Trim(text.substr(0, eol));
    text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 1);
    if (!line.empty() && line.back() == '\r') line = Trim(line.substr(0, line.size() - 1));
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line[0] == '[') {
      size_t close = line.find(']');
      in_section = close != std::string_view::npos && EqualsIgnoreAsciiCase(Trim(line.substr(1, close - 1)), kSection);
      continue;
    }
    size_t eq = line.find('=');
    if (!in_section || eq == std::string_view::npos) continue;
    std::string_view key = Trim(line.substr(0, eq));
    std::string_view value = Trim(line.substr(eq + 1));
    if (EqualsIgnoreAsciiCase(key, "FOLDER") && !seen_folder) {
      seen_folder = true;
      settings.folder = std::string(value);
    } else if (EqualsIgnoreAsciiCase(key, "SAVE_FOLDER") && !seen_save) {
      seen_save = true;
      settings.save_folder = std::string(value);
    } else if (EqualsIgnoreAsciiCase(key, "SCALE") && !seen_scale) {
      seen_scale = true;
      settings.scale = ParseScale(value);
    }
  }
  return settings;
}

InstallSettings ReadInstallSettings(const std::filesystem::path& path) {
  // Read as it is long, not into a buffer of the largest size (which cost a cleared megabyte).
  const std::optional<std::vector<uint8_t>> bytes = Files::ReadAll(path, kMaxFileBytes);
  if (!bytes) return {};
  return ParseInstallSettings(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
}

}  // namespace tessel::platform
