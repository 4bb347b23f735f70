// Frame animation reader and writer: every count, size and offset is checked against the file's
// bytes before it is used, and each picture must decode to exactly the declared size.
#include "formats/frame_animation.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <utility>

#include "common/byte_reader.h"
#include "common/byte_writer.h"
#include "formats/picture_compression.h"

namespace tessel {

namespace {

// Stores the message only when the caller passed a place for it, and always returns false so that
// a failing check can end with `return SetError(...)`.
bool SetError(std::string* error, std::string message) {
  if (error != nullptr) *error = std::move(message);
  return false;
}

// Index -1 names the first picture, which has no frame number; 0 and up name frames in table
// order, so Describe("data", 2) gives "data of frame 2".
std::string Describe(const char* what, int index) {
  return index < 0 ? std::string(what) + " of the first picture"
                   : std::string(what) + " of frame " + std::to_string(index);
}

// Locate reads only these eight bytes of a block, so a block shorter than them fails the read and
// is refused.
constexpr size_t kBlockHeaderSize = 8;  // "TX04", i16 row length, i16 row count

// Records where a picture lies, after checking that it lies inside the bytes and that its block
// header declares the animation's padded row length and height.
bool Locate(std::span<const uint8_t> bytes, int32_t offset, int32_t size, int width, int height, int index,
            FrameAnimationPicture& picture, std::string* error) {
  // Offset and size come from signed file fields, so negatives are refused first. The sum is taken
  // in 64 bits, so an offset of 0x7FFFFFFF plus a size of 0x7FFFFFFF cannot wrap below the file
  // size.
  if (offset < 0 || size < 0 || static_cast<uint64_t>(offset) + static_cast<uint64_t>(size) > bytes.size()) {
    return SetError(error, Describe("data", index) + " lies outside the file");
  }
  // The location is written into the picture before the block header is checked.
  // DecodeFrameAnimationPicture passes the picture's own fields in here, so for it they are
  // rewritten with the same values.
  picture.data_offset = static_cast<uint32_t>(offset);
  picture.data_size = static_cast<uint32_t>(size);
  // The reader is given at most the block's first eight bytes, so a shorter block makes a read
  // fail and ok() false instead of reading into the next block.
  ByteReader header(bytes.subspan(picture.data_offset, std::min<size_t>(picture.data_size, kBlockHeaderSize)));
  header.Skip(4);
  const int16_t row_length = header.ReadI16LE();
  const int16_t row_count = header.ReadI16LE();
  // The row length must equal the padded stride and the row count the height. For example, width
  // 10 needs a row length of 12, and height 7 needs a row count of 7.
  if (!header.ok() || row_length != FrameAnimationStride(width) || row_count != height) {
    return SetError(error, Describe("picture", index) + " is not a compressed " +
                               std::to_string(FrameAnimationStride(width)) + "x" + std::to_string(height) + " block");
  }
  return true;
}

// The picture as a compressed block of padded rows, bottom row first.
std::vector<uint8_t> EncodePicture(const std::vector<uint8_t>& pixels, int width, int height) {
  // Each stored row is `stride` bytes, and its padding stays 0. Input row y (top first) goes to
  // stored row height - 1 - y, so with height 3 the top row lands at offset 2 * stride.
  const int stride = FrameAnimationStride(width);
  std::vector<uint8_t> rows(static_cast<size_t>(stride) * height, 0);
  for (int y = 0; y < height; ++y) {
    std::copy(pixels.begin() + static_cast<ptrdiff_t>(y) * width,
              pixels.begin() + static_cast<ptrdiff_t>(y + 1) * width,
              rows.begin() + static_cast<ptrdiff_t>(height - 1 - y) * stride);
  }
  return CompressPicture(rows, stride, height);
}

}  // namespace

// Runs Locate again on the picture's stored offset and size, so a picture not located by
// ReadFrameAnimationHeader is checked the same way. The uint32 fields are cast to int32, so a
// value above INT32_MAX turns negative and is refused.
bool DecodeFrameAnimationPicture(std::span<const uint8_t> bytes, int width, int height, int index,
                                 FrameAnimationPicture& picture, std::string* error) {
  if (!Locate(bytes, static_cast<int32_t>(picture.data_offset), static_cast<int32_t>(picture.data_size), width, height,
              index, picture, error)) {
    return false;
  }
  const std::span<const uint8_t> block = bytes.subspan(picture.data_offset, picture.data_size);
  const int stride = FrameAnimationStride(width);
  const size_t decoded_size = static_cast<size_t>(stride) * static_cast<size_t>(height);
  // The buffer has kPictureSpareBytes of room past the rows. The picture counts as sound only when
  // exactly stride * height bytes come out; fewer or more is reported as damaged.
  std::vector<uint8_t> decoded(decoded_size + kPictureSpareBytes);
  if (DecompressPicture(block, decoded) != static_cast<int64_t>(decoded_size)) {
    return SetError(error, Describe("picture", index) + " is damaged");
  }
  // Only the first `width` bytes of each stored row are kept, which drops the padding. The
  // bottom-first order is reversed, so pixels[0] is the top-left index.
  picture.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = decoded.data() + static_cast<size_t>(height - 1 - y) * stride;
    std::copy(row, row + width, picture.pixels.begin() + static_cast<ptrdiff_t>(y) * width);
  }
  return true;
}

