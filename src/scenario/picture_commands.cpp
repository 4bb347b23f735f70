// Picture commands: slot records, the transition and window-effect state machines, overlays,
// frame-animation timing, scrolling of slot 0 and the picture-set list. This version keeps the
// records and runs every waiting state with its timing; composing the pictures into the
// compositor's units is added on top of it.
//
// Sections: slots and showing; transitions; window effects; overlays and picture sets; frame
// animations; scrolling; scene helpers.
#include "scenario/picture_commands.h"

#include <algorithm>
#include <cstring>

#include "common/byte_reader.h"
#include "common/text.h"
#include "graphics/archive.h"
#include "graphics/compositor.h"
#include "scenario/message_windows.h"
#include "scenario/scn_play.h"
#include "scenario/script_menus.h"

namespace tessel {
namespace {

// Zero-fills the whole field before copying at most N - 1 bytes, so the field always ends in a
// terminator; a 70-byte name in a 64-byte field keeps its first 63 bytes.
template <size_t N>
void CopyField(std::array<char, N>& field, std::string_view text) {
  field.fill(0);
  if (!text.empty()) std::memcpy(field.data(), text.data(), std::min(text.size(), N - 1));
}

// Index of a slot record for a slot number of the records: 0..7, and 10 for the top slot.
int SlotIndex(int slot) {
  if (slot >= 0 && slot <= 7) return slot;
  // The top slot's record is the last one, kPictureSlots - 1; any other slot number gives -1, and
  // SetSlot then does nothing.
  if (slot == kTopSlot) return kPictureSlots - 1;
  return -1;
}

// One duration unit of the frame table lasts this long: a stored duration of 3 holds a frame for
// 99 ms.
constexpr uint32_t kFrameMs = 33;
// At most this many bytes of the entry are read; frame i's duration is at 1140 + 16 * i, so the
// 255th frame's four bytes end at byte 5208, inside this header.
constexpr size_t kFrameAnimationHeader = 5228;
constexpr size_t kFrameTableOffset = 1140;
constexpr int kMaxAnimationFrames = 255;

}  // namespace

PictureCommands::PictureCommands(TScnPlay& player) : player_(player) {}

PictureCommands::~PictureCommands() {
  // Units exist only after Bind; without a box there is nothing to delete.
  if (!box_) return;
  for (int i = 0; i < kPictureSlots; ++i) DeleteSlotUnit(i);
  for (TDIBUnit* unit : {bg_, msg_, work_, fade_}) box_->DeleteUnit(unit);
}

void PictureCommands::Bind(TDIBBox* box) {
  // Binds once: later calls, or a box without a screen, leave the first binding and its units in
  // place.
  if (box_ || !box || !box->Screen) return;
  box_ = box;
  const int32_t w = box->ScreenWidth, h = box->ScreenHeight;
  // Bg holds the picture on screen; Work is where Compose builds the next picture before Show or a
  // transition copies or blends it onto Bg.
  bg_ = box->NewGdiUnit(w, h, "Bg");
  msg_ = box->NewUnit(w, h, "Msg");
  work_ = box->NewUnit(w, h, "Work");
  fade_ = box->NewUnit(w, h, "Fade");
}

void PictureCommands::DeleteSlotUnit(int index) {
  if (box_ && units_[index]) box_->DeleteUnit(units_[index]);
  units_[index] = nullptr;
}

void PictureCommands::Compose() {
  if (!box_) return;
  // Only slots 0..7 are composed; the top slot's record is not drawn here. Each picture goes at
  // its slot offset plus the unit's own position.
  for (int i = 0; i < 8; ++i) {
    TDIBUnit* unit = units_[i];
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
  // The transition state is zeroed and a later transition resumes reading unless it sets another
  // state.
  effect_ = level_ = target_ = step_ = mode_ = 0;
  saved_state_ = kStateReading;
  frame_durations_.clear();
}

// ---- slots and showing

void PictureCommands::SetSlot(int slot, int x, int y, std::string_view name) {
  const int index = SlotIndex(slot);
  if (index < 0) return;
  // An empty name empties the slot: its unit is deleted and its record zeroed.
  if (name.empty()) {
    DeleteSlotUnit(index);
    slots_[index] = GPIC{};
    return;
  }
  TArcLoad* archive = player_.PictureArchive();
  bool found = false;
  TDIBUnit* unit = nullptr;
  if (archive) {
    // The entry is closed whenever an archive exists, found or not; the top slot's unit is named
    // "EFF", the others "PIC" plus the index.
    found = archive->OpenEntry(name, false);
    if (found && box_) {
      const std::string unit_name = index == kPictureSlots - 1 ? "EFF" : "PIC" + std::to_string(index);
      unit = box_->LoadUnitSized(archive->Handle, archive->EntrySize, unit_name);
    }
    archive->CloseEntry();
  }
  // On a missing picture, or no archive at all, a message names it and the slot keeps its old unit
  // and record.
  if (!found) {
    static const std::string missing = Utf8ToCp932("存在しないＣＧ:").value_or("");
    player_.Messages().ShowMessage("", missing + std::string(name));
    return;
  }
  // Slot 0 is the background: setting it marks the picture seen, clears the scene and overlays,
  // and empties slots 1..7.
  if (index == 0) {
    player_.MarkPictureSeen(name);
    player_.ClearScene();
    overlays_.clear();
    for (int i = 1; i <= 7; ++i) {
      DeleteSlotUnit(i);
      slots_[i] = GPIC{};
    }
  }
  DeleteSlotUnit(index);
  // Without a box the unit is null, but the record is still filled so a restore can load it later.
  units_[index] = unit;
  GPIC& rec = slots_[index];
  CopyField(rec.name, name);
  // Status 1 marks a filled slot; RestoreSlots reloads only records with this status.
  rec.status = 1;
  rec.x = static_cast<int16_t>(x);
  rec.y = static_cast<int16_t>(y);
  MessageWindows& windows = player_.Windows();
  // Every window loses its frame-drawn bit so its frame is drawn again over the new picture.
  for (int i = 0; i < windows.Count(); ++i) windows.Record(i).flags &= ~kWindowFrameDrawn;
}

void PictureCommands::Show(int effect) {
  Compose();
  // No transition for effect 0, quality 2 or while keep_window_ is set: the composed picture goes
  // straight to Bg and the screen.
  if (effect == 0 || quality_ == 2 || keep_window_) {
    if (box_) {
      box_->CopyAll(bg_, work_);
      box_->Draw(nullptr, bg_, 0, 0);
    }
    HideWindows();
    // With the menus' picture filter on, the player waits for input instead of reading on.
    player_.SetState(player_.Menus().picture_filter ? kStateWaitPlayer : kStateReading);
    player_.MarkDirty();
    return;
  }
  effect_ = effect;
  level_ = 0;
  target_ = 255;
  // With level 0, target 255 and step 64, StepTransition blends at 64, 128 and 192 and ends when
  // the level reaches 256.
  step_ = 64;
  mode_ = 1;
  HideWindows();
  if (box_) box_->Draw(nullptr, bg_, 0, 0);  // the old picture, which the effect starts from
  saved_state_ = kStateReading;
  player_.SetState(kStateTransition);
}

void PictureCommands::HideWindows() {
  player_.Windows().SetVisible(false);
  player_.CallWindowVisibility(false);
}

// ---- transitions

// Every effect runs as a cross-fade of the new picture over the old one at its level.
void PictureCommands::StepTransition() {
  // A step of at least 1 keeps the level rising even when step_ is 0, so the transition always
  // ends.
  level_ += std::max(step_, 1);
  player_.MarkDirty();
  if (level_ >= target_) {
    EndTransition();
    return;
  }
  // Work is blended over Bg at the current level straight onto the screen; Bg itself changes only
  // in EndTransition.
  if (box_) box_->Blend(nullptr, work_, bg_, 0, 0, level_, 0);
}

void PictureCommands::EndTransition() {
  if (box_) {
    box_->CopyAll(bg_, work_);
    box_->Draw(nullptr, bg_, 0, 0);
  }
  // The state saved when the transition began is resumed, unless the picture filter makes the
  // player wait.
  player_.SetState(player_.Menus().picture_filter ? kStateWaitPlayer : saved_state_);
  player_.MarkDirty();
  MessageWindows& windows = player_.Windows();
  // A pending sub-window close is handled first; otherwise frameless windows are laid out, shown,
  // and the player's status, skip or auto, file-loaded and hover hooks run.
  if (close_sub_window_) {
    windows.CloseSubWindow();
    windows.RedrawAll();
    close_sub_window_ = false;
  } else if (windows.Frameless()) {
    windows.RedrawAll();
    windows.SetVisible(true);
    player_.MarkStatusDirty();
    player_.CallSkipOrAutoChanged();
    player_.CallFileLoaded();
    player_.RecomputeHover();
  }
}

void PictureCommands::Redisplay() {
  // As in Show, quality 2 or keep_window_ skip the fade; the sub window is closed and the pages
  // laid out again at once.
  if (quality_ == 2 || keep_window_) {
    player_.Windows().CloseSubWindow();
    player_.Windows().RedrawAll();
    HideWindows();
    player_.SetState(kStateReading);
    player_.MarkDirty();
    return;
  }
  Compose();
  effect_ = 25;
  level_ = 0;
  target_ = 255;
  // Quality 0 fades in 8-level steps, 32 frames; other qualities take 4 frames of 64.
  step_ = quality_ == 0 ? 8 : 64;
  saved_state_ = kStateReading;
  player_.SetState(kStateTransition);
}

void PictureCommands::SetTransitionSteps(int steps) {
  // Counts outside 1..64, such as 0 or 65, fall back to the default.
  transition_steps_ = (steps < 1 || steps > 64) ? kDefaultTransitionSteps : steps;
}

// Quality 2 turns transitions off in Show and Redisplay.
void PictureCommands::SetQuality(int quality) { quality_ = std::clamp(quality, 0, 2); }

// ---- window effects

void PictureCommands::WindowEffect(int effect) {
  player_.Windows().ClearVisibleMarks();
  HideWindows();
  effect_ = effect;
  player_.SetState(kStateWindowTransition);
  player_.MarkDirty();
}

void PictureCommands::StepWindowEffect() {
  // The window effect ends on its first step: reading resumes and the hover is recomputed.
  player_.SetState(kStateReading);
  player_.RecomputeHover();
  player_.MarkDirty();
}

// ---- overlays and picture sets

bool PictureCommands::Overlay(char kind, uint8_t mode, bool remove, std::string_view argument) {
  const size_t dot = argument.find('.');
  const std::string_view file = argument.substr(0, dot);
  const std::string_view name = dot == std::string_view::npos ? std::string_view() : argument.substr(dot + 1);
  int16_t overlay_kind;
  switch (kind) {
    case 'O':
      overlay_kind = 0;
      break;
    case 'M':
      overlay_kind = 1;
      break;
    case 'A':
      overlay_kind = 2;
      break;
    default:
      return false;
  }
  auto same = [&](const OverlayRecord& o) {
    return o.kind == overlay_kind && std::string_view(o.file.data()) == file && std::string_view(o.name.data()) == name;
  };
  if (remove) {
    std::erase_if(overlays_, same);
    if (kind == 'A' && waited_animation_ == argument) waited_animation_.clear();
    player_.MarkDirty();
    return false;
  }
  if (kind == 'A') player_.SetSkip(false);
  if (overlays_.size() < static_cast<size_t>(kMaxOverlays)) {
    OverlayRecord rec;
    CopyField(rec.file, file);
    CopyField(rec.name, name);
    rec.kind = overlay_kind;
    overlays_.push_back(rec);
  }
  player_.MarkDirty();
  if (kind == 'A' && mode == 'w') {
    waited_animation_ = std::string(argument);
    player_.SetState(kStateAnimationWait);
    return true;
  }
  if (kind == 'M' && mode == 'H') player_.SetState(kStatePictureSequence);
  return false;
}

// Without a running animation to wait for, the wait ends at once.
void PictureCommands::StepAnimationWait() {
  // The state is set to waiting before Advance is called, so Advance runs from that state.
  waited_animation_.clear();
  CopyBackgroundToScreen();
  player_.SetState(kStateWaitPlayer);
  player_.Advance();
}

void PictureCommands::StepSequence() {
  player_.SetState(kStateReading);
  player_.MarkDirty();
}

void PictureCommands::LoadPictureSet(std::string_view name) {
  // The key is the name up to its last dot: "set.dat" becomes "set"; a name without a dot is kept
  // whole. Each key is listed once.
  std::string key(name.substr(0, name.rfind('.')));
  if (std::find(picture_sets_.begin(), picture_sets_.end(), key) == picture_sets_.end()) {
    picture_sets_.push_back(std::move(key));
  }
}

// The stored key is compared whole with the given name, so "set.dat" matches only a key spelled
// exactly that way.
void PictureCommands::ReleasePictureSet(std::string_view name) { std::erase(picture_sets_, std::string(name)); }

void PictureCommands::ReleasePictureSets() { picture_sets_.clear(); }

// ---- frame animations

void PictureCommands::PlayFrameAnimation(bool loop, std::string_view file) {
  // Any running animation is ended first; if the file cannot be opened, nothing plays and the
  // state stays as it was.
  EndFrameAnimation();
  TArcLoad* archive = player_.ResourceArchive();
  if (!archive || !archive->OpenEntry(file, true)) return;
  std::vector<uint8_t> header(std::min<size_t>(archive->EntrySize, kFrameAnimationHeader));
  long got = header.empty() ? 0 : archive->Read(header.data(), header.size());
  archive->CloseEntry();
  // A failed read stops here; a short read shrinks the header to the bytes actually read.
  if (got < 0) return;
  header.resize(static_cast<size_t>(got));
  ByteReader reader(header);
  const int32_t count = static_cast<int32_t>(reader.PeekLE(8, 4));
  // The count at byte 8 is clamped to 0..255 before it sizes the duration table.
  const int frames = std::clamp(count, 0, kMaxAnimationFrames);
  frame_durations_.clear();
  for (int i = 0; i < frames; ++i) {
    frame_durations_.push_back(static_cast<int32_t>(reader.PeekLE(kFrameTableOffset + 16 * i, 4)));
  }
  frame_loop_ = loop;
  frame_file_ = std::string(file);
  // Playback starts at frame 1; StepFrameAnimation times it from now.
  frame_index_ = 1;
  frame_changed_ms_ = player_.NowMs();
  player_.SetState(kStateFrameAnimation);
  player_.MarkDirty();
}

void PictureCommands::StepFrameAnimation() {
  const int count = static_cast<int>(frame_durations_.size());
  const int current = std::clamp(frame_index_, 0, std::max(count - 1, 0));
  // The duration is the current frame's value times 33 ms; a negative value counts as 0, and no
  // frames means no wait.
  const int64_t duration = count > 0 ? static_cast<int64_t>(std::max(frame_durations_[current], 0)) * kFrameMs : 0;
  if (static_cast<int64_t>(player_.NowMs() - frame_changed_ms_) < duration) return;
  frame_changed_ms_ = player_.NowMs();
  // At the last frame the animation ends and reading resumes, unless it loops and has frames, when
  // it starts again at frame 0.
  if (frame_index_ >= count - 1) {
    if (!frame_loop_ || count <= 0) {
      EndFrameAnimation();
      player_.SetState(kStateReading);
      return;
    }
    frame_index_ = 0;
  } else {
    ++frame_index_;
  }
  player_.MarkDirty();
}

void PictureCommands::EndFrameAnimation() {
  frame_durations_.clear();
  frame_file_.clear();
  frame_index_ = 0;
}

// ---- scrolling

void PictureCommands::Scroll(int x_limit, int y_limit, int dx, int dy) {
  scroll_x_limit_ = x_limit;
  scroll_y_limit_ = y_limit;
  scroll_dx_ = dx;
  scroll_dy_ = dy;
  // The state in force is kept, and StepScroll returns to it when both axes stop.
  scroll_saved_state_ = player_.State();
  player_.SetState(kStateScrolling);
}

void PictureCommands::StepScroll() {
  // Each axis moves by its step until it reaches or passes the limit, then snaps to it: from 0
  // with step 30 and limit 100 it goes 30, 60, 90, 100.
  auto move = [](int16_t& pos, int& step, int limit) {
    if (step == 0) return;
    const int next = pos + step;
    if ((step > 0 && next >= limit) || (step < 0 && next <= limit)) {
      pos = static_cast<int16_t>(limit);
      step = 0;
    } else {
      pos = static_cast<int16_t>(next);
    }
  };
  move(slots_[0].x, scroll_dx_, scroll_x_limit_);
  move(slots_[0].y, scroll_dy_, scroll_y_limit_);
  player_.MarkDirty();
  if (scroll_dx_ == 0 && scroll_dy_ == 0) player_.SetState(scroll_saved_state_);
}

// ---- scene helpers

void PictureCommands::ClearWindow() {
  // The background is put back on screen and every window hidden and unmarked.
  CopyBackgroundToScreen();
  HideWindows();
  player_.Windows().ClearVisibleMarks();
  player_.MarkDirty();
}

void PictureCommands::StepAnimations() {}

bool PictureCommands::ExternalActivityRunning() const { return false; }

void PictureCommands::ReleaseAnimations() {
  waited_animation_.clear();
  // Only animation overlays, kind 2, are dropped; 'O' and 'M' overlays stay.
  std::erase_if(overlays_, [](const OverlayRecord& o) { return o.kind == 2; });
}

void PictureCommands::ClearSlotBookkeeping() {}

void PictureCommands::ReleaseSlots() {
  for (int i = 0; i < kPictureSlots; ++i) DeleteSlotUnit(i);
  slots_ = {};
}

// All units are released first, so a record whose picture cannot be loaded leaves its slot empty.
void PictureCommands::RestoreSlots(const std::array<GPIC, kPictureSlots>& slots) {
  ReleaseSlots();
  TArcLoad* archive = player_.PictureArchive();
  for (int i = 0; i < kPictureSlots; ++i) {
    const GPIC& rec = slots[i];
    // The top slot and records whose status is not 1 are copied as they are, with no picture
    // loaded.
    if (i == kPictureSlots - 1 || rec.status != 1) {
      slots_[i] = rec;
      continue;
    }
    const std::string_view name(rec.name.data());
    if (!archive || !archive->OpenEntry(name, false)) {
      static const std::string missing = Utf8ToCp932("存在しないＣＧ:").value_or("");
      player_.Messages().ShowMessage("", missing + std::string(name));
      continue;
    }
    if (box_) units_[i] = box_->LoadUnitSized(archive->Handle, archive->EntrySize, "PIC" + std::to_string(i));
    archive->CloseEntry();
    slots_[i] = rec;
    if (box_ && units_[i] && units_[i]->HasImage) {
      // Loaded pictures are drawn straight onto Bg, so the restored scene can be shown without a
      // Compose.
      box_->Draw(bg_, units_[i], rec.x + units_[i]->PosX, rec.y + units_[i]->PosY);
    }
  }
}

void PictureCommands::RestoreOverlays(std::vector<OverlayRecord> overlays) {
  // Overlays beyond kMaxOverlays are dropped, as Overlay would not have stored them.
  if (overlays.size() > static_cast<size_t>(kMaxOverlays)) overlays.resize(kMaxOverlays);
  overlays_ = std::move(overlays);
}

void PictureCommands::CopyBackgroundToScreen() {
  if (box_) box_->Draw(nullptr, bg_, 0, 0);
  player_.MarkDirty();
}

}  // namespace tessel
