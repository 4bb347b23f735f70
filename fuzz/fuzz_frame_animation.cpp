// Fuzzes frame animation reading: the input is the file's bytes; what reads must stay within its
// limits and the file's bytes, and must write and read back to the same pictures.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "formats/frame_animation.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tessel;
  auto animation = ReadFrameAnimation({data, size});
  if (!animation) return 0;
  const size_t pixel_count = static_cast<size_t>(animation->width) * static_cast<size_t>(animation->height);
  if (animation->width < 1 || animation->width > kMaxFrameAnimationSide || animation->height < 1 ||
      animation->height > kMaxFrameAnimationSide || animation->frames.empty() ||
      animation->frames.size() > static_cast<size_t>(kMaxAnimationFrames)) {
    std::abort();
  }
  if (animation->first.pixels.size() != pixel_count) std::abort();
  for (const FrameAnimationPicture& frame : animation->frames) {
    if (frame.pixels.size() != pixel_count || frame.duration < 0) std::abort();
    if (static_cast<size_t>(frame.data_offset) + frame.data_size > size) std::abort();
  }
  auto bytes = WriteFrameAnimation(*animation);
  if (!bytes) std::abort();
  auto again = ReadFrameAnimation(*bytes);
  if (!again || again->first.pixels != animation->first.pixels || again->frames.size() != animation->frames.size() ||
      again->palette != animation->palette) {
    std::abort();
  }
  for (size_t i = 0; i < again->frames.size(); ++i) {
    if (again->frames[i].pixels != animation->frames[i].pixels ||
        again->frames[i].duration != animation->frames[i].duration) {
      std::abort();
    }
  }
  return 0;
}
