// Picture commands: full-screen frame animations played onto the background.
#include <algorithm>
#include <vector>

#include "formats/archive.h"
#include "formats/frame_animation.h"
#include "graphics/compositor.h"
#include "platform/clock.h"
#include "scenario/pictures/picture_commands.h"
#include "scenario/records/run_state.h"

namespace tessel {
namespace {

// Entries larger than this are refused before they are read: far beyond any animation of the
// screen's size, small enough to hold in memory. Only the compressed file is held; its pictures
// are decoded one at a time.
constexpr uint32_t kMaxFrameAnimationEntry = 256u << 20;

}  // namespace

// The entry's bytes are kept while the animation plays; the header and frame table are checked
// against them at once, and a picture is decoded only one frame before it is shown, so an
// animation holds two pictures at most (the one on the background and the next), never all its
// frames.
void PictureCommands::PlayFrameAnimation(bool loop, std::string_view file) {
  EndFrameAnimation();
  TArcLoad* archive = resource_;
  if (!archive || !archive->OpenEntry(file, true)) return;
  std::vector<uint8_t> bytes;
  if (archive->EntrySize <= kMaxFrameAnimationEntry) {
    bytes.resize(archive->EntrySize);
    const long got = bytes.empty() ? 0 : archive->Read(bytes.data(), bytes.size());
    bytes.resize(got > 0 ? static_cast<size_t>(got) : 0);
  }
  archive->CloseEntry();
  std::optional<FrameAnimation> animation = ReadFrameAnimationHeader(bytes);
  if (!animation) return;
  FrameAnimationPicture first = animation->first;
  if (!DecodeFrameAnimationPicture(bytes, animation->width, animation->height, -1, first)) return;
  frame_bytes_ = std::move(bytes);
  frame_animation_ = std::move(animation);
  frame_loop_ = loop;
  frame_file_ = std::string(file);
  frame_shown_ = -1;
  DrawAnimationFrame(first);
  frame_next_ = std::move(first);  // its buffer is reused for frame 0
  DecodeNextFrame();
  frame_changed_ms_ = clock_.NowMs();
  Ask(PictureAsk::kState, kStateFrameAnimation);
}

// The picture after the one shown (frame 0 after the last when looping), into frame_next_; a
// picture that does not decode leaves it empty, which ends the animation when that picture is due.
void PictureCommands::DecodeNextFrame() {
  const int count = static_cast<int>(frame_animation_->frames.size());
  int next = frame_shown_ + 1;
  if (next >= count) {
    if (!frame_loop_) return;
    next = 0;
  }
  const FrameAnimationPicture& where = frame_animation_->frames[static_cast<size_t>(next)];
  frame_next_.data_offset = where.data_offset;
  frame_next_.data_size = where.data_size;
  if (!DecodeFrameAnimationPicture(frame_bytes_, frame_animation_->width, frame_animation_->height, next,
                                   frame_next_)) {
    frame_next_.pixels.clear();
  }
}

// The first picture stays for one tick; every frame then stays for its duration. The last frame is shown for its
// duration too before the animation ends (or, looping, starts again at frame 0).
void PictureCommands::StepFrameAnimation() {
  if (!frame_animation_) {
    Ask(PictureAsk::kState, kStateReading);
    return;
  }
  const std::vector<FrameAnimationPicture>& frames = frame_animation_->frames;
  const int count = static_cast<int>(frames.size());
  const int64_t duration =
      frame_shown_ < 0 ? kFrameTickMs : int64_t{frames[static_cast<size_t>(frame_shown_)].duration} * kFrameTickMs;
  if (static_cast<int64_t>(clock_.NowMs() - frame_changed_ms_) < duration) return;
  const bool at_end = frame_shown_ + 1 >= count;
  if ((at_end && !frame_loop_) || frame_next_.pixels.empty()) {
    EndFrameAnimation();
    Ask(PictureAsk::kState, kStateReading);
    return;
  }
  frame_shown_ = at_end ? 0 : frame_shown_ + 1;
  DrawAnimationFrame(frame_next_);
  DecodeNextFrame();
  frame_changed_ms_ = clock_.NowMs();
}

void PictureCommands::DrawAnimationFrame(const FrameAnimationPicture& picture) {
  if (box_ && frame_animation_) {
    const FrameAnimation& animation = *frame_animation_;
    const int width = std::min(animation.width, bg_->Width);
    const int height = std::min(animation.height, bg_->Height);
    const size_t bytes_per_pixel = static_cast<size_t>(bg_->BytesPerPixel);
    for (int y = 0; y < height; ++y) {
      const uint8_t* row = picture.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(animation.width);
      uint8_t* out = bg_->PixelAt(0, y);
      for (int x = 0; x < width; ++x, out += bytes_per_pixel) {
        if (row[x] == kFrameTransparentIndex) continue;
        const FrameAnimationColor& colour = animation.palette[row[x]];
        out[0] = colour.blue;
        out[1] = colour.green;
        out[2] = colour.red;
      }
    }
  }
  CopyBackgroundToScreen();
}

void PictureCommands::EndFrameAnimation() {
  frame_animation_.reset();
  frame_bytes_ = std::vector<uint8_t>();
  frame_next_ = {};
  frame_file_.clear();
  frame_shown_ = -1;
}

}  // namespace tessel
