// Where the game's data and saves are: the data folder when the installation settings name none
// (beside the program, else the installed prefix's data folder), and the save folder (the configured
// one, else the data folder's "Saves", else the per-user data folder).
#pragma once
#include <filesystem>
#include <string_view>
#include <vector>

namespace tessel {

// $XDG_DATA_HOME, else $HOME/.local/share.
std::filesystem::path DataHome();

// The first of `folders` that holds `name` (whatever its case); the first folder when none does, so
// that start-up reports the file missing where it looked first.
std::filesystem::path FirstFolderHolding(std::string_view name, const std::vector<std::filesystem::path>& folders);

// The installed prefix's data folder, given the program's folder and the path from the prefix's
// program folder to its data folder ("../share/tessel"); empty when either is empty.
std::filesystem::path InstalledFolder(const std::filesystem::path& program_folder, std::string_view from_program);

// Whether `folder` is the installed prefix's data folder (`installed`, which may be empty).
bool IsInstalledFolder(const std::filesystem::path& folder, const std::filesystem::path& installed);

// A non-empty configured folder is used as it is. Data in an installed prefix keeps its saves in
// DataHome()/tessel/Saves, so that the game writes nothing into the prefix. Otherwise
// install_folder/Saves when a file can be created there (the folder is created on the way), else
// DataHome()/tessel/Saves.
std::filesystem::path ChooseSaveFolder(const std::filesystem::path& install_folder,
                                       const std::filesystem::path& configured_save_folder,
                                       bool installed_prefix = false);

}  // namespace tessel
