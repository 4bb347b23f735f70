// Drawing a slot into a row: the row's normal and focus pictures receive the thumbnail and the
// texts, through the text windows "FileT" (date and title) and "FileM" (summary lines).
#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "common/text.h"
#include "graphics/compositor.h"
#include "menuman/menu_man.h"
#include "screens/save_panel.h"
#include "screens/save_slots.h"
#include "screens/screen_host.h"

namespace tessel {

namespace {

constexpr std::string_view kEmptySlot = "［セーブされていません］";
constexpr int kDateColour = 6;
constexpr int kTitleColour = 13;
constexpr int kSummaryColour = 15;
// Slot 4's title line is drawn in colour 10, set to a light green for it.
constexpr int kSlot4 = 4;
constexpr int kSlot4Colour = 10;
constexpr TextColour kSlot4Green{128, 255, 128};

// The text cut after the characters that fill `columns` full-width columns, so that a long
// summary line ends inside its row instead of running over the row's frame.
std::string FitColumns(const std::string& text, int columns) {
  size_t at = 0;
  const size_t width = static_cast<size_t>(std::max(columns, 0)) * 2;
  while (at < text.size()) {
    const size_t step = IsCp932LeadByte(static_cast<unsigned char>(text[at])) ? 2 : 1;
    if (at + step > width) break;
    at += step;
  }
  return text.substr(0, std::min(at, text.size()));
}

void DrawLine(TDIBBox& box, TDIBUnit* target, tagTXTLAYOUT* layout, int row, const std::string& text, int colour) {
  if (!layout) return;
  box.StartText(layout, row, text);
  layout->TextColour = static_cast<int16_t>(colour);
  box.DrawText(target, layout);
}

}  // namespace

void TSavePanel::DrawSlot(int row) {
  const int slot = Slot(row);
  const std::optional<SlotView> view = ReadSlotView(SlotFilePath(save_folder_, slot));
  row_empty_[static_cast<size_t>(row)] = !view;
  if (!page_menu_) return;
  TDIBBox& box = host_.Compositor();
  tagTXTLAYOUT* caption = box.FindLayout("FileT");
  tagTXTLAYOUT* summary = box.FindLayout("FileM");
  if (view) std::memcpy(thumbnail_->Pixels, view->thumbnail.data(), view->thumbnail.size());
  TDIBUnit* normal = page_menu_->GetNormalPicture(row);
  TDIBUnit* focus = page_menu_->GetFocusPicture(row);
  for (TDIBUnit* picture : {normal, focus}) {
    if (!picture || (picture == focus && focus == normal)) continue;
    if (!view) {
      DrawLine(box, picture, caption, 0, Utf8ToCp932(kEmptySlot).value_or(""), kDateColour);
      continue;
    }
    box.Draw(picture, thumbnail_.get(), kRowThumbnailX, kRowThumbnailY);
    DrawLine(box, picture, caption, 0, view->date, kDateColour);
    // Slot 4's green title leaves colour 10 as it found it for whatever is drawn later.
    const TextColour kept = box.TextPalette[kSlot4Colour];
    if (slot == kSlot4) box.TextPalette[kSlot4Colour] = kSlot4Green;
    DrawLine(box, picture, caption, 1, "    " + view->title, slot == kSlot4 ? kSlot4Colour : kTitleColour);
    box.TextPalette[kSlot4Colour] = kept;
    for (size_t i = 0; i < view->lines.size(); ++i) {
      const std::string line = " " + view->lines[i];
      DrawLine(box, picture, summary, static_cast<int>(i), summary ? FitColumns(line, summary->Columns) : line,
               kSummaryColour);
    }
  }
}

}  // namespace tessel
