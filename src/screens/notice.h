// TNotice: a short message over the game (a save that could not be written, a file that cannot be
// loaded). It is laid over the picture only while the picture is presented, so the story keeps
// drawing under it untouched, and it goes after a few seconds of game time.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/rect.h"
#include "graphics/text_layout.h"

namespace tessel {

class TDIBBox;
class TDIBUnit;
class TextMeasure;

class TNotice {
 public:
  // How long a notice stays, in milliseconds of game time.
  static constexpr uint32_t kShownMs = 4000;

  explicit TNotice(TDIBBox& box);
  ~TNotice();
  TNotice(const TNotice&) = delete;
  TNotice& operator=(const TNotice&) = delete;

  // Shows `utf8_text` (replacing a notice shown before), broken into lines that fit the screen.
  void Show(std::string_view utf8_text);
  // Hides it; the area it covered is presented again.
  void Hide();
  // Counts the frame's time; hides the notice when its time is over.
  void Frame(uint32_t elapsed_ms);
  bool Visible() const { return visible_; }
  const std::string& Text() const { return text_; }
  Rect Bounds() const { return bounds_; }

  // Around each present: the notice is drawn over the screen, then the screen is put back.
  void Lay();
  void Lift();

 private:
  void DrawPanel();

  TDIBBox& box_;
  tagTXTLAYOUT layout_;
  std::unique_ptr<TextMeasure> measure_;
  std::unique_ptr<TDIBUnit> panel_;  // the notice as drawn
  std::unique_ptr<TDIBUnit> under_;  // the screen under it while it is laid
  std::vector<std::string> lines_;   // CP932
  std::string text_;                 // UTF-8
  Rect bounds_;
  uint32_t shown_ms_ = 0;
  bool visible_ = false;
  bool laid_ = false;
};

}  // namespace tessel