// All header fields are read first and checked afterwards. The palette takes 256 * 4 = 1024 bytes
// from 108 and ends at 1132, where the first picture's offset and size follow. After them the
// reader sits at the frame table at 1140.
std::optional<FrameAnimation> ReadFrameAnimationHeader(std::span<const uint8_t> bytes, std::string* error) {
  ByteReader r(bytes);
  FrameAnimation animation;
  r.Seek(kFrameAnimationCountOffset);
  const int32_t count = r.ReadI32LE();
  r.Seek(kFrameAnimationWidthOffset);
  animation.width = r.ReadI32LE();
  animation.height = r.ReadI32LE();
  r.Seek(kFrameAnimationPaletteOffset);
  for (FrameAnimationColor& colour : animation.palette) {
    colour.blue = r.ReadU8();
    colour.green = r.ReadU8();
    colour.red = r.ReadU8();
    r.Skip(1);
  }
  const int32_t first_offset = r.ReadI32LE();
  const int32_t first_size = r.ReadI32LE();
  // One ok() check after every read covers all the fields above.
  if (!r.ok()) {
    SetError(error, "the file is shorter than its header");
    return std::nullopt;
  }
  // kMaxAnimationFrames is (5228 - 1140) / 16 = 255, the number of records that fit before the
  // pictures start.
  if (count < 1 || count > kMaxAnimationFrames) {
    SetError(error, "frame count " + std::to_string(count) + " is outside 1.." + std::to_string(kMaxAnimationFrames));
    return std::nullopt;
  }
  if (animation.width < 1 || animation.width > kMaxFrameAnimationSide || animation.height < 1 ||
      animation.height > kMaxFrameAnimationSide) {
    SetError(error, "picture size " + std::to_string(animation.width) + "x" + std::to_string(animation.height) +
                        " is outside 1..4096");
    return std::nullopt;
  }
  // Checked before the table is read: each frame needs 16 bytes after the current position, so 255
  // frames need 4080. This also keeps the resize below within what the file can describe.
  if (r.remaining() < static_cast<size_t>(count) * kFrameAnimationRecordSize) {
    SetError(error, "the frame table of " + std::to_string(count) + " frames runs past the end of the file");
    return std::nullopt;
  }
  // The first picture is located before any frame, with index -1 so that its errors say "of the
  // first picture".
  if (!Locate(bytes, first_offset, first_size, animation.width, animation.height, -1, animation.first, error)) {
    return std::nullopt;
  }
  // On any error the whole optional is dropped, so a partly filled frame table is never returned.
  animation.frames.resize(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    FrameAnimationPicture& frame = animation.frames[static_cast<size_t>(i)];
    frame.duration = r.ReadI32LE();
    r.Skip(4);
    const int32_t offset = r.ReadI32LE();
    const int32_t size = r.ReadI32LE();
    if (frame.duration < 0) {
      SetError(error, Describe("duration", i) + " is negative");
      return std::nullopt;
    }
    if (!Locate(bytes, offset, size, animation.width, animation.height, i, frame, error)) return std::nullopt;
  }
  return animation;
}

// Decodes every picture in order, the first picture and then each frame. It stops at the first
// failure, whose error is the one reported.
std::optional<FrameAnimation> ReadFrameAnimation(std::span<const uint8_t> bytes, std::string* error) {
  std::optional<FrameAnimation> animation = ReadFrameAnimationHeader(bytes, error);
  if (!animation) return std::nullopt;
  const int width = animation->width, height = animation->height;
  if (!DecodeFrameAnimationPicture(bytes, width, height, -1, animation->first, error)) return std::nullopt;
  for (size_t i = 0; i < animation->frames.size(); ++i) {
    if (!DecodeFrameAnimationPicture(bytes, width, height, static_cast<int>(i), animation->frames[i], error)) {
      return std::nullopt;
    }
  }
  return animation;
}

