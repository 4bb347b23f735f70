// TMenuMan: a clickable menu built from one picture set whose part names give its items, their
// states and its free parts; it draws through the compositor and reports through event slots.
//
// Sections: part names; item and free-part records; the menu (loading, switches, item access,
// drawing, pointer and key input, event slots); opening a menu from the archives; the standard
// interface sounds. Drawing is in menu_man_draw.cpp, input in menu_man_input.cpp.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/dib_unit.h"
#include "platform/file_io.h"

namespace tessel {

class TDIBBox;
class TMBF;
class TArcLoad;
namespace platform {
class SoundLibrary;
}

// ---- Part names ----

// Kind flags of an item: which pictures it has and whether it is a slider.
inline constexpr uint32_t kItemHasS = 1;
inline constexpr uint32_t kItemHasD = 2;
inline constexpr uint32_t kItemHasN = 4;
inline constexpr uint32_t kItemHasF = 8;
inline constexpr uint32_t kItemHasO = 16;
inline constexpr uint32_t kItemVertical = 32;
inline constexpr uint32_t kItemHorizontal = 64;

// Longest item or free-part name kept from a part name, in bytes.
inline constexpr size_t kMaxMenuNameBytes = 128;

// What a part name means: an item's picture ('S', 'D', 'N', 'F', 'O', with the slider flag of a
// 'V' or 'H' second character) or a free part ('P').
struct MenuPartName {
  char letter = 0;
  uint32_t slider = 0;  // kItemVertical, kItemHorizontal or 0
  std::string name;
};

// The meaning of one part name; none for a name shorter than 3 bytes or with another first letter.
std::optional<MenuPartName> ParseMenuPartName(std::string_view part_name);

// ---- Records ----

struct tagMENUITEM {
  uint8_t shown = 1;
  uint8_t enabled = 1;
  uint8_t focused = 0;   // recomputed at every draw
  uint8_t held = 0;      // draws S and takes no hits
  uint8_t selected = 0;  // at most one item of a menu (Select)
  uint8_t checked = 0;   // draws S; no focus or unfocus sound or event
  uint8_t toggle = 0;    // a click flips checked
  uint8_t dirty = 0;     // the look changed since the item was drawn
  // Pictures of the menu's picture set; any may be absent.
  TDIBUnit* S = nullptr;
  TDIBUnit* D = nullptr;
  TDIBUnit* N = nullptr;
  TDIBUnit* F = nullptr;
  TDIBUnit* O = nullptr;
  uint32_t kind = 0;  // kItem* flags
  int32_t ordinal = 0;
  int32_t minimum = 0;
  int32_t maximum = 0;
  int32_t value = 0;
  int32_t track_low = 2000;  // slider track ends along its axis, screen pixels
  int32_t track_high = -2000;
  int32_t knob_offset = 0;  // pixels from track low
  int32_t last_x = 0;       // where the picture was last drawn
  int32_t last_y = 0;
  double scale = 0;    // pixels per value unit; 0 when the slider cannot move
  int32_t grab_x = 0;  // pointer offset from the knob's corner when a drag began
  int32_t grab_y = 0;
  std::string name;

  bool IsSlider() const { return (kind & (kItemVertical | kItemHorizontal)) != 0; }
};

struct tagPARTSITEM {
  TDIBUnit* picture = nullptr;
  std::string name;
  int32_t ordinal = 0;
};

// ---- The menu ----

// Values passed to OnCommand for a cancel and for a click on a menu without items, and to OnSound.
inline constexpr int kMenuCancel = 99;
inline constexpr int kMenuClickAnywhere = 100;
inline constexpr int kMenuSoundClick = 0;
inline constexpr int kMenuSoundFocus = 1;
inline constexpr int kMenuSoundUnfocus = 2;
inline constexpr int kMenuSoundCancel = 3;

class TMenuMan {
 public:
  // Draws through `box` (its Screen is the screen).
  explicit TMenuMan(TDIBBox& box);
  // Reports OnMenuClose first, then frees everything.
  ~TMenuMan();
  TMenuMan(const TMenuMan&) = delete;
  TMenuMan& operator=(const TMenuMan&) = delete;

  // Builds the menu from the picture set at the handle's position (the handle is closed); `size`
  // bounds the set as for TMBF::Load. A set that cannot be read gives an empty menu.
  void Load(const std::string& path, platform::FileHandle handle, uint32_t size = 0);
  // Forgets the drag, the picture set, the items and the free parts.
  void Clear();

  // ---- Switches ----
  void SetShown(bool flag) { shown_ = flag; }
  void SetActive(bool flag) { active_ = flag; }
  // Also drops the focus, so that the next move finds it again.
  void SetLocked(bool flag);
  bool Shown() const { return shown_; }
  bool Active() const { return active_; }
  bool Locked() const { return locked_; }
  TDIBUnit* GetBase() const { return base_; }
  void SetBase(TDIBUnit* picture) { base_ = picture; }
  int ItemCount() const { return static_cast<int>(items_.size()); }
  int PartCount() const { return static_cast<int>(parts_.size()); }
  int Focus() const { return focus_; }
  const tagMENUITEM* Item(int index) const;

  bool cancel_on_right_click = false;
  bool auto_redraw = true;
  bool click_sound = true;
  TDIBUnit* background = nullptr;              // when set, pictures are composited over it; not owned
  std::string name;                            // the loaded path; owners may rename the menu
  std::string current_item;                    // last focused or clicked item, "CANCEL", "all"
  std::unique_ptr<TDIBUnit> attached_picture;  // lives exactly as long as the menu

