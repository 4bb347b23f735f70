// TConfig: the configuration screen. A menu from "Data\コンフィグ.mbf" over the picture
// "SYS\コンフィグ", kept on the host's menu stack as "コンフィグ" while open. Every part of the set is
// a setting's value or an action, found by its name; a part the set lacks is left out. Each click
// stores its value in the system file's image and hands it to the player, the sound or the display
// at once; the font face is only chosen here (with its sample in the text window "設定") and the
// host applies it when the screen closes.
//
// Sections: opening, checks and clicks (config_screen.cpp); the keyboard's rows of settings
// (config_screen_keys.cpp).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tessel {

class ScreenHost;
class TMenuMan;

// The name of the screen's menu on the host's menu stack (UTF-8).
inline constexpr std::string_view kConfigMenuName = "コンフィグ";

// A numbered part's name: `prefix` + `number` in two digits ("sound_05").
std::string ConfigPartName(std::string_view prefix, int number);

// What the screen needs of the shell beyond the host when it opens.
struct ConfigOptions {
  std::vector<std::string> font_names;  // the faces offered, CP932, in order
  std::string font_name;                // the face in use
  bool over_story = false;              // opened over a running story: the save and load items work
};

class TConfig {
 public:
  explicit TConfig(ScreenHost& host);
  ~TConfig();
  TConfig(const TConfig&) = delete;
  TConfig& operator=(const TConfig&) = delete;

  // Draws the screen's picture, makes the menu, pushes it on the host's menu stack and checks the
  // parts of the current settings.
  void Open(const ConfigOptions& options);
  // The host popped the menu (the stack destroys it): the screen forgets it.
  void MenuClosed();
  bool IsOpen() const { return menu_ != nullptr; }

  // The menu's command handler: a click on item `index`, or the cancel (kMenuCancel).
  void Click(int index);
  // Up/Down move between the rows of settings, Left/Right change the focused row's value (or move
  // along a row of buttons), Enter chooses, Escape closes. True when the key was used.
  bool KeyDown(int key);

  // The face chosen on the screen and whether the face buttons were used.
  const std::string& EditingFont() const { return editing_font_; }
  bool FontChanged() const { return font_changed_; }
  TMenuMan* Menu() const { return menu_; }
  // Item of a part name, -1 when the set lacks it.
  int Find(std::string_view item_name) const;

 private:
  // Checks the parts of every setting from the system file, the player and the display.
  void CheckSettings();
  // Checks the part `prefix` + two digits of `number` among the `prefix` parts 1..count.
  void CheckNumbered(std::string_view prefix, int number, int count);
  void CheckPair(std::string_view on, std::string_view off, bool first);
  // Applies the setting of a part name; false when the name is none of the settings.
  bool ApplySetting(const std::string& name);
  void StepFont(int step);
  // The font sample in the text window "設定" (the menu's OnDraw).
  void DrawSample();
  void Redraw();
  // The number of the last "wait_" part the set has (at least 1).
  int LastWaitPart() const;

  // config_screen_keys.cpp
  // The rows of the screen that the set has, in reading order: each the items of one setting, or
  // one action button.
  std::vector<std::vector<int>> Rows() const;
  // Focuses `index` as the pointer would.
  void FocusItem(int index);
  void MoveRow(int step);
  void StepInRow(int step);

  ScreenHost& host_;
  TMenuMan* menu_ = nullptr;  // owned by the host's menu stack
  std::vector<std::string> font_names_;
  std::string editing_font_;
  bool font_changed_ = false;
  bool over_story_ = false;
};

}  // namespace tessel
