// Picture commands: overlays drawn onto the background, the running animations and the picture
// sets the scenario loads.
#include <algorithm>
#include <cstring>

#include "common/fixed_field.h"
#include "common/text.h"
#include "formats/animation.h"
#include "formats/archive.h"
#include "formats/picture_set.h"
#include "graphics/compositor.h"
#include "graphics/movie_player.h"
#include "scenario/pictures/picture_commands.h"
#include "scenario/records/run_state.h"

namespace tessel {
namespace {

// Kinds kept in OverlayRecord::kind; DrawOverlaysOntoBackground and RestoreOverlays choose what to
// redraw or reload by these values, and any other value is ignored by both.
constexpr int16_t kStillOverlay = 0;
constexpr int16_t kPictureOverlay = 1;
constexpr int16_t kAnimationOverlay = 2;
// The reveal of mode 'H': columns of this width, one more a frame, each taking this many frames
// to show from its top to its bottom (so the front is a staircase of up to 15 strips).
constexpr int kRevealColumn = 16;
// Example: a picture 40 pixels wide has 3 columns, and the reveal lasts 3 - 1 + 15 = 17 frames;
// column 2 starts at frame 3 and gets its last rows at frame 17.
constexpr int kRevealSteps = 15;

// Key of a running animation and of waited_animation_, as "file.name"; RemoveAnimation splits a
// key back at its first dot.
std::string OverlayKey(std::string_view file, std::string_view name) {
  return std::string(file) + "." + std::string(name);
}

// The part of a picture set named `name` with a picture; none when the set or part is missing.
TDIBUnit* SetPicture(TDIBBox& box, std::string_view set_name, std::string_view name) {
  // Null for a missing set, a missing part, or a part without an image, so callers need only one
  // null check.
  TMBF* set = box.FindPictureSet(set_name);
  TDIBUnit* picture = set != nullptr ? set->FindPart(name) : nullptr;
  return picture != nullptr && picture->HasImage ? picture : nullptr;
}

// Right and bottom exclusive: position plus size.
Rect UnitArea(const TDIBUnit& unit) {
  return Rect{unit.PosX, unit.PosY, unit.PosX + unit.Width, unit.PosY + unit.Height};
}

// The area the cells of a pattern cover (right and bottom exclusive); empty when none has a bitmap.
Rect PatternArea(const TBal& bal, int pattern_index) {
  // The first cell that has bounds replaces this empty rectangle instead of being merged with it,
  // so the area is not stretched to include the origin.
  Rect area{0, 0, 0, 0};
  const AnimPattern* pattern = bal.Pattern(pattern_index);
  if (pattern == nullptr) return area;
  bool any = false;
  for (const AnimPatternItem& item : pattern->Items) {
    int32_t left, top, right, bottom;
    if (!bal.CellBounds(item.Cell, item.Dx, item.Dy, left, top, right, bottom)) continue;
    area = any ? Rect{std::min(area.left, left), std::min(area.top, top), std::max(area.right, right),
                      std::max(area.bottom, bottom)}
               : Rect{left, top, right, bottom};
    any = true;
  }
  return area;
}

// Keeps the record of a shown overlay (at most kMaxOverlays); `remove` forgets it instead.
void Record(std::vector<OverlayRecord>& overlays, int16_t kind, std::string_view file, std::string_view name,
            bool remove, int x = 0, int y = 0) {
  // Records match on kind, file and name only; the stored x and y play no part.
  auto same = [&](const OverlayRecord& o) {
    return o.kind == kind && FieldText(o.file) == file && FieldText(o.name) == name;
  };
  if (remove) {
    // Every matching record goes, duplicates included.
    std::erase_if(overlays, same);
    return;
  }
  // When the list is full the new record is dropped without notice, and no duplicate check is
  // made, so showing the same overlay twice adds two records.
  if (overlays.size() >= static_cast<size_t>(kMaxOverlays)) return;
  OverlayRecord rec;
  CopyField(rec.file, file);
  CopyField(rec.name, name);
  rec.x = static_cast<int16_t>(x);
  rec.y = static_cast<int16_t>(y);
  rec.kind = kind;
  overlays.push_back(rec);
}

}  // namespace

// The argument is split at its first dot; with no dot the name is empty. True means a waiting
// state has been asked for (the 'H' reveal or the 'w' animation wait), so the caller must not go
// on at once.
bool PictureCommands::Overlay(char kind, uint8_t mode, bool remove, std::string_view argument) {
  const size_t dot = argument.find('.');
  const std::string_view file = argument.substr(0, dot);
  const std::string_view name = dot == std::string_view::npos ? std::string_view() : argument.substr(dot + 1);
  switch (kind) {
    case 'O':
      StillOverlay(file, name, remove);
      return false;
    case 'M':
      return PictureOverlay(file, name, mode == 'H', remove);
    case 'A':
      if (remove) {
        RemoveAnimation(OverlayKey(file, name));
        return false;
      }
      // Asked before loading, so it happens even when the animation then fails to start.
      Ask(PictureAsk::kStopSkip);
      if (!AnimationOverlay(file, name, mode == 's')) return false;
      if (mode == 'w') {
        // Set only once the animation is in animations_, so StepAnimationWait finds it on its
        // first step.
        waited_animation_ = OverlayKey(file, name);
        Ask(PictureAsk::kState, kStateAnimationWait);
        return true;
      }
      return false;
    default:
      return false;
  }
}

// Nothing is recorded when there is no box or the pattern is missing; removal restores the area of
// the pattern's cells.
bool PictureCommands::StillOverlay(std::string_view file, std::string_view name, bool remove) {
  if (!box_) return false;
  TBal* bal = box_->FindBalloon(file);
  const int pattern = bal != nullptr ? bal->FindPattern(name) : -1;
  if (pattern < 0) return false;
  if (remove) {
    Rect area = PatternArea(*bal, pattern);
    RestoreArea(area);
  } else {
    box_->DrawPattern(bg_, bal, 0, 0, pattern);
    box_->DrawPattern(nullptr, bal, 0, 0, pattern);
  }
  Record(overlays_, kStillOverlay, file, name, remove);
  Redraw();
  return true;
}

// The record is updated before drawing, with the picture's own position; true only when a reveal
// has started.
bool PictureCommands::PictureOverlay(std::string_view file, std::string_view name, bool reveal, bool remove) {
  if (!box_) return false;
  TDIBUnit* picture = SetPicture(*box_, file, name);
  if (picture == nullptr) return false;
  Record(overlays_, kPictureOverlay, file, name, remove, picture->PosX, picture->PosY);
  Redraw();
  if (remove) {
    RestoreArea(UnitArea(*picture));
    return false;
  }
  // The picture goes onto bg_ at once; the screen gets it either in one piece below or strip by
  // strip through StepSequence.
  box_->Draw(bg_, picture, picture->PosX, picture->PosY);
  if (!reveal) {
    RestoreBackground(UnitArea(*picture));
    return false;
  }
  reveal_area_ = UnitArea(*picture);
  reveal_frame_ = 0;
  Ask(PictureAsk::kState, kStatePictureSequence);
  return true;
}

// Frame t of the reveal: column c (16 pixels wide) started at frame c and shows the first
// (t - c) / 15 of its rows, so the front steps down over the last 15 columns.
void PictureCommands::StepSequence() {
  // Counted up before drawing, so the first call draws frame 1: column 0 shows rows 0 to
  // height/15.
  ++reveal_frame_;
  const Rect& a = reveal_area_;
  const int width = a.right - a.left;
  const int height = a.bottom - a.top;
  const int columns = width > 0 ? (width + kRevealColumn - 1) / kRevealColumn : 0;
  if (box_ && height > 0) {
    // Columns with c at or beyond reveal_frame_ have not started yet.
    for (int c = 0; c < columns && c < reveal_frame_; ++c) {
      const int before = std::min(reveal_frame_ - 1 - c, kRevealSteps);
      const int now = std::min(reveal_frame_ - c, kRevealSteps);
      // A column that reached step 15 on an earlier frame has nothing more to show.
      if (now == before) continue;
      // Each strip starts where the previous one ended, and step 15 ends at height, so every row
      // is restored exactly once despite integer division.
      const int top = height * before / kRevealSteps;
      const int bottom = height * now / kRevealSteps;
      const int left = a.left + c * kRevealColumn;
      // The last column is clipped when the width is not a multiple of 16.
      const int right = std::min(left + kRevealColumn, static_cast<int>(a.right));
      RestoreBackground(Rect{left, a.top + top, right, a.top + bottom});
    }
  }
  Redraw();
  // With a width of 0 there are no columns, yet the state still lasts 14 frames before reading
  // resumes.
  if (reveal_frame_ >= columns - 1 + kRevealSteps) {
    reveal_frame_ = 0;
    reveal_area_ = {};
    Ask(PictureAsk::kState, kStateReading);
  }
}

// Empty or inverted rectangles, such as PatternArea's empty result, are ignored; otherwise the
// same rectangle is copied between bg_ and work_ at one position before RestoreBackground.
void PictureCommands::RestoreArea(const Rect& area) {
  if (!box_ || area.right <= area.left || area.bottom <= area.top) return;
  box_->CopyRect(bg_, area.left, area.top, work_, area.left, area.top, area.right - area.left, area.bottom - area.top);
  RestoreBackground(area);
}

// Only still and picture records are drawn here; animation records are left to StepAnimations.
void PictureCommands::DrawOverlaysOntoBackground() {
  if (!box_) return;
  for (const OverlayRecord& rec : overlays_) {
    const std::string_view file = FieldText(rec.file);
    const std::string_view name = FieldText(rec.name);
    if (rec.kind == kStillOverlay) {
      TBal* bal = box_->FindBalloon(file);
      const int pattern = bal != nullptr ? bal->FindPattern(name) : -1;
      if (pattern >= 0) box_->DrawPattern(bg_, bal, 0, 0, pattern);
    } else if (rec.kind == kPictureOverlay) {
      if (TDIBUnit* picture = SetPicture(*box_, file, name)) box_->Draw(bg_, picture, picture->PosX, picture->PosY);
    }
  }
}

// ---- running animations

TBal* PictureCommands::FindOrLoadAnimationFile(std::string_view file) {
  if (!box_ || file.empty()) return nullptr;
  if (TBal* bal = box_->FindBalloon(file)) return bal;
  TArcLoad* archive = resource_;
  if (!archive || !archive->OpenEntry("PAnm\\" + std::string(file) + ".bal", true)) return nullptr;
  const platform::FileHandle handle = archive->Handle;
  const uint32_t size = archive->EntrySize;
  archive->ReleaseEntry();
  return box_->LoadBalloon(handle, size, file);
}

// Any animation with the same key is removed first, so each key runs once; a stopped one gets
// Position -1 and is skipped by StepAnimations.
bool PictureCommands::AnimationOverlay(std::string_view file, std::string_view name, bool stopped) {
  TBal* bal = FindOrLoadAnimationFile(file);
  const int sequence = bal != nullptr ? bal->FindSequence(name) : -1;
  if (sequence < 0) return false;
  const std::string key = OverlayKey(file, name);
  RemoveAnimation(key);
  auto instance = std::make_unique<SOANM>();
  instance->SetBal(bal);
  instance->SetName(key);
  instance->Sequence = sequence;
  instance->Position = stopped ? -1 : 0;
  animations_.push_back(RunningAnimation{key, std::move(instance), false});
  Record(overlays_, kAnimationOverlay, file, name, false);
  return true;
}

// The instance is erased with AnimBackground pointed at bg_ for that call and then set back. The
// record and the wait are dropped even when no such animation is running.
void PictureCommands::RemoveAnimation(std::string_view key) {
  auto it =
      std::find_if(animations_.begin(), animations_.end(), [&](const RunningAnimation& a) { return a.key == key; });
  if (it != animations_.end()) {
    if (box_) {
      TDIBUnit* saved = box_->AnimBackground;
      box_->AnimBackground = bg_;
      box_->EraseAnimation(it->instance.get());
      box_->AnimBackground = saved;
    }
    animations_.erase(it);
    Redraw();
  }
  const size_t dot = key.find('.');
  Record(overlays_, kAnimationOverlay, key.substr(0, dot), dot == std::string_view::npos ? "" : key.substr(dot + 1),
         true);
  if (waited_animation_ == key) waited_animation_.clear();
}

// Linear search by "file.name" key; null when not running.
const SOANM* PictureCommands::FindAnimation(std::string_view file_and_name) const {
  for (const RunningAnimation& a : animations_)
    if (a.key == file_and_name) return a.instance.get();
  return nullptr;
}

// Nothing steps during either transition state; stopped or ended animations (Position below 0) are
// skipped.
void PictureCommands::StepAnimations(int state) {
  if (!box_ || animations_.empty()) return;
  if (state == kStateTransition || state == kStateWindowTransition) return;
  TDIBUnit* saved = box_->AnimBackground;
  box_->AnimBackground = bg_;
  bool stepped = false;
  for (RunningAnimation& a : animations_) {
    SOANM& anim = *a.instance;
    if (anim.Position < 0) continue;
    stepped = true;
    // A step that starts on a jump back to the start goes round again: the last frame has had its
    // time on the screen.
    if (anim.Wait <= 0 && anim.Bal != nullptr) {
      const AnimSequence* sequence = anim.Bal->Sequence(anim.Sequence);
      if (sequence != nullptr && anim.Position < static_cast<int32_t>(sequence->Commands.size()) &&
          sequence->Commands[static_cast<size_t>(anim.Position)].Opcode() == kAnimJump) {
        a.looped = true;
      }
    }
    // An instance whose step reports false is marked ended and stays in animations_ until removed.
    if (!box_->StepAnimation(&anim)) anim.Position = -1;  // ended (or holding): frame -1
  }
  box_->AnimBackground = saved;
  // The screen is redrawn only if at least one animation stepped.
  if (stepped) Redraw();
}

// The most recently recorded animation is the one waited on; with none the key stays empty and
// StepAnimationWait finds nothing and ends the wait.
void PictureCommands::WaitForLastAnimation() {
  waited_animation_.clear();
  for (auto it = overlays_.rbegin(); it != overlays_.rend(); ++it) {
    if (it->kind != kAnimationOverlay) continue;
    waited_animation_ = OverlayKey(FieldText(it->file), FieldText(it->name));
    return;
  }
}

// Waits until the animation has ended. A looping animation never ends, so the wait also ends once
// it has gone back to its start (its last frame has been shown once); it keeps running after.
void PictureCommands::StepAnimationWait() {
  // The wait goes on only while the animation is found, still running and not yet looped; any
  // other case ends it.
  auto it = std::find_if(animations_.begin(), animations_.end(),
                         [&](const RunningAnimation& a) { return a.key == waited_animation_; });
  if (it != animations_.end() && it->instance->Position >= 0 && !it->looped) return;
  waited_animation_.clear();
  // The background is copied to the screen before the state changes to waiting for the player and
  // an advance is asked.
  CopyBackgroundToScreen();
  Ask(PictureAsk::kState, kStateWaitPlayer);
  Ask(PictureAsk::kAdvance);
}

bool PictureCommands::ExternalActivityRunning() const {
  return box_ != nullptr && box_->Movie != nullptr && box_->Movie->MoviePlaying();
}

// Still and picture records stay; only animation instances and their records go.
void PictureCommands::ReleaseAnimations() {
  waited_animation_.clear();
  animations_.clear();
  std::erase_if(overlays_, [](const OverlayRecord& o) { return o.kind == kAnimationOverlay; });
}

// Current overlays and animations are dropped, then each record is replayed through the same
// functions, which record it again; records that fail to load are lost. Pictures come back without
// the reveal, animations start running from 0, and stored x and y are not used.
void PictureCommands::RestoreOverlays(std::vector<OverlayRecord> overlays) {
  if (overlays.size() > static_cast<size_t>(kMaxOverlays)) overlays.resize(kMaxOverlays);
  overlays_.clear();
  animations_.clear();
  for (const OverlayRecord& rec : overlays) {
    const std::string_view file = FieldText(rec.file);
    const std::string_view name = FieldText(rec.name);
    switch (rec.kind) {
      case kStillOverlay:
        StillOverlay(file, name, false);
        break;
      case kPictureOverlay:
        PictureOverlay(file, name, false, false);
        break;
      case kAnimationOverlay:
        AnimationOverlay(file, name, false);
        break;
      default:
        break;
    }
  }
}

// ---- picture sets

void PictureCommands::LoadPictureSet(std::string_view name) {
  // The key is the name up to its last dot, or the whole name without one: "chars.pak" gives
  // "chars". A key already listed is not loaded again.
  std::string key(name.substr(0, name.rfind('.')));
  const auto listed = [&](const LoadedSet& set) { return set.key == key; };
  if (std::any_of(picture_sets_.begin(), picture_sets_.end(), listed)) return;
  if (!box_) {
    // Without a box the set is only listed, not loaded.
    picture_sets_.push_back({std::move(key), std::string(name)});
    return;
  }
  // Not listed in this case, so ReleasePictureSet and ReleasePictureSets will not free it.
  if (box_->FindPictureSet(FileNamePart(key)) != nullptr) return;  // loaded by someone else
  // The main resource archive first, then the second one; a set in neither is reported by the first.
  TArcLoad* archive = nullptr;
  for (TArcLoad* candidate : {resource_, resource2_}) {
    if (candidate != nullptr && candidate->FindEntryIndex(name) >= 0) {
      archive = candidate;
      break;
    }
  }
  // A set in neither archive falls back to resource_, where OpenEntry then fails.
  if (archive == nullptr) archive = resource_;
  if (archive == nullptr || !archive->OpenEntry(name, true)) return;
  const platform::FileHandle handle = archive->Handle;
  const uint32_t size = archive->EntrySize;
  archive->ReleaseEntry();
  // Handle and size were taken before ReleaseEntry.
  box_->LoadPictureSet(archive->ArchivePath, handle, size, key);
  picture_sets_.push_back({std::move(key), std::string(name)});
}

// The key is derived as in LoadPictureSet; unlisted names are ignored.
void PictureCommands::ReleasePictureSet(std::string_view name) {
  const std::string_view key = name.substr(0, name.rfind('.'));
  auto it =
      std::find_if(picture_sets_.begin(), picture_sets_.end(), [&](const LoadedSet& set) { return set.key == key; });
  if (it == picture_sets_.end()) return;
  if (box_) box_->FreePictureSet(box_->FindPictureSet(FileNamePart(it->key)));
  picture_sets_.erase(it);
}

void PictureCommands::ReleasePictureSets() {
  if (box_) {
    for (const LoadedSet& set : picture_sets_) box_->FreePictureSet(box_->FindPictureSet(FileNamePart(set.key)));
  }
  picture_sets_.clear();
}

std::vector<std::string> PictureCommands::PictureSets() const {
  std::vector<std::string> keys;
  for (const LoadedSet& set : picture_sets_) keys.push_back(set.key);
  return keys;
}

// In the same order as PictureSets, giving each key's entry name as it was passed to
// LoadPictureSet.
std::vector<std::string> PictureCommands::PictureSetEntries() const {
  std::vector<std::string> entries;
  for (const LoadedSet& set : picture_sets_) entries.push_back(set.entry);
  return entries;
}

}  // namespace tessel
