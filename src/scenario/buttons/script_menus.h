// Script menus of the scenario player: the two menus a scenario opens from ".mbf" menu files
// ('.' 20 to 23), built and drawn by the menu manager, their item control ('.' 26 to 33, 41), the
// seen-filters and the selected-item value, and the mouse routing to them.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "common/rect.h"

namespace tessel {

class PictureCommands;
class RecordView;
class ScenarioSound;
class ScriptButtons;
class TArcLoad;
class TDIBBox;
class TMenuMan;
class TScenarioImage;

// What the script menus use of the player's: the pictures (the work unit behind menu 1, the
// background a chosen item of menu 2 copies), the sound (the menus' own sounds), the buttons (a menu
// takes their place), the resident file (walked by a restore), the last pointer position, the
// picture and file read marks (the seen-filters) and the external-command hook (the menus report
// focus and close to it).
struct MenuParts {
  PictureCommands& pictures;
  ScenarioSound& sound;
  ScriptButtons& buttons;
  const TScenarioImage& image;
  const Point& pointer;
  std::function<bool(std::string_view)> picture_seen;
  std::function<bool(std::string_view)> file_seen;
  std::function<void(std::string_view)> report;
};

// What the menus ask of the player after a call: the screen redrawn; the message window hidden
// (its visible mark cleared, the visibility and skip-or-auto hooks told) because a menu took the
// scene's place.
struct MenuRequests {
  bool redraw = false;
  bool hide_window = false;
};

class ScriptMenus {
 public:
  explicit ScriptMenus(MenuParts parts);
  ~ScriptMenus();
  // The compositor the menus are drawn in and the archives menu files come from (any may be null).
  void AttachCompositor(TDIBBox* box) { box_ = box; }
  void AttachArchives(TArcLoad* resource, TArcLoad* resource2) {
    resource_ = resource;
    resource2_ = resource2;
  }
  // What was asked since the last call; the pending requests are cleared.
  MenuRequests TakeRequests();
  bool RedrawPending() const { return requests_.redraw; }

  void Open1(std::string_view name);  // '.' 20: from "Data\" + name, main archive then the second
  void Close1();                      // '.' 21: the screen back from the work unit
  void Open2(std::string_view name);  // '.' 22: from the main archive only, no seen-filters
  void Close2();                      // '.' 23
  void DestroyAll();                  // both menus, without restoring the screen
  // A restored game's menu 1: the save holds only its name and shown flag, so the item records
  // ('.' 26 to 28, 30, 33, 41) between the menu's last opening record in the resident file and the
  // read position are applied again, and the seen-filter records before that opening.
  //
  // Limits: the resident file is walked from its start to the read position in file order, without
  // following control flow. A record in a branch that was not taken (skipped by an if or else) or
  // behind a jump that passed over it is applied as if it had run; a record that ran several times
  // (a loop) is applied once, in file order rather than the order it ran in; records that ran in
  // another file (a called file, or the file before a jump into this one) do not come back, nor do
  // items changed by clicks. Without an opening record in the file the menu opens with the
  // seen-filters as they are (cleared by the restore).
  void Restore1(std::string_view name, bool shown);
  // Item records ('.' 26 to 28, 30, 33, 41): the filters set, or menu 1's items changed.
  void ItemRecord(const RecordView& record);
  void EnableItem(std::string_view item);  // '.' 27
  // '.' 28: empty: none; "ALL": all; "*prefix": items starting with prefix; else the named item.
  void DisableItems(std::string_view pattern);
  void HideItem(std::string_view item);    // '.' 33
  void SelectItem(std::string_view item);  // '.' 41
  void Redraw();                           // '.' 5: the open menus drawn again

  // Mouse routing: true when a menu changed its focus or took the click. An item chosen by the
  // click is handed over by TakeChoice after the menu has finished with it.
  bool MouseMove(int x, int y);
  bool MouseDown(int button, int x, int y);
  // Keys of the menu manager (Up, Down, Enter and their numeric-pad twins), offered to the menus in
  // the order clicks reach them; true when a menu used the key. A chosen item as after a click.
  bool KeyDown(int key);
  // The target of the item chosen by the last click or key, none when none was; a choice from menu
  // 2 has copied the background to the screen first. The player jumps there and reads on.
  std::optional<std::string> TakeChoice();

  bool AnyOpen() const { return menu1_ != nullptr || menu2_ != nullptr; }
  bool Open1IsOpen() const { return menu1_ != nullptr; }
  const std::string& Menu1Name() const { return name1_; }
  // Menu 1 can be hidden while it stays open (a restored game whose menu was hidden); a hidden
  // menu is not drawn and takes no input.
  bool Menu1Shown() const;
  void SetMenu1Shown(bool shown);
  // The focused item of menu 1; -1 for none.
  int Menu1Focus() const;
  const std::string& Menu2Name() const { return name2_; }
  // The menus themselves; none when closed.
  TMenuMan* Menu1() const { return menu1_.get(); }
  TMenuMan* Menu2() const { return menu2_.get(); }

  // '.' 26 and '.' 30 seen-filters, and the selected-menu-item value ('.' 29). The filters belong
  // to the game that set them: Reset, Stop and a restore clear them (ClearSeenFilters); a new
  // background does not.
  bool picture_filter = false;
  bool scenario_filter = false;
  void ClearSeenFilters() { picture_filter = scenario_filter = false; }
  int selected_item = 0;

 private:
  // Loads "Data\" + name, wires its slots and puts it over the screen; none when it is in neither
  // archive it may come from.
  std::unique_ptr<TMenuMan> Load(std::string_view name, bool second_archive, bool first_menu);
  // A menu takes the scene's place for input: the buttons go and the message window is hidden.
  void ClearForMenu();
  void ApplySeenFilters(TMenuMan& menu);
  // Clears the screen behind menu 1 and draws it, then menu 2 on top.
  void DrawMenus();
  // Offers an input to menu 2, then menu 1, until one takes it; the menu that took it (the screen
  // marked dirty), none when neither did.
  template <typename Offer>
  TMenuMan* OfferTopFirst(Offer offer);
  MenuParts parts_;
  TDIBBox* box_ = nullptr;
  TArcLoad* resource_ = nullptr;
  TArcLoad* resource2_ = nullptr;
  MenuRequests requests_;
  std::unique_ptr<TMenuMan> menu1_;
  std::unique_ptr<TMenuMan> menu2_;
  std::string name1_;
  std::string name2_;
  struct Choice {
    std::string target;
    bool copy_background = false;  // menu 2 copies the background to the screen first
  };
  std::optional<Choice> choice_;
};

}  // namespace tessel
