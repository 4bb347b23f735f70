// tessel-arc: creates, lists and extracts "ARCG" archives.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/text.h"
#include "formats/archive.h"
#include "platform/file_io.h"
#include "platform/message_box.h"
#include "toolkit/cli.h"

namespace {

namespace fs = std::filesystem;
using tessel::tools::Fail;
using tessel::tools::WantsHelp;

// Every message goes out through Fail with this name in front.
constexpr std::string_view kTool = "tessel-arc";

// The usage text goes to stderr with exit code 2 on misuse, and to stdout with code 0 for --help.
constexpr const char* kUsage =
    "usage: tessel-arc create OUT DIR\n"
    "       tessel-arc list ARCHIVE\n"
    "       tessel-arc extract ARCHIVE DIR\n"
    "\n"
    "create   packs every file below DIR into the archive OUT. An entry is named by its path\n"
    "         below DIR with \"\\\" between folders (\"DATA\\Cursor.bal\"); files directly in DIR\n"
    "         go to the folder with the empty name. Names are stored in CP932; entries are\n"
    "         written in sorted order, so the same folder always gives the same archive.\n"
    "list     prints one line per entry: name (UTF-8), offset, size and index within its\n"
    "         folder, separated by tabs.\n"
    "extract  writes every entry below DIR, creating folders; refuses names that would\n"
    "         leave DIR (\"..\" parts, absolute names).\n"
    "\n"
    "Each command accepts --help.\n";

// A name that is not valid CP932 still gets a lossy rendering, so listings and error messages
// never fail because of a bad name.
std::string ToUtf8ForDisplay(std::string_view cp932) {
  if (auto utf8 = tessel::Cp932ToUtf8(cp932)) return *utf8;
  return tessel::Cp932ToUtf8Lossy(cp932);
}

// ---- create

int Create(const std::string& out, const std::string& dir) {
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return Fail(kTool, "not a folder: " + dir);
  // Canonical forms of OUT and OUT.tmp let the walk below skip them when OUT lies inside DIR, so
  // the archive is never packed into itself.
  const fs::path out_path = fs::weakly_canonical(out, ec);
  const fs::path tmp_path = fs::weakly_canonical(out + ".tmp", ec);

  struct Source {
    std::string relative;  // UTF-8, "/" separated
    fs::path path;
  };
  std::vector<Source> sources;
  // increment(ec) stops the walk at the first error, and ec is checked once after the loop.
  for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code entry_ec;
    if (!it->is_regular_file(entry_ec)) continue;
    fs::path canonical = fs::weakly_canonical(it->path(), entry_ec);
    if (canonical == out_path || canonical == tmp_path) continue;  // the archive being written
    // generic_string gives "/" separators on every platform, which are turned into "\" below.
    sources.push_back({fs::relative(it->path(), dir).generic_string(), it->path()});
  }
  if (ec) return Fail(kTool, "cannot read folder " + dir + ": " + ec.message());
  // Sorting compares the UTF-8 bytes of the relative path, so "B/x" sorts before "a/x". This gives
  // the deterministic order the usage promises.
  std::sort(sources.begin(), sources.end(), [](const Source& a, const Source& b) { return a.relative < b.relative; });

