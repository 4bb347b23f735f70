// Script menus of the scenario player: the two menus a scenario opens from ".mbf" menu files
// ('.' 20 to 23), their item control ('.' 26 to 33, 41), the seen-filters and the selected-item
// value, and the mouse routing to them.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tessel {

class TScnPlay;

class ScriptMenus {
 public:
  explicit ScriptMenus(TScnPlay& player);
  ~ScriptMenus();

  void Open1(std::string_view name);       // '.' 20: from "Data\" + name
  void Close1();                           // '.' 21
  void Open2(std::string_view name);       // '.' 22
  void Close2();                           // '.' 23
  void DestroyAll();                       // both menus, without restoring the screen
  void EnableItem(std::string_view item);  // '.' 27
  // '.' 28: empty: none; "ALL": all; "*prefix": items starting with prefix; else the named item.
  void DisableItems(std::string_view pattern);
  void HideItem(std::string_view item);    // '.' 33
  void SelectItem(std::string_view item);  // '.' 41
  void Redraw();                           // '.' 5: the open menus drawn again

  // Mouse routing: true when a menu took the event.
  bool MouseMove(int x, int y);
  bool MouseDown(int button, int x, int y);

  bool AnyOpen() const { return open1_ || open2_; }
  bool Open1IsOpen() const { return open1_; }
  const std::string& Menu1Name() const { return name1_; }
  // Menu 1 can be hidden while it stays open (a restored game whose menu was hidden); a hidden
  // menu is not drawn and takes no input.
  bool Menu1Shown() const { return open1_ && shown1_; }
  void SetMenu1Shown(bool shown);
  // The focused item of menu 1; -1 for none (a menu starts without focus).
  int Menu1Focus() const { return focus1_; }
  const std::string& Menu2Name() const { return name2_; }
  // Patterns of items disabled by '.' 28: item names, "ALL" and "*prefix", kept as given.
  const std::vector<std::string>& DisablePatterns() const { return disable_patterns_; }

  // '.' 26 and '.' 30 seen-filters, and the selected-menu-item value ('.' 29).
  bool picture_filter = false;
  bool scenario_filter = false;
  int selected_item = 0;

 private:
  bool MenuFileExists(std::string_view name, bool second_archive) const;

  TScnPlay& player_;
  bool open1_ = false;
  bool open2_ = false;
  bool shown1_ = false;
  int focus1_ = -1;
  std::string name1_;
  std::string name2_;
  std::vector<std::string> disable_patterns_;
  std::vector<std::string> hidden_;
  std::string selected_;
};

}  // namespace tessel
