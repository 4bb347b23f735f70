// Choice of the save folder, with the per-user fallback for installations the user cannot write to.
#include "shell/save_folder.h"

#include <cstdlib>

#include "platform/files.h"

namespace tessel {

std::filesystem::path DataHome() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && *xdg) return xdg;
  const char* home = std::getenv("HOME");
  return std::filesystem::path(home && *home ? home : ".") / ".local" / "share";
}

std::filesystem::path ChooseSaveFolder(const std::filesystem::path& install_folder,
                                       const std::filesystem::path& configured_save_folder) {
  if (!configured_save_folder.empty()) return configured_save_folder;
  std::filesystem::path beside_game = install_folder / "Saves";
  if (platform::Files::FolderWritable(beside_game)) return beside_game;
  return DataHome() / "tessel" / "Saves";
}

}  // namespace tessel