  std::vector<tessel::ArchiveEntry> entries;
  for (const Source& src : sources) {
    // "\" is the archive's folder separator, so a file named "a\b" would read back as file b in
    // folder a.
    if (src.relative.find('\\') != std::string::npos)
      return Fail(kTool, "a backslash in a file or folder name cannot be stored: " + src.relative);
    std::string utf8_name = src.relative;
    std::replace(utf8_name.begin(), utf8_name.end(), '/', '\\');
    auto name = tessel::tools::ToCp932OrReport(utf8_name);
    if (!name) return Fail(kTool, "name has no CP932 form: " + src.relative);
    auto [folder, file] = tessel::SplitEntryName(*name);
    // Both limits are measured in CP932 bytes, where a two-byte character counts twice.
    if (folder.size() > tessel::kArchiveMaxNamePart || file.size() > tessel::kArchiveMaxNamePart)
      return Fail(kTool, "folder or file name longer than 127 bytes in CP932: " + src.relative);
    // Each new name is compared with every earlier entry, ignoring ASCII case in both folder and
    // file. For example, "DATA\a.bal" and "data\A.BAL" conflict.
    for (const auto& earlier : entries) {
      auto [earlier_folder, earlier_file] = tessel::SplitEntryName(earlier.Name);
      if (tessel::Cp932EqualIgnoreAsciiCase(earlier_folder, folder) &&
          tessel::Cp932EqualIgnoreAsciiCase(earlier_file, file))
        return Fail(kTool, "names differ only in letter case, the second could never be found: " +
                               ToUtf8ForDisplay(earlier.Name) + " and " + src.relative);
    }
    // Every file is held in memory until WriteArchive builds the whole image.
    auto data = tessel::tools::ReadWholeFile(src.path.string());
    if (!data) return Fail(kTool, "cannot read " + src.path.string());
    entries.push_back({std::move(*name), std::move(*data)});
  }
  auto image = tessel::WriteArchive(entries);
  // WriteArchive reports an image it cannot build by returning an empty one.
  if (image.empty()) return Fail(kTool, "too much data for one archive (over 4 GiB or 65535 folders)");
  if (!tessel::tools::WriteWholeFile(out, image)) return Fail(kTool, "cannot write " + out);
  return 0;
}

// ---- list and extract

bool OpenAndList(const std::string& archive, tessel::TArcLoad& arc, std::vector<tessel::ArchiveListing>& list) {
  // Errors are reported here and the function returns false, so List and Extract return exit code
  // 1 themselves.
  if (!arc.OpenArchive(archive)) {
    Fail(kTool, "cannot open as an archive: " + archive);
    return false;
  }
  auto entries = arc.ListEntries();
  if (!entries) {
    Fail(kTool, "damaged directory in " + archive);
    return false;
  }
  list = std::move(*entries);
  return true;
}

int List(const std::string& archive) {
  tessel::platform::StderrMessageBox box;
  // TArcLoad reports its own problems through the message box, and here they go to stderr.
  tessel::TArcLoad arc(&box);
  std::vector<tessel::ArchiveListing> list;
  if (!OpenAndList(archive, arc, list)) return 1;
  for (const auto& e : list)
    std::printf("%s\t%u\t%u\t%d\n", ToUtf8ForDisplay(e.Name).c_str(), e.Offset, e.Size, e.Index);
  return 0;
}

// The entry's path below the target folder, or empty with `why` set when it would not stay there.
std::optional<fs::path> SafeRelativePath(std::string_view cp932, std::string& why) {
  // The name is split on "\". Each part must be non-empty, not "." or "..", and free of "/". For
  // example, "DATA\..\x" is refused at "..", and "\x" is refused at its empty first part.
  auto utf8 = tessel::Cp932ToUtf8(cp932);
  if (!utf8) {
    why = "name is not valid CP932";
    return std::nullopt;
  }
  fs::path out;
  size_t start = 0;
  while (true) {
    size_t sep = utf8->find('\\', start);
    // When no separator is found, substr with npos takes the rest of the name.
    std::string_view part = std::string_view(*utf8).substr(start, sep == std::string::npos ? sep : sep - start);
    if (part.empty() || part == "." || part == ".." || part.find('/') != std::string_view::npos) {
      why = "name would leave the target folder or names no file";
      return std::nullopt;
    }
    // The path is built part by part from checked pieces, so no separator in a part can reach the
    // file system.
    out /= fs::path(std::string(part));
    if (sep == std::string::npos) break;
    start = sep + 1;
  }
  return out;
}

