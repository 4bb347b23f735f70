// Choices, script buttons and link words of the scenario player: the one list of buttons made by
// '?', '$' and 'B' records, the focus under the mouse and the keys, clicks that jump to a button's
// target, and the hot zones of link words in the message text.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tessel {

class TScnPlay;
class TDIBUnit;
struct ButtonLook;

inline constexpr int kMaxScriptButtons = 64;
inline constexpr size_t kButtonRecordSize = 254;  // bytes of one record in the saved state

// A choice or script button.
struct tagSBUTTON {
  std::string resource;  // kind 0: text box name; 1, 2, 3: ".bal" name; 4: picture-set name
  std::string label;     // button name, or the choice text
  std::string target;    // jump target; one starting with "." makes no jump
  int x = 0, y = 0;
  int left = 0, top = 0, right = 0, bottom = 0;  // hit rectangle (kind 3: right = hovered region)
  int kind = 0;           // 0 text box, 1 ".bal" still, 2 ".bal" animation, 3 ".bal" regions, 4 picture set
  int register_slot = 0;  // kind 3: receives the hovered region index (saved in `bottom`)
};

// A word of the message text marked as a link: its text and rectangle on screen.
struct LINKWORDS {
  std::string word;
  int left = 0, top = 0, right = 0, bottom = 0;
};

class ScriptButtons {
 public:
  explicit ScriptButtons(TScnPlay& player);
  ~ScriptButtons();

  // ---- records (the player has stopped skipping before '?' and '$')
  void Choice(std::string_view label, std::string_view target);  // '?'
  void Layout(int x, int y, int dx, int dy);                     // '$' '['
  void Remove(std::string_view name);                            // '$' '-'
  // '$' define: kind 'M', 'A', 'O', or the first character of a text box name.
  void Define(int x, int y, std::string_view name, std::string_view target, std::string_view kind_and_box);
  void RegionButton(int register_slot, std::string_view resource, std::string_view label,
                    std::string_view target);  // 'B'
  // Every button's look removed, the list emptied, focus and clicked button forgotten.
  void ClearAll();
  void ClearTextButtonNames() { text_button_names_.clear(); }
  // A restored game's buttons at their saved rectangles.
  void Restore(std::vector<tagSBUTTON> buttons);

  // ---- input
  // Recomputes the focused button and the hovered hot zone for a mouse position.
  void Hover(int x, int y);
  // Left click or Enter on the focused button; false when there is none.
  bool ClickFocused();
  void FocusNext();
  void FocusPrevious();
  bool HasFocus() const { return focused_ >= 0; }
  int Focused() const { return focused_; }
  const LINKWORDS* HoveredHotZone() const;

  // ---- link words
  void AddHotZone(LINKWORDS zone) { hot_zones_.push_back(std::move(zone)); }
  void ReleaseHotZones();

  // ---- state
  const std::vector<tagSBUTTON>& List() const { return buttons_; }
  const std::vector<std::string>& TextButtonNames() const { return text_button_names_; }
  const std::vector<LINKWORDS>& HotZones() const { return hot_zones_; }
  // The button has what it is drawn from (a restored button whose resource is gone has not).
  bool Usable(int index) const;

  // ---- frames
  // Steps the animated buttons (every animating frame).
  void StepAnimations();

 private:
  // Makes the look of a button from its resource (text box, ".bal", picture set); false when the
  // resource is missing.
  bool MakeLook(tagSBUTTON& button, ButtonLook& look);
  // Loads what a picture-set or animated button is drawn from when it is not loaded yet: the set
  // from the resource archives, the ".bal" from "DATA\" + name.
  void LoadResource(const tagSBUTTON& button);
  bool MakeTextLooks(tagSBUTTON& button, ButtonLook& look, std::string_view box_name, int x, int y);
  void Add(tagSBUTTON button, ButtonLook look);
  void Focus(int index);
  void ClearFocus();
  // The keys focus what the mouse can: never a region button (it has no look of its own), nor an
  // animated button once one has been clicked (hover skips them too).
  bool KeyFocusable(int index) const;
  // Draws the button's normal or focused look over what lay under it.
  void DrawLook(int index, bool focused);
  // Puts back what lay under the button.
  void Erase(int index);
  void Unhighlight();

  TScnPlay& player_;
  std::vector<tagSBUTTON> buttons_;
  std::vector<ButtonLook> looks_;  // one per button, in the same order
  int focused_ = -1;
  int last_focused_ = -1;
  int clicked_ = -1;  // last clicked animated button
  int layout_x_ = 0, layout_y_ = 0, layout_dx_ = 0, layout_dy_ = 0;
  std::vector<std::string> text_button_names_;
  uint8_t normal_color_ = 15;
  uint8_t focus_color_ = 6;
  std::vector<LINKWORDS> hot_zones_;
  int hovered_zone_ = -1;
  std::unique_ptr<TDIBUnit> highlight_;  // the screen under the hovered zone's underline
  int highlight_x_ = 0, highlight_y_ = 0;
};

}  // namespace tessel
