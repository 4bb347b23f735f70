// Picture commands: overlays drawn onto the background, the running animations and the picture
// sets the scenario loads.
#include <algorithm>
#include <cstring>

#include "common/byte_reader.h"
#include "common/fixed_field.h"
#include "common/text.h"
#include "graphics/archive.h"
#include "graphics/compositor.h"
#include "graphics/movie_player.h"
#include "scenario/message_windows.h"
#include "scenario/picture_commands.h"
#include "scenario/scn_play.h"
#include "scenario/script_menus.h"

namespace tessel {

// "file.name" splits at the first dot into file and name; with no dot the whole argument is the
// file and the name is empty.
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
  // A record matches on kind, file and name, each field compared up to its terminator.
  auto same = [&](const OverlayRecord& o) {
    return o.kind == overlay_kind && std::string_view(o.file.data()) == file && std::string_view(o.name.data()) == name;
  };
  if (remove) {
    std::erase_if(overlays_, same);
    // The waited animation is cleared only when the whole argument matches it exactly.
    if (kind == 'A' && waited_animation_ == argument) waited_animation_.clear();
    player_.MarkDirty();
    return false;
  }
  if (kind == 'A') player_.SetSkip(false);
  // Past kMaxOverlays the record is not stored, yet the 'w' and 'H' modes below still change the
  // state.
  if (overlays_.size() < static_cast<size_t>(kMaxOverlays)) {
    OverlayRecord rec;
    CopyField(rec.file, file);
    CopyField(rec.name, name);
    rec.kind = overlay_kind;
    overlays_.push_back(rec);
  }
  player_.MarkDirty();
  // Only an animation with mode 'w' returns true and makes the player wait.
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
  waited_animation_.clear();
  CopyBackgroundToScreen();
  player_.SetState(kStateWaitPlayer);
  // The state is set to waiting before Advance, which then runs from it.
  player_.Advance();
}

void PictureCommands::StepSequence() {
  player_.SetState(kStateReading);
  player_.MarkDirty();
}

void PictureCommands::LoadPictureSet(std::string_view name) {
  // The key drops text from the last dot on: "set.dat" becomes "set"; each key is listed once.
  std::string key(name.substr(0, name.rfind('.')));
  if (std::find(picture_sets_.begin(), picture_sets_.end(), key) == picture_sets_.end()) {
    picture_sets_.push_back(std::move(key));
  }
}

void PictureCommands::ReleasePictureSet(std::string_view name) { std::erase(picture_sets_, std::string(name)); }

void PictureCommands::ReleasePictureSets() { picture_sets_.clear(); }

void PictureCommands::StepAnimations() {}

bool PictureCommands::ExternalActivityRunning() const {
  // A movie counts as activity only when the box has a player and it reports a movie playing.
  return box_ != nullptr && box_->Movie != nullptr && box_->Movie->MoviePlaying();
}

void PictureCommands::ReleaseAnimations() {
  waited_animation_.clear();
  // Only kind 2 records, the animations, are removed.
  std::erase_if(overlays_, [](const OverlayRecord& o) { return o.kind == 2; });
}

void PictureCommands::RestoreOverlays(std::vector<OverlayRecord> overlays) {
  // Records past kMaxOverlays are dropped.
  if (overlays.size() > static_cast<size_t>(kMaxOverlays)) overlays.resize(kMaxOverlays);
  overlays_ = std::move(overlays);
}

}  // namespace tessel
