// Files of the installation and save folders: case-insensitive lookup, bounded reads and
// replace-by-rename writes.
#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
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

// A file that must not be replaced: no write permission for its owner, or none for this process.
bool WriteProtected(const fs::path& path, const struct stat& st) {
  return (st.st_mode & S_IWUSR) == 0 || ::access(path.c_str(), W_OK) != 0;
}

// Reads a regular file (following a final link or not); non-blocking open, so that a pipe or a
// device planted at the name cannot hang the reader before it is refused.
std::optional<FileContents> ReadOpened(const fs::path& path, size_t limit, bool follow_link) {
  const int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | (follow_link ? 0 : O_NOFOLLOW);
  const int fd = ::open(path.c_str(), flags);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return std::nullopt;
  }
  FileContents contents;
  contents.modified = static_cast<int64_t>(st.st_mtime);
  std::vector<uint8_t>& bytes = contents.bytes;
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
  return contents;
}

}  // namespace

void IgnoreFileSizeLimitSignal() { std::signal(SIGXFSZ, SIG_IGN); }

std::optional<fs::path> Files::FindInstalled(std::string_view name) const { return FindBelow(install_folder_, name); }

std::optional<fs::path> Files::FindSaved(std::string_view name) const { return FindBelow(save_folder_, name); }

fs::path Files::SavePath(std::string_view name) const {
  if (auto found = FindSaved(name)) return *found;
  return save_folder_ / Cp932PathToUtf8(name);
}

std::optional<std::vector<uint8_t>> Files::ReadAll(const fs::path& path, size_t limit) {
  std::optional<FileContents> contents = ReadOpened(path, limit, true);
  if (!contents) return std::nullopt;
  return std::move(contents->bytes);
}

std::optional<FileContents> Files::ReadRegularFile(const fs::path& path, size_t limit) {
  return ReadOpened(path, limit, false);
}

bool Files::WriteReplacing(const fs::path& path, std::span<const uint8_t> bytes) {
  struct stat old {};
  const bool exists = ::lstat(path.c_str(), &old) == 0;
  if (exists && (!S_ISREG(old.st_mode) || WriteProtected(path, old))) return false;
  fs::path temp = path;
  temp += ".tmp";
  // A temporary file left by a write that was cut short goes first. O_EXCL with O_NOFOLLOW: whatever
  // else holds the name (a folder, a planted link) is not written through and the write fails.
  if (::unlink(temp.c_str()) != 0 && errno != ENOENT) return false;
  const mode_t mode = exists ? (old.st_mode & 0777) : 0644;
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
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
