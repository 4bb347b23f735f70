// Picture commands: the picture slots ('G' records), composing them, the drawing units, the scene
// clear of a new background and the slots of a restored game. Showing with transitions, overlays
// and frame animations live in picture_transitions.cpp, picture_overlays.cpp and
// picture_frame_animation.cpp.
#include "scenario/pictures/picture_commands.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "common/fixed_field.h"
#include "common/text.h"
#include "formats/animation.h"
#include "formats/archive.h"
#include "graphics/compositor.h"
#include "platform/message_box.h"
#include "scenario/records/run_state.h"

namespace tessel {
namespace {

// Index of a slot record for a slot number of the records: 0..7, and 10 for the top slot.
int SlotIndex(int slot) {
  // Slot 10 maps to index 8, the last record; 8, 9 and any other number give -1, which callers
  // treat as no slot.
  if (slot >= 0 && slot <= 7) return slot;
  if (slot == kTopSlot) return kPictureSlots - 1;
  return -1;
}

}  // namespace

PictureCommands::PictureCommands(platform::Clock& clock, platform::MessageBox& messages, const bool& skip_active,
                                 const bool& skip_this_frame)
    : clock_(clock), messages_(messages), skip_active_(skip_active), skip_this_frame_(skip_this_frame) {}

PictureCommands::~PictureCommands() {
  // Without a compositor no units were created, so there is nothing to delete.
  if (!box_) return;
  for (int i = 0; i < kPictureSlots; ++i) DeleteSlotUnit(i);
  // These are the four screen-sized units created in Bind.
  for (TDIBUnit* unit : {bg_, msg_, work_, fade_}) box_->DeleteUnit(unit);
}

void PictureCommands::AttachArchives(TArcLoad* pictures, TArcLoad* resource, TArcLoad* resource2) {
  picture_archive_ = pictures;
  resource_ = resource;
  resource2_ = resource2;
}

// std::exchange hands back the collected requests and leaves empty ones, so each request is
// delivered once.
PictureRequests PictureCommands::TakeRequests() { return std::exchange(requests_, {}); }

void PictureCommands::Bind(TDIBBox* box) {
  // Binding happens only once and only to a compositor with a screen; later calls are ignored.
  if (box_ || !box || !box->Screen) return;
  box_ = box;
  const int32_t w = box->ScreenWidth, h = box->ScreenHeight;
  bg_ = box->NewGdiUnit(w, h, "Bg");
  msg_ = box->NewUnit(w, h, "Msg");
  work_ = box->NewUnit(w, h, "Work");
  fade_ = box->NewUnit(w, h, "Fade");
}

void PictureCommands::DeleteSlotUnit(int index) {
  // The entry is nulled even without a compositor, so a second call finds null and does nothing.
  if (box_ && units_[index]) box_->DeleteUnit(units_[index]);
  units_[index] = nullptr;
}

void PictureCommands::Compose() {
  if (!box_) return;
  // Only indices 0..7 are composed, in order, so later slots draw over slot 0; the top slot at
  // index 8 is not drawn here.
  for (int i = 0; i < 8; ++i) {
    TDIBUnit* unit = units_[i];
    // The place is the slot's offset plus the unit's own offset.
    if (unit && unit->HasImage) box_->Draw(work_, unit, slots_[i].x + unit->PosX, slots_[i].y + unit->PosY);
  }
}

void PictureCommands::Reset() {
  for (int i = 0; i < kPictureSlots; ++i) DeleteSlotUnit(i);
  slots_ = {};
  overlays_.clear();
  ReleasePictureSets();
  ReleaseAnimations();
  keep_window_ = false;
  close_sub_window_ = false;
  effect_ = level_ = target_ = step_ = mode_ = 0;
  saved_state_ = kStateReading;
  EndFrameAnimation();
  reveal_frame_ = 0;
  reveal_area_ = {};
}

// ---- slots and showing

void PictureCommands::SetSlot(int slot, int x, int y, std::string_view name) {
  const int index = SlotIndex(slot);
  // Unknown slot numbers are ignored.
  if (index < 0) return;
  // An empty name clears the slot and its unit.
  if (name.empty()) {
    DeleteSlotUnit(index);
    slots_[index] = GPIC{};
    return;
  }
  TArcLoad* archive = OpenPicture(name);
  // When the picture is missing, OpenPicture has already shown the message and the slot keeps its
  // old picture.
  if (!archive) return;
  TDIBUnit* unit = nullptr;
  if (box_) {
    // The top slot's unit is named "EFF"; the others are "PIC0" to "PIC7".
    const std::string unit_name = index == kPictureSlots - 1 ? "EFF" : "PIC" + std::to_string(index);
    unit = box_->LoadUnitSized(archive->Handle, archive->EntrySize, unit_name);
  }
  // The entry is closed once the unit is loaded, whether or not there is a compositor.
  archive->CloseEntry();
  // A new slot-0 picture is a new background. It asks for the seen-mark only when a picture
  // archive exists, clears the scene and overlays, and empties slots 1..7. The top slot is kept.
  if (index == 0) {
    if (picture_archive_) {
      requests_.seen = std::string(name);
      Ask(PictureAsk::kMarkSeen);
    }
    Ask(PictureAsk::kClearScene);
    overlays_.clear();
    for (int i = 1; i <= 7; ++i) {
      DeleteSlotUnit(i);
      slots_[i] = GPIC{};
    }
  }
  // The old unit is deleted only after the new picture has opened, so a failed open leaves it in
  // place.
  DeleteSlotUnit(index);
  units_[index] = unit;
  GPIC& rec = slots_[index];
  CopyField(rec.name, name);
  rec.status = 1;
  rec.x = static_cast<int16_t>(x);
  rec.y = static_cast<int16_t>(y);
  Ask(PictureAsk::kFramesStale);
}

// ---- scene helpers

void PictureCommands::ClearSlotBookkeeping() {}

void PictureCommands::ReleaseSlots() {
  for (int i = 0; i < kPictureSlots; ++i) DeleteSlotUnit(i);
  slots_ = {};
}

void PictureCommands::RestoreSlots(const std::array<GPIC, kPictureSlots>& slots) {
  ReleaseSlots();
  for (int i = 0; i < kPictureSlots; ++i) {
    const GPIC& rec = slots[i];
    // The top slot and records not in use are copied as they are, without loading a picture.
    if (i == kPictureSlots - 1 || rec.status != 1) {
      slots_[i] = rec;
      continue;
    }
    TArcLoad* archive = OpenPicture(FieldText(rec.name));
    // When the picture is missing, the slot stays empty as ReleaseSlots left it.
    if (!archive) continue;
    if (box_) units_[i] = box_->LoadUnitSized(archive->Handle, archive->EntrySize, "PIC" + std::to_string(i));
    archive->CloseEntry();
    slots_[i] = rec;
    if (box_ && units_[i] && units_[i]->HasImage) {
      // Restored pictures are drawn straight onto the background rather than composed into the
      // work unit.
      box_->Draw(bg_, units_[i], rec.x + units_[i]->PosX, rec.y + units_[i]->PosY);
    }
  }
  // The composition without overlays, which removed overlays restore from.
  if (box_) box_->CopyAll(work_, bg_);
}

void PictureCommands::CopyBackgroundToScreen() {
  if (box_) box_->Draw(nullptr, bg_, 0, 0);
  Redraw();
}

TArcLoad* PictureCommands::OpenPicture(std::string_view name) {
  TArcLoad* pictures = picture_archive_;
  // The resource archive is tried only when there is no picture archive at all; a picture archive
  // that lacks the entry ends in the message.
  if (pictures && pictures->OpenEntry(name, false)) return pictures;
  if (!pictures) {
    // Without the picture archive the pictures are loose ".bmp" entries of the resource archive.
    TArcLoad* resources = resource_;
    if (resources && resources->OpenEntry(std::string(name) + ".bmp", false)) return resources;
  }
  // The message prefix is converted from UTF-8 to CP932 once, on first use, and is empty if the
  // conversion fails.
  static const std::string missing = Utf8ToCp932("存在しないＣＧ:").value_or("");
  messages_.ShowMessage("", missing + std::string(name));
  return nullptr;
}

// ---- screens of the shell

bool PictureCommands::ShowScreenPicture(std::string_view name) {
  TArcLoad* archive = OpenPicture(name);
  if (!archive) return false;
  TDIBUnit picture;
  picture.LoadPicture(archive->Handle, archive->EntrySize, false);
  archive->CloseEntry();
  // The picture is a local unit drawn straight onto the screen; the slots and the background are
  // left untouched.
  if (box_ && picture.HasImage) box_->Draw(nullptr, &picture, picture.PosX, picture.PosY);
  Redraw();
  return true;
}

void PictureCommands::RestoreBackground(const Rect& rect) {
  // Empty or inverted rectangles are ignored: for example, left 10 and right 10 draw nothing.
  if (!box_ || rect.right <= rect.left || rect.bottom <= rect.top) return;
  box_->CopyRect(nullptr, rect.left, rect.top, bg_, rect.left, rect.top, rect.right - rect.left,
                 rect.bottom - rect.top);
  Redraw();
}

}  // namespace tessel