  // ---- Item access (indexes outside the list do nothing and read as 0, empty or none) ----
  int FindItem(std::string_view item_name) const;
  std::string GetItemName(int index) const;
  void SetEnabled(int index, bool flag);
  bool GetEnabled(int index) const;
  void SetChecked(int index, bool flag);
  bool GetChecked(int index) const;
  void SetToggle(int index, bool flag);
  void Select(int index, bool flag);
  void SetHeld(int index, bool flag);
  void SetHeldByName(std::string_view item_name, bool flag);
  // Item (not index) flags the owners switch directly.
  void SetItemShown(int index, bool flag);
  TDIBUnit* GetNormalPicture(int index) const;
  TDIBUnit* GetFocusPicture(int index) const;
  TDIBUnit* GetPartPicture(int index) const;
  void SetMinimum(int index, int32_t v);
  void SetMaximum(int index, int32_t v);
  void SetValue(int index, int32_t v);
  int32_t GetMinimum(int index) const;
  int32_t GetMaximum(int index) const;
  int32_t GetValue(int index) const;
  bool IsDirty(int index) const;

  // ---- Drawing (menu_man_draw.cpp) ----
  // The whole menu: base picture, items in index order, the focused item's overlay; then OnDraw.
  void Draw();
  void DrawBase();
  void DrawPart(std::string_view part_name);
  // Draws the free part into the base picture, so that every later Draw shows it.
  void DrawPartToBase(std::string_view part_name);

  // ---- Pointer and keys (menu_man_input.cpp) ----
  // True when the focus changed.
  bool MouseMove(int32_t x, int32_t y);
  // A slider drag first, then MouseMove; true when either changed something.
  bool OnMouseMove(int32_t shift, int32_t x, int32_t y);
  // Button 0 left, 1 right; true when the click was consumed.
  bool MouseDown(int32_t button, int32_t shift, int32_t x, int32_t y);
  // Ends a drag; false.
  bool MouseUp();
  // Down and Right (and pad 2, 6) and Up and Left (pad 8, 4) move the focus over the items the
  // pointer could hit, wrapping; Enter (pad 0) clicks the focused item; Escape cancels as a right
  // click does when that cancels. True when the key was used.
  bool KeyDown(int32_t key);
  // The cancel of a right click: OnCommand with kMenuCancel.
  void Cancel();
  // The first item under (x, y) that takes hits, by its pixels; -1 when none.
  int HitTest(int32_t x, int32_t y) const;

  // ---- Event slots (an empty slot is skipped) ----
  std::function<void(int index)> OnCommand;        // click; kMenuCancel; kMenuClickAnywhere
  std::function<void(int index)> OnComFocus;       // focus moved onto an unchecked item
  std::function<void(int index)> OnComUnFocus;     // focus left all items from an unchecked item
  std::function<void(int ordinal)> OnValueChange;  // a slider's knob moved
  std::function<void(TMenuMan&)> OnDraw;           // end of every Draw
  std::function<void(TMenuMan&)> OnMenuClose;      // the menu is being destroyed
  std::function<void(int event)> OnSound;          // kMenuSound*

 private:
  tagMENUITEM* At(int index);
  const tagMENUITEM* At(int index) const;
  void AddPart(TDIBUnit* picture, const MenuPartName& part);
  // Sets one of the item's flags that change its look, marking it dirty when it changes.
  void SetLookFlag(int index, uint8_t tagMENUITEM::*flag, bool value);
  void RecomputeTrack(tagMENUITEM& item);
  void RecomputeKnob(tagMENUITEM& item);
  // Where the item's picture goes: its own position, moved along the track for a slider.
  Point DrawnPosition(const tagMENUITEM& item, const TDIBUnit& picture) const;
  bool TakesHits(const tagMENUITEM& item) const;
  void Put(TDIBUnit* picture, int32_t x, int32_t y, bool over_background);
  void CopyBackKnob(TDIBUnit* knob, int32_t x, int32_t y);
  void Sound(int event) const;
  // Makes `index` (or -1) the focus, with the sounds and events of a focus change; false when it
  // already was.
  bool ChangeFocus(int index);
  // Runs the focused item's command (the focus is a valid item).
  void ClickFocused();
  // Focus to the next (step 1) or previous (-1) item that takes hits, wrapping; false when none does.
  bool MoveFocus(int step);
  void DragTo(tagMENUITEM& item, int32_t position, bool round, bool& changed);

  TDIBBox& box_;
  std::unique_ptr<TMBF> set_;
  std::vector<std::unique_ptr<TDIBUnit>> kept_parts_;  // parts of a lazy set, kept for the menu's life
  std::vector<tagMENUITEM> items_;
  std::vector<tagPARTSITEM> parts_;
  TDIBUnit* base_ = nullptr;
  int drag_ = -1;  // index of the slider being dragged
  bool shown_ = false;
  bool active_ = false;
  bool locked_ = false;
  bool loaded_ = false;
  int focus_ = -1;
};

// ---- Opening a menu from the archives ----

// Looks "name" up in the main archive, then in the second (none skips it), and loads a menu from
// the archive that holds it; none when neither does.
std::unique_ptr<TMenuMan> OpenMenuFromArchives(TDIBBox& box, TArcLoad* main_archive, TArcLoad* second_archive,
                                               std::string_view entry_name);

// ---- Interface sounds ----

// The standard OnSound handler: the static sounds "click" for a click and "focus" for a focus, at
// volume 50; unfocus and cancel are silent.
std::function<void(int)> StandardMenuSound(platform::SoundLibrary& sound);

}  // namespace tessel