int Extract(const std::string& archive, const std::string& dir) {
  tessel::platform::StderrMessageBox box;
  tessel::TArcLoad arc(&box);
  std::vector<tessel::ArchiveListing> list;
  if (!OpenAndList(archive, arc, list)) return 1;

  // Check every name before writing anything.
  std::vector<fs::path> paths;
  // Every name is checked first, so one bad entry leaves DIR untouched.
  for (const auto& e : list) {
    std::string why;
    auto rel = SafeRelativePath(e.Name, why);
    if (!rel) return Fail(kTool, "refusing entry " + ToUtf8ForDisplay(e.Name) + ": " + why);
    paths.push_back(*rel);
  }

  // The archive is opened again here, to read entry bytes by offset; a negative size is treated as
  // unreadable.
  tessel::platform::ScopedHandle file(tessel::platform::OpenRead(archive));
  int64_t archive_size = tessel::platform::FileSize(file.get());
  if (archive_size < 0) return Fail(kTool, "cannot read " + archive);
  std::error_code ec;
  for (size_t i = 0; i < list.size(); ++i) {
    const auto& e = list[i];
    const std::string shown = ToUtf8ForDisplay(e.Name);
    // Only the first of names equal but for letter case can be found in the archive.
    bool hidden = std::any_of(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(i),
                              [&](const tessel::ArchiveListing& other) {
                                auto a = tessel::SplitEntryName(other.Name);
                                auto b = tessel::SplitEntryName(e.Name);
                                return tessel::Cp932EqualIgnoreAsciiCase(a.first, b.first) &&
                                       tessel::Cp932EqualIgnoreAsciiCase(a.second, b.second);
                              });
    if (hidden) {
      std::fprintf(stderr, "%s: skipping %s: an earlier entry has the same name\n", kTool.data(), shown.c_str());
      continue;
    }
    // The sum is done in 64 bits so it cannot wrap. For example, offset 0xFFFFFF00 plus size 0x200
    // exceeds 32 bits but is still caught.
    if (static_cast<uint64_t>(e.Offset) + e.Size > static_cast<uint64_t>(archive_size))
      return Fail(kTool, "entry " + shown + " lies outside the archive");
    std::vector<uint8_t> data(e.Size);
    if (!tessel::platform::SeekTo(file.get(), e.Offset) ||
        tessel::platform::ReadBytes(file.get(), data.data(), data.size()) != static_cast<long>(data.size()))
      return Fail(kTool, "cannot read entry " + shown);
    // paths[i] matches list[i] because both loops walk list in the same order.
    fs::path target = fs::path(dir) / paths[i];
    fs::create_directories(target.parent_path(), ec);
    if (ec) return Fail(kTool, "cannot create folder " + target.parent_path().string() + ": " + ec.message());
    if (!tessel::tools::WriteWholeFile(target.string(), data)) return Fail(kTool, "cannot write " + target.string());
  }
  return 0;
}

}  // namespace

// Exit codes are 2 for usage errors, 0 for success, and 1 when List or Extract cannot open the
// archive.
int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const std::string command = argv[1];
  // Help is checked before the argument count, so "create --help" prints the usage even with too
  // few arguments.
  if (tessel::tools::WantsHelp(argc, argv)) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (command == "create" && argc == 4) return Create(argv[2], argv[3]);
  if (command == "list" && argc == 3) return List(argv[2]);
  if (command == "extract" && argc == 4) return Extract(argv[2], argv[3]);
  // A known command with the wrong count gets its own message, separate from an unknown command.
  if (command == "create" || command == "list" || command == "extract") {
    std::fprintf(stderr, "%s: wrong number of arguments for %s\n\n%s", kTool.data(), command.c_str(), kUsage);
    return 2;
  }
  std::fprintf(stderr, "%s: unknown command '%s'\n\n%s", kTool.data(), command.c_str(), kUsage);
  return 2;
}
