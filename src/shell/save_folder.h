// Where saves go: the configured save folder, else the installation's "Saves" folder, else (when that
// cannot be written, as for a system-wide installation) the per-user data folder.
#pragma once
#include <filesystem>

namespace tessel {

// $XDG_DATA_HOME, else $HOME/.local/share.
std::filesystem::path DataHome();

// A non-empty configured folder is used as it is. Otherwise install_folder/Saves when a file can be
// created there (the folder is created on the way), else DataHome()/tessel/Saves.
std::filesystem::path ChooseSaveFolder(const std::filesystem::path& install_folder,
                                       const std::filesystem::path& configured_save_folder);

}  // namespace tessel
