/*
 * Shows a short notice over the game. Show converts the UTF-8 text to CP932, breaks it into lines
 * by measured glyph advances, sizes and centres the panel, and draws it once into panel_. Lay and
 * Lift must bracket each present: Lay saves the screen pixels under bounds_ into under_ and draws
 * the panel, and Lift copies them back. laid_ keeps the two paired. Frame counts game time, and
 * Hide lifts the notice and marks its area dirty.
 */
#include "screens/notice.h"

#include <algorithm>

#include "common/text.h"
#include "formats/dib_unit.h"
#include "graphics/compositor.h"
#include "graphics/glyph_rasterizer.h"
#include "screens/panel_drawing.h"

namespace tessel {
namespace {

constexpr int32_t kFontHeight = 22;
constexpr int32_t kTop = 16;
constexpr int32_t kPadding = 14;
constexpr int32_t kLineGap = 6;
constexpr int32_t kBorder = 2;
// 800 - 2 * (14 + 2) - 40 = 728 pixels of text per line.
constexpr int32_t kMaxTextWidth = 800 - 2 * (kPadding + kBorder) - 40;
// Light text on a dark panel: contrast far above 4.5:1.
constexpr Colour kPanel{36, 32, 58};
constexpr Colour kEdge{214, 188, 120};
constexpr Colour kText{255, 255, 255};

}  // namespace

TNotice::TNotice(TDIBBox& box) : box_(box) {
  layout_.Font.Name = std::string(kPanelFaceName);
  layout_.Font.Height = kFontHeight;
  measure_ = std::make_unique<TextMeasure>(layout_.Font);
}

TNotice::~TNotice() = default;

void TNotice::Show(std::string_view utf8_text) {
  // A notice already shown is lifted and its area marked dirty first, because the new panel can
  // have other bounds.
  Hide();
  text_ = std::string(utf8_text);
  // If the text cannot be converted to CP932, the notice shows "?" alone.
  const std::string cp932 = Utf8ToCp932(utf8_text).value_or(std::string("?"));
  // Lines break where the next character would not fit (and at new lines).
  lines_.assign(1, std::string());
  int32_t width = 0, widest = 0;
  for (size_t at = 0; at < cp932.size();) {
    // A lead byte in the last position stands alone, as in SplitCp932Characters.
    const size_t size = IsCp932LeadByte(static_cast<unsigned char>(cp932[at])) && at + 1 < cp932.size() ? 2 : 1;
    const std::string_view character(cp932.data() + at, size);
    at += size;
    if (character == "\n") {
      lines_.emplace_back();
      width = 0;
      continue;
    }
    const int32_t advance = measure_->Advance(character);
    // A new line starts only when the current line holds something, so a character wider than the
    // limit still goes alone on its own line instead of looping.
    if (width + advance > kMaxTextWidth && !lines_.back().empty()) {
      lines_.emplace_back();
      width = 0;
    }
    lines_.back().append(character);
    width += advance;
    widest = std::max(widest, width);
  }
  const int32_t line_height = measure_->Metrics().Height;
  const int32_t w = widest + 2 * (kPadding + kBorder);
  // The gap goes between lines only: two lines of height 24 give 2 * 30 - 6 + 32 = 86.
  const int32_t h =
      static_cast<int32_t>(lines_.size()) * (line_height + kLineGap) - kLineGap + 2 * (kPadding + kBorder);
  // The panel is centred across the screen and placed kTop pixels below its top.
  const int32_t left = (box_.ScreenWidth - w) / 2;
  bounds_ = {left, kTop, left + w, kTop + h};
  DrawPanel();
  shown_ms_ = 0;
  visible_ = true;
}

void TNotice::DrawPanel() {
  panel_ = std::make_unique<TDIBUnit>();
  panel_->CreateBlank(bounds_.right - bounds_.left, bounds_.bottom - bounds_.top, 24);
  // The whole panel is filled with the edge colour, then all but a kBorder-wide ring is filled
  // with the panel colour.
  FillBordered(box_, panel_.get(), {0, 0, panel_->Width, panel_->Height}, kBorder, kEdge, kPanel);
  const int32_t line_height = measure_->Metrics().Height;
  int32_t y = kBorder + kPadding;
  for (const std::string& line : lines_) {
    DrawTextIn(box_, panel_.get(), layout_, kBorder + kPadding, y, line, kText);
    y += line_height + kLineGap;
  }
}

void TNotice::Hide() {
  if (!visible_) return;
  Lift();
  visible_ = false;
  // The screen under the notice is shown again at the next present.
  if (box_.Screen) box_.Screen->AddDirtyEdges(bounds_.left, bounds_.top, bounds_.right - 1, bounds_.bottom - 1);
}

void TNotice::Frame(uint32_t elapsed_ms) {
  if (!visible_) return;
  shown_ms_ += elapsed_ms;
  if (shown_ms_ >= kShownMs) Hide();
}

void TNotice::Lay() {
  // laid_ stops a second Lay before Lift, which would otherwise save the notice itself as the
  // screen under it.
  if (!visible_ || laid_ || !box_.Screen || !panel_) return;
  if (!under_) under_ = std::make_unique<TDIBUnit>();
  // under_ is rebuilt at the panel's size on each Lay, since a new Show can change that size.
  under_->CreateBlank(panel_->Width, panel_->Height, 24);
  box_.Grab(under_.get(), box_.Screen.get(), bounds_.left, bounds_.top);
  box_.Draw(box_.Screen.get(), panel_.get(), bounds_.left, bounds_.top);
  laid_ = true;
}

void TNotice::Lift() {
  if (!laid_) return;
  // The saved pixels go back to the same place they were taken from.
  box_.CopyRect(box_.Screen.get(), bounds_.left, bounds_.top, under_.get(), 0, 0, under_->Width, under_->Height);
  laid_ = false;
}

}  // namespace tessel
