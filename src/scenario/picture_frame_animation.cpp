// Picture commands: full-screen frame animations played onto the background.
#include <algorithm>
#include <cstring>

#include "common/byte_reader.h"
#include "common/fixed_field.h"
#include "common/text.h"
#include "graphics/archive.h"
#include "graphics/compositor.h"
#include "scenario/message_windows.h"
#include "scenario/picture_commands.h"
#include "scenario/scn_play.h"
#include "scenario/script_menus.h"

namespace tessel {
namespace {

constexpr uint32_t kFrameMs = 33;
constexpr size_t kFrameAnimationHeader = 5228;
constexpr size_t kFrameTableOffset = 1140;
constexpr int kMaxAnimationFrames = 255;

}  // namespace

void PictureCommands::PlayFrameAnimation(bool loop, std::string_view file) {
  EndFrameAnimation();
  TArcLoad* archive = player_.ResourceArchive();
  if (!archive || !archive->OpenEntry(file, true)) return;
  std::vector<uint8_t> header(std::min<size_t>(archive->EntrySize, kFrameAnimationHeader));
  long got = header.empty() ? 0 : archive->Read(header.data(), header.size());
  archive->CloseEntry();
  if (got < 0) return;
  header.resize(static_cast<size_t>(got));
  ByteReader reader(header);
  const int32_t count = static_cast<int32_t>(reader.PeekLE(8, 4));
  const int frames = std::clamp(count, 0, kMaxAnimationFrames);
  frame_durations_.clear();
  for (int i = 0; i < frames; ++i) {
    frame_durations_.push_back(static_cast<int32_t>(reader.PeekLE(kFrameTableOffset + 16 * i, 4)));
  }
  frame_loop_ = loop;
  frame_file_ = std::string(file);
  frame_index_ = 1;
  frame_changed_ms_ = player_.NowMs();
  player_.SetState(kStateFrameAnimation);
  player_.MarkDirty();
}

void PictureCommands::StepFrameAnimation() {
  const int count = static_cast<int>(frame_durations_.size());
  const int current = std::clamp(frame_index_, 0, std::max(count - 1, 0));
  const int64_t duration = count > 0 ? static_cast<int64_t>(std::max(frame_durations_[current], 0)) * kFrameMs : 0;
  if (static_cast<int64_t>(player_.NowMs() - frame_changed_ms_) < duration) return;
  frame_changed_ms_ = player_.NowMs();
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

}  // namespace tessel
