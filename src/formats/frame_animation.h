// Frame animations: a header with a 256-colour palette and a frame table, then one compressed
// picture of palette indexes per frame. ReadFrameAnimation decodes a whole file from its bytes;
// ReadFrameAnimationHeader reads only the header and frame table, so that a player decodes each
// picture when it needs it (DecodeFrameAnimationPicture); WriteFrameAnimation builds a file.
//
// File layout (little-endian): i32 frame count at 8, i32 width at 68 and height at 72, 256 palette
// entries of blue, green, red and a spare byte at 108 (index 255 is transparent), the first
// picture's data offset and size at 1132, then from 1140 one 16-byte record per frame (duration in
// ticks of 33 ms, 4 spare bytes, data offset, data size). The header is 5228 bytes, so at most 255
// frames fit. Each picture is a "TX04" block of width x height indexes, rows padded to a multiple
// of 4 bytes and stored bottom row first.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tessel {

inline constexpr size_t kFrameAnimationHeaderSize = 5228;
inline constexpr size_t kFrameAnimationCountOffset = 8;
inline constexpr size_t kFrameAnimationWidthOffset = 68;
inline constexpr size_t kFrameAnimationHeightOffset = 72;
inline constexpr size_t kFrameAnimationPaletteOffset = 108;
inline constexpr size_t kFrameAnimationFirstOffset = 1132;
inline constexpr size_t kFrameAnimationTableOffset = 1140;
inline constexpr size_t kFrameAnimationRecordSize = 16;
inline constexpr int kMaxAnimationFrames =
    static_cast<int>((kFrameAnimationHeaderSize - kFrameAnimationTableOffset) / kFrameAnimationRecordSize);
inline constexpr int kMaxFrameAnimationSide = 4096;
inline constexpr uint8_t kFrameTransparentIndex = 255;
inline constexpr int kFrameTickMs = 33;

struct FrameAnimationColor {
  uint8_t blue = 0;
  uint8_t green = 0;
  uint8_t red = 0;
  bool operator==(const FrameAnimationColor&) const = default;
};

struct FrameAnimationPicture {
  int32_t duration = 0;  // ticks of 33 ms; not stored for the first picture
  // Where the compressed picture lies in the file; filled in by the reader, ignored by the writer.
  uint32_t data_offset = 0;
  uint32_t data_size = 0;
  std::vector<uint8_t> pixels;  // width x height palette indexes, top row first, no padding
};

struct FrameAnimation {
  int32_t width = 0;
  int32_t height = 0;
  std::array<FrameAnimationColor, 256> palette{};
  FrameAnimationPicture first;  // shown when the animation starts
  std::vector<FrameAnimationPicture> frames;
};

// Bytes of one stored row: the width rounded up to a multiple of 4.
inline int FrameAnimationStride(int width) { return (width + 3) & ~3; }

// Decodes the file in `bytes`. Empty when any count, size, offset or picture does not fit the
// bytes or the limits above (1..255 frames, sides 1..4096, durations >= 0); `error` says why.
std::optional<FrameAnimation> ReadFrameAnimation(std::span<const uint8_t> bytes, std::string* error = nullptr);

// The header and frame table of the file in `bytes`: sizes, palette, durations and where each
// picture lies, every one checked against the bytes and the limits above, and each picture's block
// header against the picture size; no picture is decompressed (all `pixels` stay empty). Empty,
// with `error`, as ReadFrameAnimation.
std::optional<FrameAnimation> ReadFrameAnimationHeader(std::span<const uint8_t> bytes, std::string* error = nullptr);

// Decodes the picture that `picture.data_offset` and `data_size` locate in `bytes` into its
// `pixels` (width x height indexes). False, with `error`, when it does not lie in the bytes, is not
// a compressed block of that size or is damaged; `index` names the picture in the error (-1 for the first picture).
bool DecodeFrameAnimationPicture(std::span<const uint8_t> bytes, int width, int height, int index,
                                 FrameAnimationPicture& picture, std::string* error = nullptr);

// Builds the file: the header, then the compressed pictures in order (the first picture, then
// the frames), identical pictures stored once. Empty when the animation breaks the limits above
// or a picture's pixel count is not width x height; `error` says why.
std::optional<std::vector<uint8_t>> WriteFrameAnimation(const FrameAnimation& animation, std::string* error = nullptr);

}  // namespace tessel
