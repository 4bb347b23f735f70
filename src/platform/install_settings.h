// Per-user installation settings: the ini file $XDG_CONFIG_HOME/brindle/Install.ini (by default
// ~/.config/brindle/Install.ini), section [tessel.exe], keys FOLDER, SAVE_FOLDER and SCALE.
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tessel::platform {

struct InstallSettings {
  // FOLDER: the installation folder (UTF-8 path); none when the key is absent. Present but empty
  // means the game is not installed properly.
  std::optional<std::string> folder;
  // SAVE_FOLDER: the save folder; empty when absent.
  std::string save_folder;
  // SCALE: the whole factor the 800 x 600 picture is shown at in a window (1 to 8); none when
  // absent or not a number in that range (the window then chooses from the desktop's size).
  std::optional<int> scale;
};

// The configuration folder: $XDG_CONFIG_HOME, else $HOME/.config.
std::filesystem::path ConfigHome();
// The settings file inside a configuration folder.
std::filesystem::path InstallSettingsPath(const std::filesystem::path& config_home);
// Parses the text of the file. Lines outside [tessel.exe], comments (";" or "#"), blank lines and
// lines without "=" are ignored; keys compare without regard to case; values are trimmed.
InstallSettings ParseInstallSettings(std::string_view text);
// Reads the file; a missing or unreadable file gives the empty settings.
InstallSettings ReadInstallSettings(const std::filesystem::path& path);

}  // namespace tessel::platform
