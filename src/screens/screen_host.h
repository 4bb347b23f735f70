// ScreenHost: what the screens (title, panels, dialogs, configuration, extras, key menu) ask of the
// main window. The shell's game flow implements it; the screens never include the shell.
#pragma once
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "screens/shell_mode.h"

namespace tessel {

class SystemFile;
class TDIBBox;
class TMenuMan;
class TScnPlay;

// Kinds of the yes/no dialogs.
inline constexpr int kDialogQuit = 1;
inline constexpr int kDialogTitle = 2;

class ScreenHost {
 public:
  virtual ~ScreenHost() = default;

  // ---- What the screens draw and read through
  virtual ShellMode Mode() const = 0;
  virtual TScnPlay& Player() = 0;
  virtual TDIBBox& Compositor() = 0;
  virtual SystemFile& System() = 0;
  virtual const std::filesystem::path& SaveFolder() const = 0;
  // Writes the system file now; false (and a message in the game) when it could not be written.
  virtual bool SaveSystemFile() = 0;
  // The handler every menu of the screens gives its OnSound slot.
  virtual std::function<void(int)> MenuSound() = 0;
  // The screen is presented in the next frame.
  virtual void RequestRedraw() = 0;
  virtual void ShowWaitCursor() = 0;
  virtual void ShowArrowCursor() = 0;
  // A short message shown over the game (UTF-8), e.g. a save that could not be written.
  virtual void Notify(std::string_view utf8_text) = 0;
  // Logs that a screen's data file (CP932 name) is missing or damaged; the screen opens without it.
  virtual void ReportMissing(std::string_view cp932_name) = 0;
  // The display: full screen or a window. A display that refuses the change stays as it was.
  virtual bool FullScreen() const = 0;
  virtual void SetFullScreen(bool on) = 0;

  // ---- Moves between the screens
  virtual void StartNewGame() = 0;
  virtual void StartDream() = 0;
  // False (the game stays where it was, the player told) when the file cannot be loaded.
  virtual bool LoadGame(const std::filesystem::path& path) = 0;
  virtual void ReturnToTitle() = 0;
  virtual void OpenExtras(int page) = 0;
  virtual void StartRecollection(const std::string& name, int page) = 0;
  virtual void OpenSaveLoad(bool save) = 0;
  virtual void CloseSaveLoad() = 0;
  virtual void EnterKeyMenu() = 0;
  virtual void LeaveKeyMenu() = 0;
  virtual void OpenConfig() = 0;
  virtual void CloseConfig() = 0;
  // A yes/no dialog from "data\" + `file` (CP932), of kind kDialogQuit or kDialogTitle.
  virtual void OpenDialog(std::string_view file, int kind, bool dims) = 0;
  // Music on unless the system file mutes it.
  virtual void ApplyMusicSwitch() = 0;

  // ---- The menu stack: screens that stay over the story as menus
  // Puts `menu` under `name` (replacing, in place, a menu of that name); returns it.
  virtual TMenuMan* PushMenu(const std::string& name, std::unique_ptr<TMenuMan> menu) = 0;
  // Destroys the first menu of that name; false when there is none.
  virtual bool PopMenu(const std::string& name) = 0;
};

}  // namespace tessel