// Every check is done before any picture is encoded. The data_offset and data_size fields of the
// input are ignored; offsets are computed anew below.
std::optional<std::vector<uint8_t>> WriteFrameAnimation(const FrameAnimation& animation, std::string* error) {
  const int width = animation.width;
  const int height = animation.height;
  if (width < 1 || width > kMaxFrameAnimationSide || height < 1 || height > kMaxFrameAnimationSide) {
    SetError(error, "picture size " + std::to_string(width) + "x" + std::to_string(height) + " is outside 1..4096");
    return std::nullopt;
  }
  if (animation.frames.empty() || animation.frames.size() > static_cast<size_t>(kMaxAnimationFrames)) {
    SetError(error, "an animation holds 1.." + std::to_string(kMaxAnimationFrames) + " frames, not " +
                        std::to_string(animation.frames.size()));
    return std::nullopt;
  }
  const size_t pixel_count = static_cast<size_t>(width) * static_cast<size_t>(height);
  // The first picture sits at position 0 and the frames from 1. So i - 1 gives -1 for the first
  // picture and the frame number otherwise, matching Describe and the order of `ranges`.
  std::vector<const FrameAnimationPicture*> pictures{&animation.first};
  for (const FrameAnimationPicture& frame : animation.frames) pictures.push_back(&frame);
  for (size_t i = 0; i < pictures.size(); ++i) {
    const int index = static_cast<int>(i) - 1;
    if (pictures[i]->pixels.size() != pixel_count) {
      SetError(error,
               Describe("pixel count", index) + " is not " + std::to_string(width) + "x" + std::to_string(height));
      return std::nullopt;
    }
    // Only frames are checked, because the first picture's duration is never written.
    if (index >= 0 && pictures[i]->duration < 0) {
      SetError(error, Describe("duration", index) + " is negative");
      return std::nullopt;
    }
  }

  // Pictures after the header, identical blocks once; offsets and sizes per picture.
  ByteWriter data;
  // Keyed by the compressed bytes: a block equal to an earlier one reuses that block's offset and
  // size and is written only once. Offsets are the header size plus the bytes written so far. For
  // example, the first block starts at 5228, and a new block following a 1000-byte one starts at
  // 6228.
  std::map<std::vector<uint8_t>, std::pair<uint32_t, uint32_t>> stored;
  std::vector<std::pair<uint32_t, uint32_t>> ranges;
  for (const FrameAnimationPicture* picture : pictures) {
    std::vector<uint8_t> block = EncodePicture(picture->pixels, width, height);
    auto found = stored.find(block);
    if (found == stored.end()) {
      const auto range = std::make_pair(static_cast<uint32_t>(kFrameAnimationHeaderSize + data.size()),
                                        static_cast<uint32_t>(block.size()));
      data.WriteBytes(block);
      found = stored.emplace(std::move(block), range).first;
    }
    ranges.push_back(found->second);
  }
  // Offsets are written as uint32, but the reader takes them as int32 and refuses negatives.
  // Keeping the file within INT32_MAX therefore keeps a written file readable.
  if (kFrameAnimationHeaderSize + data.size() > static_cast<size_t>(INT32_MAX)) {
    SetError(error, "the pictures do not fit a file of 2 GiB");
    return std::nullopt;
  }

  ByteWriter w;
  // Each fixed field is reached by padding with zeros up to its offset: the count at 8, width and
  // height at 68 and 72, and the palette from 108 up to 1132.
  w.WriteZeros(kFrameAnimationCountOffset);
  w.WriteI32LE(static_cast<int32_t>(animation.frames.size()));
  w.WriteZeros(kFrameAnimationWidthOffset - w.size());
  w.WriteI32LE(width);
  w.WriteI32LE(height);
  w.WriteZeros(kFrameAnimationPaletteOffset - w.size());
  for (const FrameAnimationColor& colour : animation.palette) {
    w.WriteU8(colour.blue);
    w.WriteU8(colour.green);
    w.WriteU8(colour.red);
    w.WriteU8(0);
  }
  // ranges[0] belongs to the first picture and ranges[i + 1] to frame i.
  w.WriteU32LE(ranges[0].first);
  w.WriteU32LE(ranges[0].second);
  for (size_t i = 0; i < animation.frames.size(); ++i) {
    w.WriteI32LE(animation.frames[i].duration);
    w.WriteZeros(4);
    w.WriteU32LE(ranges[i + 1].first);
    w.WriteU32LE(ranges[i + 1].second);
  }
  // Zeros fill the unused table records up to 5228, so the pictures start exactly at the offsets
  // computed above. With 255 frames the table ends at 1140 + 4080 = 5220, and 8 zero bytes still
  // follow.
  w.WriteZeros(kFrameAnimationHeaderSize - w.size());
  std::vector<uint8_t> bytes = std::move(w.bytes());
  const std::vector<uint8_t>& pictures_bytes = data.bytes();
  bytes.insert(bytes.end(), pictures_bytes.begin(), pictures_bytes.end());
  return bytes;
}

}  // namespace tessel
