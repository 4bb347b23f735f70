// Choices, script buttons and link words of the scenario player: the one list of buttons made by
// '?', '$' and 'B' records, the focus under the mouse and the keys, clicks that jump to a button's
// target, and the hot zones of link words in the message text.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessel {

class PictureCommands;
class ScenarioSound;
class TArcLoad;
class TDIBBox;
class TDIBUnit;
struct ButtonLook;
struct ScenarioVariables;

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

// What the buttons use of the player's: the pictures (the background and work units, the picture
// sets buttons are drawn from), the sound (focus and click), the variables (a region button writes
// the hovered region), the player's hidden-window flag (no link word is hovered while the window is
// hidden) and its hover-veto hook.
struct ButtonParts {
  PictureCommands& pictures;
  ScenarioSound& sound;
  ScenarioVariables& variables;
  const bool& window_hidden;
  const std::function<bool(const tagSBUTTON&)>& hover_veto;
};

// What the buttons ask of the player after a call: the screen redrawn; the message window wiped
// off the screen by a layout record (it counts as hidden: visible marks cleared, the visibility
// hook).
struct ButtonRequests {
  bool redraw = false;
  bool window_wiped = false;
};

class ScriptButtons {
 public:
  explicit ScriptButtons(const ButtonParts& parts);
  ~ScriptButtons();
  // The compositor the buttons are drawn in and the archive ".bal" buttons come from (either may
  // be null).
  void AttachCompositor(TDIBBox* box) { box_ = box; }
  void AttachArchive(TArcLoad* resource) { resource_ = resource; }
  // What was asked since the last call; the pending requests are cleared.
  ButtonRequests TakeRequests();
  bool RedrawPending() const { return requests_.redraw; }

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
  // Left click or Enter on the focused button, in two steps around the player's completion of the
  // text being revealed: BeginClick plays the click and draws the focus off (false, doing nothing,
  // when no usable button is focused); FinishClick starts a clicked animation again and, for a
  // button whose target jumps, clears the buttons and returns the target.
  bool BeginClick();
  std::optional<std::string> FinishClick();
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
  // Steps the animated buttons (every animating frame); none in states 3 and 17.
  void StepAnimations(int state);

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

  void Redraw() { requests_.redraw = true; }

  ButtonParts parts_;
  TDIBBox* box_ = nullptr;
  TArcLoad* resource_ = nullptr;
  ButtonRequests requests_;
  int clicking_ = -1;  // the button between BeginClick and FinishClick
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
