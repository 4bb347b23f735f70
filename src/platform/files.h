// Files of the installation and the save folder: lookup by name whatever its case, whole-file reads,
// and writes that go to a temporary file renamed over the old one, so that a failed write never
// destroys what was there before.
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tessel::platform {

// A file's bytes with its modification time.
struct FileContents {
  std::vector<uint8_t> bytes;
  int64_t modified = 0;  // seconds since 1970 (UTC)
};

// Makes a write beyond the process's file-size limit fail with EFBIG instead of ending the process
// with SIGXFSZ, so that a save over the limit is an ordinary failed save. For programs' main.
void IgnoreFileSizeLimitSignal();

class Files {
 public:
  Files() = default;
  Files(std::filesystem::path install_folder, std::filesystem::path save_folder)
      : install_folder_(std::move(install_folder)), save_folder_(std::move(save_folder)) {}

  void SetInstallFolder(std::filesystem::path folder) { install_folder_ = std::move(folder); }
  void SetSaveFolder(std::filesystem::path folder) { save_folder_ = std::move(folder); }
  const std::filesystem::path& InstallFolder() const { return install_folder_; }
  const std::filesystem::path& SaveFolder() const { return save_folder_; }

  // `name` (CP932 bytes, "\" or "/" between folders) below the installation or save folder, found
  // whatever the case of its components; none when absent.
  std::optional<std::filesystem::path> FindInstalled(std::string_view name) const;
  std::optional<std::filesystem::path> FindSaved(std::string_view name) const;
  // The path a save-folder file of that name is written to (an existing file's own case is kept).
  std::filesystem::path SavePath(std::string_view name) const;

  // The whole file; none when it cannot be opened or read, or is not a regular file (a folder, a
  // pipe, a device). Reads at most `limit` bytes.
  static std::optional<std::vector<uint8_t>> ReadAll(const std::filesystem::path& path, size_t limit = SIZE_MAX);
  // The same for a file that must be a regular file itself (a symbolic link is refused), with its
  // modification time: how saved games are read.
  static std::optional<FileContents> ReadRegularFile(const std::filesystem::path& path, size_t limit);
  // Writes `bytes` to a temporary file in the same folder, flushes it to disk, closes it, renames it
  // over `path` and flushes the folder. Refused without writing when `path` exists and is not a
  // regular file (a folder, a link) or is write-protected. On any failure (disk full, file too
  // large, read-only folder) the temporary file is removed, the old file stays as it was, and false
  // is returned. A process that can hit a file-size limit ignores SIGXFSZ so that the write fails
  // instead of ending it.
  static bool WriteReplacing(const std::filesystem::path& path, std::span<const uint8_t> bytes);
  // Creates the folder and its missing parents; true when it exists afterwards.
  static bool CreateFolders(const std::filesystem::path& folder);
  // True when a file can be created in the folder (it is created with its parents when missing).
  static bool FolderWritable(const std::filesystem::path& folder);

 private:
  std::filesystem::path install_folder_;
  std::filesystem::path save_folder_;
};

}  // namespace tessel::platform
