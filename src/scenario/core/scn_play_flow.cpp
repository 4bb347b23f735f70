// TScnPlay control flow: loading scenario files, jumps to files and labels, calls and returns with
// stop marks, the end of a file and of the scenario, and skipping if/else blocks.
#include <algorithm>

#include "formats/archive.h"
#include "scenario/core/scn_play.h"
#include "scenario/sound/scenario_sound.h"
#include "scenario/windows/message_windows.h"

namespace tessel {
namespace {

constexpr uint8_t kOpSystem = '.';

}  // namespace

bool TScnPlay::LoadFile(std::string_view name, bool seen_mark) {
  if (!scenario_archive_) return false;
  const bool loaded = image_.LoadFile(name, seen_mark);
  if (loaded) work_left_ -= 64 + static_cast<int>(std::min<size_t>(image_.FileSize() / 256, kMaxWorkPerUpdate));
  return loaded;
}

void TScnPlay::Jump(std::string_view target) {
  sound_->ClearReplayReference();
  const JumpTarget split = SplitTarget(target);
  if (split.Form != TargetForm::kLabel) {
    // The names of the file and of the scene change only when the file could be loaded, so that
    // the call records and saves made afterwards name the file that is really resident.
    const std::string file(split.File);
    if (!LoadFile(file, true)) return;
    if (scene_name_.empty()) scene_name_ = file;
    CallFileLoaded();
    SetPaused(false);
    if (split.Form == TargetForm::kFile) return;
  }
  work_left_ -= static_cast<int>(std::min<size_t>(image_.FileSize() / 64, kMaxWorkPerUpdate));
  if (image_.FindLabel(split.Label)) {
    if (hooks.LabelReached) hooks.LabelReached(target);
  }
}

void TScnPlay::PushCall(std::string file, uint32_t position) {
  if (call_stack_.size() >= kMaxCallDepth) call_stack_.pop_front();
  call_stack_.push_back(tagCALLDATA{std::move(file), position});
}

void TScnPlay::PushStopMark() { PushCall(std::string(), 0); }

void TScnPlay::Return() {
  sound_->ClearReplayReference();
  if (call_stack_.empty()) {
    state_ = kStateEnded;
    return;
  }
  tagCALLDATA call = std::move(call_stack_.back());
  call_stack_.pop_back();
  bool stop_mark = false;
  if (call.file.empty()) {
    if (call_stack_.empty()) {
      state_ = kStateEnded;
      return;
    }
    stop_mark = true;
    call = std::move(call_stack_.back());
    call_stack_.pop_back();
  }
  if (scene_name_.empty()) scene_name_ = call.file;
  if (!LoadFile(call.file, false)) return;
  // A stored position is only meaningful in its own file; one past the end reads as its end.
  image_.SetReadPosition(std::min<size_t>(call.position, image_.FileSize()));
  paused_ = stop_mark;
  if (stop_mark && hooks.AfterStopMark) {
    auto hook = std::move(hooks.AfterStopMark);
    hooks.AfterStopMark = nullptr;
    hook(*this);
  }
}

ReadOutcome TScnPlay::EndOfFile() {
  if (!call_stack_.empty()) {
    Return();
  } else {
    state_ = kStateEnded;
  }
  return ReadOutcome::kStop;
}

void TScnPlay::EndScenario() {
  SetSkip(false);
  running_ = false;
  state_ = kStateEnded;
  end_flag_ = true;
  if (hooks.End) hooks.End(0);
}

bool TScnPlay::SkipForward(bool stop_at_else) {
  const uint8_t* bytes = image_.Resident().data();
  const size_t file_size = image_.FileSize();
  size_t p = image_.ReadPosition();
  bool first = true;
  for (;;) {
    // Past the end of the file's bytes reads as a length byte of 0, so the walk always ends.
    const uint8_t len = p < file_size ? bytes[p] : 0;
    if (len == 0 || p + len > file_size) {
      image_.SetReadPosition(std::min(p, file_size));
      Stop();
      return false;
    }
    const bool ends =
        !first && len >= 3 && bytes[p + 1] == kOpSystem && (bytes[p + 2] == 4 || (stop_at_else && bytes[p + 2] == 3));
    p += len;
    first = false;
    if (ends) break;
  }
  image_.SetReadPosition(p);
  return true;
}

}  // namespace tessel
