// Picture commands: full-screen frame animations played onto the background.
#include <algorithm>
#include <vector>

#include "common/byte_reader.h"
#include "formats/archive.h"
#include "formats/frame_animation.h"
#include "graphics/compositor.h"
#include "scenario/picture_commands.h"
#include "scenario/scn_play.h"

namespace tessel {
namespace {

// Entries larger than this are refused before they are read: far beyond any animation of the
// screen's size, small enough to hold in memory.
constexpr uint32_t kMaxFrameAnimationEntry = 256u << 20;
// The pictures of one animation are decoded at once: at most as many as 255 frames and the first
// picture of the screen's size take.
constexpr uint64_t kMaxDecodedPixels = uint64_t{kMaxAnimationFrames + 1} * 800 * 600;

// The count and picture size the header declares keep the decoded pictures within that memory.
bool DecodedSizeAllowed(const std::vector<uint8_t>& bytes) {
  const ByteReader header(bytes);
  const int64_t count = static_cast<int32_t>(header.PeekLE(kFrameAnimationCountOffset, 4));
  const int64_t width = static_cast<int32_t>(header.PeekLE(kFrameAnimationWidthOffset, 4));
  const int64_t height = static_cast<int32_t>(header.PeekLE(kFrameAnimationHeightOffset, 4));
  if (count < 1 || width < 1 || height < 1) return true;  // the reader refuses these itself
  return static_cast<uint64_t>(count + 1) * static_cast<uint64_t>(width) * static_cast<uint64_t>(height) <=
         kMaxDecodedPixels;
}

}  // namespace

void PictureCommands::PlayFrameAnimation(bool loop, std::string_view file) {
  EndFrameAnimation();
  TArcLoad* archive = player_.ResourceArchive();
  if (!archive || !archive->OpenEntry(file, true)) return;
  // The file is read whole, bounded by its entry; the reader checks every count, size and offset
  // against these bytes.
  std::vector<uint8_t> bytes;
  if (archive->EntrySize <= kMaxFrameAnimationEntry) {
    bytes.resize(archive->EntrySize);
    const long got = bytes.empty() ? 0 : archive->Read(bytes.data(), bytes.size());
    bytes.resize(got > 0 ? static_cast<size_t>(got) : 0);
  }
  archive->CloseEntry();
  if (!DecodedSizeAllowed(bytes)) return;
  std::optional<FrameAnimation> animation = ReadFrameAnimation(bytes);
  if (!animation) return;
  frame_animation_ = std::move(animation);
  frame_loop_ = loop;
  frame_file_ = std::string(file);
  frame_shown_ = -1;
  DrawAnimationFrame(frame_animation_->first);
  frame_changed_ms_ = player_.NowMs();
  player_.SetState(kStateFrameAnimation);
}

// The first picture stays for one tick; every frame then stays for its duration. The last frame is shown for its
// duration too before the animation ends (or, looping, starts again at frame 0).
void PictureCommands::StepFrameAnimation() {
  if (!frame_animation_) {
    player_.SetState(kStateReading);
    return;
  }
  const std::vector<FrameAnimationPicture>& frames = frame_animation_->frames;
  const int count = static_cast<int>(frames.size());
  const int64_t duration =
      frame_shown_ < 0 ? kFrameTickMs : int64_t{frames[static_cast<size_t>(frame_shown_)].duration} * kFrameTickMs;
  if (static_cast<int64_t>(player_.NowMs() - frame_changed_ms_) < duration) return;
  int next = frame_shown_ + 1;
  if (next >= count) {
    if (!frame_loop_) {
      EndFrameAnimation();
      player_.SetState(kStateReading);
      return;
    }
    next = 0;
  }
  frame_shown_ = next;
  DrawAnimationFrame(frames[static_cast<size_t>(next)]);
  frame_changed_ms_ = player_.NowMs();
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
  frame_file_.clear();
  frame_shown_ = -1;
}

}  // namespace tessel
