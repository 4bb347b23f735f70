// Choice of the data and save folders, with the per-user save folder for installed prefixes and for
// installations the user cannot write to.
#include "shell/save_folder.h"

#include <cstdlib>
#include <system_error>

#include "common/paths.h"
#include "platform/files.h"

namespace tessel {

namespace fs = std::filesystem;

// An empty XDG_DATA_HOME counts as unset. When HOME is unset or empty too, the result is the
// relative "./.local/share", which resolves against the working directory.
fs::path DataHome() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && *xdg) return xdg;
  const char* home = std::getenv("HOME");
  return fs::path(home && *home ? home : ".") / ".local" / "share";
}

fs::path FirstFolderHolding(std::string_view name, const std::vector<fs::path>& folders) {
  for (const fs::path& folder : folders) {
    // Empty entries are skipped, and the name is matched whatever its case.
    if (!folder.empty() && FindFileIgnoreCase(folder, name)) return folder;
  }
  // With no match the first folder is returned, even if it is empty, and an empty list gives an
  // empty path.
  return folders.empty() ? fs::path() : folders.front();
}

fs::path InstalledFolder(const fs::path& program_folder, std::string_view from_program) {
  if (program_folder.empty() || from_program.empty()) return {};
  // The path is normalised without touching the disk, so "/usr/bin" with "../share/tessel" gives
  // "/usr/share/tessel" even when that folder does not exist.
  return (program_folder / from_program).lexically_normal();
}

bool IsInstalledFolder(const fs::path& folder, const fs::path& installed) {
  if (folder.empty() || installed.empty()) return false;
  std::error_code error;
  // The error_code overload turns a missing or unreadable folder into false instead of an
  // exception.
  return fs::equivalent(folder, installed, error);
}

fs::path ChooseSaveFolder(const fs::path& install_folder, const fs::path& configured_save_folder,
                          bool installed_prefix) {
  if (!configured_save_folder.empty()) return configured_save_folder;
  const fs::path per_user = DataHome() / "tessel" / "Saves";
  if (installed_prefix) return per_user;
  fs::path beside_game = install_folder / "Saves";
  // When the folder beside the game fails the writability check, the per-user folder is used
  // instead.
  if (platform::Files::FolderWritable(beside_game)) return beside_game;
  return per_user;
}

}  // namespace tessel
