// TScore: the key menu. It shows which of the six character keys the reader holds and, once the
// keys meet the middle and outer rule, animates and offers the final story "Dream". Its menu lives on
// the main window's menu stack under "Score" while it is open.
#pragma once
#include <cstdint>
#include <memory>

#include "graphics/frame_timer.h"

namespace tessel {

class ScreenHost;
class TMenuMan;

// Ordinals of the key menu's items: the six keys in the order of the character keys' flags, then
// the final entry.
inline constexpr int kKeyMenuKeys = 6;
inline constexpr int kKeyMenuFinal = 6;
// Free parts of the key menu: 0 .. 11 the frames of the key animation, 12 the picture under them.
inline constexpr int kKeyMenuFrames = 12;
inline constexpr int kKeyMenuUnderAnimation = 12;

// Which keys the reader holds, in the order of the character keys; bit i for key i.
struct KeySet {
  uint8_t held = 0;
  bool Has(int key) const { return (held >> key) & 1; }
  // All four middle keys (Oruno, Tesmi, Kardel, Pirune) and at least one outer key (Velka, Zanoa).
  bool OpensFinal() const;
};

class TScore {
 public:
  explicit TScore(ScreenHost& host);
  ~TScore();
  TScore(const TScore&) = delete;
  TScore& operator=(const TScore&) = delete;

  // Shows the key menu over the screen with the focus under the pointer at (pointer_x, pointer_y).
  void OpenKeyMenu(int32_t pointer_x, int32_t pointer_y);
  // Takes the menu off the menu stack (which destroys it) and stops the animation.
  void CloseKeyMenu();
  // One call per frame in key-menu mode: the animation, when all keys are held.
  void Frame(uint32_t elapsed_ms);
  // Arrows move the focus over the menu; Enter on the final entry chooses it when all keys are held.
  // False for every other key (Escape, and Enter elsewhere, close the key menu in the shell).
  bool KeyDown(int key);

  bool Active() const { return active_; }
  bool AllKeys() const { return all_keys_; }
  const KeySet& Keys() const { return keys_; }
  // The menu while it is open; none once the menu stack destroyed it.
  TMenuMan* Menu() const { return menu_; }
  // The animation's frame last drawn, -1 before any.
  int DrawnFrame() const { return drawn_frame_; }

 private:
  KeySet ReadKeys();
  void Command(int ordinal);
  void DrawAnimation();

  ScreenHost& host_;
  TMenuMan* menu_ = nullptr;  // owned by the menu stack; cleared when the stack destroys it
  std::unique_ptr<CState> animation_;
  bool active_ = false;
  bool all_keys_ = false;
  KeySet keys_;
  int drawn_frame_ = -1;
};

}  // namespace tessel
