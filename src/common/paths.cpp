// Backslash mapping, CP932 names as file-system names, and case-insensitive lookup below a folder.
#include "common/paths.h"

#include <system_error>

#include "common/text.h"

namespace tessel {

std::string BackslashToSlash(std::string_view path) {
  std::string out(path);
  for (char& c : out)
    if (c == '\\') c = '/';
  return out;
}

std::string Cp932PathToUtf8(std::string_view cp932) {
  std::string slashed(cp932);
  for (size_t i = 0; i < slashed.size(); ++i) {
    // A lead byte always takes the next byte with it, so a trail byte of 0x5C is never turned into
    // "/".
    if (IsCp932LeadByte(static_cast<unsigned char>(slashed[i]))) {
      ++i;  // the trail byte belongs to this character, even when it is 0x5C
    } else if (slashed[i] == '\\') {
      slashed[i] = '/';
    }
  }
  auto utf8 = Cp932ToUtf8(slashed);
  // When the bytes are not valid CP932, the slashed bytes are returned unconverted.
  return utf8 ? *utf8 : slashed;
}

std::optional<std::filesystem::path> FindFileIgnoreCase(const std::filesystem::path& folder,
                                                        std::string_view relative) {
  namespace fs = std::filesystem;
  std::string rel = BackslashToSlash(relative);
  fs::path current = folder;
  size_t start = 0;
  // The condition uses <= so that the last component is still reached. For example,
  // "Data\\Pic.png" becomes "Data/Pic.png" and is split into "Data", then "Pic.png", where end
  // equals the size and the loop stops.
  while (start <= rel.size()) {
    size_t end = rel.find('/', start);
    if (end == std::string::npos) end = rel.size();
    std::string part = rel.substr(start, end - start);
    start = end + 1;
    // Empty parts (from leading, doubled or trailing slashes) and "." are skipped. An empty
    // relative path breaks out at once and yields the folder itself.
    if (part.empty() || part == ".") {
      if (end == rel.size()) break;
      continue;
    }
    std::error_code ec;
    fs::path exact = current / part;
    // The exact name is tried first, which avoids scanning the directory.
    if (fs::exists(exact, ec)) {
      current = exact;
    } else {
      bool found = false;
      // On an error the iteration is empty. The first case-insensitive match wins, and the
      // standard leaves entry order unspecified.
      for (const auto& entry : fs::directory_iterator(current, ec)) {
        if (EqualsIgnoreAsciiCase(entry.path().filename().string(), part)) {
          current = entry.path();
          found = true;
          break;
        }
      }
      if (!found) return std::nullopt;
    }
    if (end == rel.size()) break;
  }
  std::error_code ec;
  // This check is what rejects a missing folder when no component was ever looked up.
  if (!fs::exists(current, ec)) return std::nullopt;
  return current;
}

}  // namespace tessel
