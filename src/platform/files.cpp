// Files of the installation and save folders: case-insensitive lookup, bounded reads and
// replace-by-rename writes.
#include "platform/files.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <system_error>

#include "common/paths.h"
#include "common/text.h"

namespace tessel::platform {
namespace {

namespace fs = std::filesystem;

std::optional<fs::path> FindBelow(const fs::path& folder, std::string_view name) {
  if (folder.empty() || name.empty()) return std::nullopt;
  return FindFileIgnoreCase(folder, Cp932PathToUtf8(name));
}

bool WriteFully(int fd, std::span<const uint8_t> bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes = bytes.subspan(static_cast<size_t>(n));
  }
  return true;
}

// Flushes the folder's entry list so that a rename survives a crash; failure only costs that.
void SyncFolder(const fs::path& folder) {
  int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

std::optional<fs::path> Files::FindInstalled(std::string_view name) const { return FindBelow(install_folder_, name); }

std::optional<fs::path> Files::FindSaved(std::string_view name) const { return FindBelow(save_folder_, name); }

fs::path Files::SavePath(std::string_view name) const {
  if (auto found = FindSaved(name)) return *found;
  return save_folder_ / Cp932PathToUtf8(name);
}

std::optional<std::vector<uint8_t>> Files::ReadAll(const fs::path& path, size_t limit) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::vector<uint8_t> bytes;
  constexpr size_t kChunk = 64 * 1024;
  bool ok = true;
  while (bytes.size() < limit) {
    size_t want = std::min(kChunk, limit - bytes.size());
    size_t at = bytes.size();
    bytes.resize(at + want);
    ssize_t n = ::read(fd, bytes.data() + at, want);
    if (n < 0 && errno == EINTR) {
      bytes.resize(at);
      continue;
    }
    if (n <= 0) {
      bytes.resize(at);
      ok = n == 0;
      break;
    }
    bytes.resize(at + static_cast<size_t>(n));
  }
  ::close(fd);
  if (!ok) return std::nullopt;
  return bytes;
}

bool Files::WriteReplacing(const fs::path& path, std::span<const uint8_t> bytes) {
  fs::path temp = path;
  temp += ".tmp";
  // O_NOFOLLOW: a link planted at the temporary name is not written through.
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) return false;  // nothing was created, so nothing to remove
  bool ok = WriteFully(fd, bytes) && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  if (ok) ok = ::rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) {
    ::unlink(temp.c_str());
    return false;
  }
  SyncFolder(path.parent_path());
  return true;
}

bool Files::CreateFolders(const fs::path& folder) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  return fs::is_directory(folder, ec);
}

bool Files::FolderWritable(const fs::path& folder) {
  if (!CreateFolders(folder)) return false;
  std::string probe = (folder / ".tessel-probe-XXXXXX").string();
  int fd = ::mkostemp(probe.data(), O_CLOEXEC);
  if (fd < 0) return false;
  ::close(fd);
  ::unlink(probe.c_str());
  return true;
}

}  // namespace tessel::platform
