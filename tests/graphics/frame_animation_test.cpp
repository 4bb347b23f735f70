// Frame animation files through the writer and the reader: the layout byte by byte, a round trip,
// writer refusals, and a table of damaged files that must give an error and never crash.
#include "formats/frame_animation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "common/byte_reader.h"
#include "formats/picture_compression.h"

namespace tessel {
namespace {

// A 5x3 animation (odd width, so rows are padded) whose pictures differ pixel by pixel; frame 0
// repeats the first picture.
FrameAnimation Sample() {
  FrameAnimation a;
  a.width = 5;
  a.height = 3;
  for (int i = 0; i < 256; ++i) {
    a.palette[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i * 3)};
  }
  a.first.pixels.resize(15);
  for (size_t i = 0; i < 15; ++i) a.first.pixels[i] = static_cast<uint8_t>(i * 11);
  // One pixel of the first picture uses the transparent index, so the writer and reader must carry
  // it through.
  a.first.pixels[4] = kFrameTransparentIndex;
  a.frames.resize(3);
  for (int f = 0; f < 3; ++f) {
    // Frames 0..2 get durations 2, 7 and 12; the header test reads 7 and 12 back from the frame
    // records.
    a.frames[f].duration = 2 + f * 5;
    a.frames[f].pixels = a.first.pixels;
    // Frame 0 keeps the copy of the first picture, and frames 1 and 2 get pixels of their own.
    if (f > 0) {
      for (size_t i = 0; i < 15; ++i) a.frames[f].pixels[i] = static_cast<uint8_t>(i * 7 + f * 40);
    }
  }
  return a;
}

std::vector<uint8_t> Write(const FrameAnimation& a) {
  std::string error;
  auto bytes = WriteFrameAnimation(a, &error);
  // A writer failure is reported with its error text and yields an empty vector, so later checks
  // fail instead of reading a missing value.
  EXPECT_TRUE(bytes.has_value()) << error;
  return bytes.value_or(std::vector<uint8_t>{});
}

void PutI32(std::vector<uint8_t>& bytes, size_t pos, int32_t v) {
  // Stores v as four little-endian bytes at pos. at() throws if those bytes run past the end of
  // the vector.
  for (int i = 0; i < 4; ++i) bytes.at(pos + i) = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
}

size_t RecordField(int frame, int field) {
  // Byte offset of the 4-byte field number `field` in the record of frame `frame`, within the
  // frame table.
  return kFrameAnimationTableOffset + static_cast<size_t>(frame) * kFrameAnimationRecordSize + field * 4;
}

TEST(FrameAnimationFormat, HeaderFieldsSitWhereThePlayerReadsThem) {
  const FrameAnimation a = Sample();
  const std::vector<uint8_t> bytes = Write(a);
  ASSERT_GT(bytes.size(), kFrameAnimationHeaderSize);
  ByteReader r(bytes);
  // The frame count 3 is at offset 8, the width 5 at 68, and the height 3 at 72.
  EXPECT_EQ(r.PeekLE(8, 4), 3u);
  EXPECT_EQ(r.PeekLE(68, 4), 5u);
  EXPECT_EQ(r.PeekLE(72, 4), 3u);
  // Palette entry 7: blue, green, red, spare.
  EXPECT_EQ(r.PeekLE(108 + 7 * 4, 4), 7u | (248u << 8) | (21u << 16));
  // The first picture and frame 0 are the same picture, stored once right after the header.
  EXPECT_EQ(r.PeekLE(1132, 4), kFrameAnimationHeaderSize);
  // Frame 0's record points at the same block: field 2 holds its offset and field 3 its size,
  // matching the first picture's size at 1136.
  EXPECT_EQ(r.PeekLE(RecordField(0, 2), 4), kFrameAnimationHeaderSize);
  EXPECT_EQ(r.PeekLE(RecordField(0, 3), 4), r.PeekLE(1136, 4));
  // Field 0 of a record is the duration: 7 for frame 1 and 12 for frame 2.
  EXPECT_EQ(r.PeekLE(RecordField(1, 0), 4), 7u);
  EXPECT_EQ(r.PeekLE(RecordField(2, 0), 4), 12u);
  // The last block ends exactly at the end of the file, so nothing follows it.
  const uint32_t last_end = r.PeekLE(RecordField(2, 2), 4) + r.PeekLE(RecordField(2, 3), 4);
  EXPECT_EQ(last_end, bytes.size());

  // Frame 1's block holds padded rows, bottom row first.
  const uint32_t offset = r.PeekLE(RecordField(1, 2), 4);
  const uint32_t size = r.PeekLE(RecordField(1, 3), 4);
  // Width 5 is padded to 8 bytes per row, and 3 rows make 24 bytes. The spare bytes leave room for
  // the decompressor to overrun.
  std::vector<uint8_t> rows(8 * 3 + kPictureSpareBytes);
  ASSERT_EQ(DecompressPicture(std::span(bytes).subspan(offset, size), rows), 24);
  for (int x = 0; x < 5; ++x) {
    // Rows are stored bottom first: decoded row 0 is picture row 2, and decoded row 2, at offset
    // 16, is picture row 0.
    EXPECT_EQ(rows[x], a.frames[1].pixels[2 * 5 + x]);
    EXPECT_EQ(rows[16 + x], a.frames[1].pixels[x]);
  }
}

TEST(FrameAnimationFormat, RoundTripKeepsEveryPictureAndDuration) {
  const FrameAnimation a = Sample();
  const std::vector<uint8_t> bytes = Write(a);
  std::string error;
  const auto b = ReadFrameAnimation(bytes, &error);
  ASSERT_TRUE(b.has_value()) << error;
  EXPECT_EQ(b->width, 5);
  EXPECT_EQ(b->height, 3);
  EXPECT_EQ(b->palette, a.palette);
  EXPECT_EQ(b->first.pixels, a.first.pixels);
  ASSERT_EQ(b->frames.size(), 3u);
  for (size_t f = 0; f < 3; ++f) {
    EXPECT_EQ(b->frames[f].duration, a.frames[f].duration);
    EXPECT_EQ(b->frames[f].pixels, a.frames[f].pixels);
    // Every frame read records where its data lies, and that span must lie inside the file.
    EXPECT_LE(static_cast<size_t>(b->frames[f].data_offset) + b->frames[f].data_size, bytes.size());
  }
  // Writing what was read gives the same file.
  EXPECT_EQ(Write(*b), bytes);
}

TEST(FrameAnimationFormat, WriterRefusesWhatTheFileCannotHold) {
  struct Case {
    const char* name;
    std::function<void(FrameAnimation&)> change;
  };
  // Each case breaks one rule in a fresh Sample(). The writer must then return no value and a
  // nonempty error.
  const Case cases[] = {
      {"no frames", [](FrameAnimation& a) { a.frames.clear(); }},
      {"256 frames", [](FrameAnimation& a) { a.frames.resize(256, a.frames[0]); }},
      {"width 0", [](FrameAnimation& a) { a.width = 0; }},
      {"height 4097", [](FrameAnimation& a) { a.height = 4097; }},
      {"short frame", [](FrameAnimation& a) { a.frames[2].pixels.pop_back(); }},
      {"short first picture", [](FrameAnimation& a) { a.first.pixels.clear(); }},
      {"negative duration", [](FrameAnimation& a) { a.frames[1].duration = -1; }},
  };
  for (const Case& c : cases) {
    FrameAnimation a = Sample();
    c.change(a);
    std::string error;
    EXPECT_FALSE(WriteFrameAnimation(a, &error).has_value()) << c.name;
    EXPECT_FALSE(error.empty()) << c.name;
  }
}

TEST(FrameAnimationFormat, DamagedFilesGiveAnErrorNamingTheFault) {
  const std::vector<uint8_t> good = Write(Sample());
  // Offset of frame 1's block, used by the case that damages the block's first byte.
  const uint32_t frame1_offset = ByteReader(good).PeekLE(RecordField(1, 2), 4);
  struct Case {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> change;
    const char* error_part;
  };
  // Each case damages a copy of a good file. The reader must return no value, and its error must
  // contain error_part.
  const Case cases[] = {
      {"empty", [](auto& b) { b.clear(); }, "shorter than its header"},
      {"cut in the palette", [](auto& b) { b.resize(600); }, "shorter than its header"},
      {"count 0", [](auto& b) { PutI32(b, 8, 0); }, "frame count 0"},
      {"count 256", [](auto& b) { PutI32(b, 8, 256); }, "frame count 256"},
      {"count negative", [](auto& b) { PutI32(b, 8, -3); }, "frame count -3"},
      {"count past the records written", [](auto& b) { PutI32(b, 8, 255); }, "of frame 3"},
      {"width 0", [](auto& b) { PutI32(b, 68, 0); }, "picture size 0x3"},
      {"width 4097", [](auto& b) { PutI32(b, 68, 4097); }, "picture size 4097x3"},
      {"height negative", [](auto& b) { PutI32(b, 72, -1); }, "picture size 5x-1"},
      {"height other than the blocks'", [](auto& b) { PutI32(b, 72, 4); }, "first picture"},
      {"cut in the frame table", [](auto& b) { b.resize(RecordField(2, 1)); }, "frame table"},
      {"first offset past the end", [](auto& b) { PutI32(b, 1132, 0x7FFFFFF0); }, "outside the file"},
      {"first offset negative", [](auto& b) { PutI32(b, 1132, -4); }, "outside the file"},
      {"first size past the end", [](auto& b) { PutI32(b, 1136, 0x7FFFFFFF); }, "outside the file"},
      {"frame size negative", [](auto& b) { PutI32(b, RecordField(2, 3), -1); }, "data of frame 2"},
      {"frame offset past the end", [](auto& b) { PutI32(b, RecordField(1, 2), static_cast<int32_t>(b.size())); },
       "data of frame 1"},
      {"cut in the last picture", [](auto& b) { b.pop_back(); }, "data of frame 2"},
      {"block size too small", [](auto& b) { PutI32(b, RecordField(1, 3), 9); }, "picture of frame 1 is damaged"},
      {"block magic", [=](auto& b) { b.at(frame1_offset) = 'X'; }, "picture of frame 1"},
      {"negative duration", [](auto& b) { PutI32(b, RecordField(1, 0), -2); }, "duration of frame 1"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = good;
    c.change(bytes);
    std::string error;
    EXPECT_FALSE(ReadFrameAnimation(bytes, &error).has_value()) << c.name;
    // The full error is printed on failure, so a wrong message is visible next to the case name.
    EXPECT_NE(error.find(c.error_part), std::string::npos) << c.name << ": " << error;
  }
}

}  // namespace
}  // namespace tessel
