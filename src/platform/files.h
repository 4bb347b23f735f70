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

  // The whole file; none when it cannot be opened or read. Reads at most `limit` bytes.
  static std::optional<std::vector<uint8_t>> ReadAll(const std::filesystem::path& path, size_t limit = SIZE_MAX);
  // Writes `bytes` to path + ".tmp", flushes it to disk and renames it over `path`. On any failure the
  // temporary file is removed, the old file stays as it was, and false is returned.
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
