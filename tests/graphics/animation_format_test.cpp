// Animation files through the writer and the reader: every version of both blocks, the old layouts
// byte by byte, writer refusals, and damaged files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "anim_fixture.h"
#include "common/byte_reader.h"
#include "formats/animation.h"

namespace tessel {
namespace {

using test::BalPtr;
using test::Cell32;
using test::Cell8;
using test::Cmd;

// Builds content meant to survive every writer version. The middle pattern's name is 27 bytes from
// version 4 on and 11 bytes before that; the refusal cases below reject 28 bytes at version 4 and
// 12 at version 3, so both names sit at their version's limit. Word 7 is set only from version 3
// on, because version 2 refuses a command with word 7 set.
AnimFileContent SampleContent(int anmVersion) {
  AnimFileContent c;
  // Cell 0 is 8-bit and cell 2 is 32-bit, so the round trip checks both pixel layouts and the
  // palette path.
  c.Cells.push_back(Cell8(5, 3, 7, -2, 4));
  c.Cells.push_back(Cell8(1, 1, 0, 0, 0, true));
  c.Cells.push_back(Cell32(3, 2, 10, 20, 30, 128, 100, -100));
  c.Cells.push_back(AnimCellSource{});  // a cell without a bitmap
  // Distinct pixel values, so that row order and padding show.
  for (size_t i = 0; i < c.Cells[0].Pixels.size(); ++i) c.Cells[0].Pixels[i] = static_cast<uint8_t>(i * 7 + 1);
  // Descending values, so the 32-bit cell's bytes differ from cell 0's rising pattern and a
  // swapped cell would show.
  for (size_t i = 0; i < c.Cells[2].Pixels.size(); ++i) c.Cells[2].Pixels[i] = static_cast<uint8_t>(255 - i);
  // Items may carry negative values, so signed storage is checked for every version.
  c.Patterns.push_back({"Body", {{0, 1, 2}, {2, -3, -4}}});
  c.Patterns.push_back({anmVersion >= 4 ? "a name of twenty-seven byte" : "eleven byte", {}});
  c.Patterns.push_back({"\x83\x4e\x83\x8a\x83\x62\x83\x4e", {{1, 0, 0}}});  // "クリック" in CP932
  // The third Cmd argument is the wait (0x0102 is stored as a 16-bit word in the old layout
  // below), so 300 fits even where the second argument is limited to one byte.
  AnimCommand wide = Cmd(kAnimShowPattern, 2, 300);
  wide.W[3] = 0xBEEF;
  wide.W[5] = 9;
  if (anmVersion >= 3) wide.W[7] = 0x1234;
  c.Sequences.push_back({"loop", {Cmd(kAnimShowCell, 0, 2), wide, Cmd(kAnimJump, 0)}});
  c.Sequences.push_back({"empty", {}});
  return c;
}

// One pair of block versions: `anm` for the animation block and `db0` for the cell block.
struct Versions {
  int anm;
  int db0;
};

class AnimationRoundTrip : public testing::TestWithParam<Versions> {};

TEST_P(AnimationRoundTrip, ReaderGivesBackWhatTheWriterStored) {
  const auto [anmVersion, db0Version] = GetParam();
  const AnimFileContent content = SampleContent(anmVersion);
  std::string error;
  // On refusal WriteBal returns an empty buffer and fills `error`, so the assert prints the
  // reason.
  const auto bytes = WriteBal(content, anmVersion, db0Version, &error);
  ASSERT_FALSE(bytes.empty()) << error;
  bool ok = false;
  BalPtr bal = test::LoadBytes(bytes, &ok);
  ASSERT_TRUE(ok);

  EXPECT_EQ(bal->Anim.Version, anmVersion);
  EXPECT_EQ(bal->Cells.Version, db0Version);
  EXPECT_EQ(bal->Anim.Patterns, content.Patterns);
  EXPECT_EQ(bal->Anim.Sequences, content.Sequences);
  // The counts and names come from the animation block, so they must match the three patterns and
  // two sequences of SampleContent.
  EXPECT_EQ(bal->PatternCount, 3);
  EXPECT_EQ(bal->SequenceCount, 2);
  EXPECT_EQ(bal->SequenceNames[1], "empty");

  ASSERT_EQ(bal->Cells.CellCount, content.Cells.size());
  for (int i = 0; i < static_cast<int>(content.Cells.size()); ++i) {
    const AnimCellSource& want = content.Cells[static_cast<size_t>(i)];
    // Each cell keeps a record even without a bitmap, so `record` is expected for all four cells.
    const AnimCellRecord* record = bal->Cells.Record(i);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->X, want.X);
    EXPECT_EQ(record->Y, want.Y);
    EXPECT_EQ(bal->Cells.Opaque(i), want.Opaque);
    const AnimCellImage* image = bal->Cells.Image(i);
    // A BitsPerPixel of 0 marks the bitmap-less cell; the reader must give no image for it.
    if (want.BitsPerPixel == 0) {
      EXPECT_EQ(image, nullptr);
      continue;
    }
    ASSERT_NE(image, nullptr) << "cell " << i;
    EXPECT_EQ(image->Width, want.Width);
    EXPECT_EQ(image->Height, want.Height);
    EXPECT_EQ(image->BitsPerPixel, want.BitsPerPixel);
    // Bytes per pixel: 1 for the 8-bit cell, 4 for the 32-bit one.
    const int bpp = want.BitsPerPixel / 8;
    for (int y = 0; y < want.Height; ++y) {
      // Rows are stored bottom-up and each is Stride bytes long, padding included. For cell 0 with
      // Height 3, source row y = 0 is compared with stored row 2, at PixelOffset + 2 * Stride.
      const uint8_t* row =
          bal->Cells.Data.data() + image->PixelOffset + static_cast<size_t>(want.Height - 1 - y) * image->Stride;
      EXPECT_EQ(0, std::memcmp(row, want.Pixels.data() + static_cast<size_t>(y) * want.Width * bpp,
                               static_cast<size_t>(want.Width) * bpp))
          << "cell " << i << " row " << y;
    }
    if (want.BitsPerPixel == 8) {
      // Palette entries are 4 bytes each, so entry 7 starts 28 bytes into the palette.
      const uint8_t* entry = bal->Cells.Data.data() + image->PaletteOffset + 7 * 4;
      EXPECT_EQ(entry[0], 7);   // blue
      EXPECT_EQ(entry[2], 21);  // red
    }
  }
}

// Covers each animation version from 0 to 5, version 9 (the highest accepted, since 10 is refused
// below), and both cell-block versions mixed with several animation versions.
INSTANTIATE_TEST_SUITE_P(AllVersions, AnimationRoundTrip,
                         testing::Values(Versions{0, 0}, Versions{1, 1}, Versions{2, 0}, Versions{3, 1}, Versions{4, 0},
                                         Versions{4, 1}, Versions{5, 1}, Versions{9, 9}),
                         [](const testing::TestParamInfo<Versions>& param) {
                           // Test names such as "Anm4Db1" identify a failing version pair.
                           return "Anm" + std::to_string(param.param.anm) + "Db" + std::to_string(param.param.db0);
                         });

// Offsets of the blocks in a file from WriteBal.
uint32_t AnmOffset(const std::vector<uint8_t>& bytes) { return ByteReader(bytes).PeekLE(8, 4); }
// The file header holds the animation block offset at byte 8 and the cell block offset at byte 16,
// both 4-byte little-endian.
uint32_t Db0Offset(const std::vector<uint8_t>& bytes) { return ByteReader(bytes).PeekLE(16, 4); }

// In version 1 an item's cell index is the high byte of a little-endian 16-bit word: cell 5
// becomes 0x0500, stored as 00 05. This is why version 1 refuses cell 256.
TEST(AnimationFormat, OldPatternItemsKeepTheCellInTheHighByte) {
  AnimFileContent content;
  content.Cells.push_back(Cell8(1, 1, 1));
  content.Patterns.push_back({"p", {{5, 0, 0}}});
  const auto bytes = WriteBal(content, 1, 1);
  const size_t item = AnmOffset(bytes) + 12 + 16;  // block header, then the 16-byte pattern header
  EXPECT_EQ(bytes[item], 0x00);
  EXPECT_EQ(bytes[item + 1], 0x05);  // stored as 0x0500
  BalPtr bal = test::LoadBytes(bytes);
  EXPECT_EQ(bal->Anim.Patterns[0].Items[0].Cell, 5);
}

// In version 2 a command is 16 bytes: the opcode byte, the argument as one byte (3), the wait as a
// little-endian word (0x0102 gives 02 01), then W[5] at bytes 8 and 9. With no patterns, the
// command follows the 12-byte block header and the 32-byte sequence header.
TEST(AnimationFormat, OldCommandsStoreOpcodeAndArgumentAsBytes) {
  AnimFileContent content;
  AnimCommand c = Cmd(kAnimShowCell, 3, 0x0102);
  c.W[5] = 0x0A0B;
  content.Sequences.push_back({"s", {c}});
  const auto bytes = WriteBal(content, 2, 1);
  const size_t command = AnmOffset(bytes) + 12 + 32;
  const std::vector<uint8_t> expected = {1, 3, 0x02, 0x01, 0, 0, 0, 0, 0x0B, 0x0A, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + command, bytes.begin() + command + 16), expected);
}

struct WriterRefusal {
  const char* name;
  int anmVersion;
  AnimFileContent content;
};

class AnimationWriterRefuses : public testing::TestWithParam<WriterRefusal> {};

// Every case writes cell block version 1. The writer must return nothing and give a reason.
TEST_P(AnimationWriterRefuses, WhatTheVersionCannotStore) {
  std::string error;
  EXPECT_TRUE(WriteBal(GetParam().content, GetParam().anmVersion, 1, &error).empty());
  EXPECT_FALSE(error.empty());
}

AnimFileContent WithPattern(AnimPattern p) {
  AnimFileContent c;
  c.Patterns.push_back(std::move(p));
  return c;
}
AnimFileContent WithCommand(AnimCommand command) {
  AnimFileContent c;
  c.Sequences.push_back({"s", {command}});
  return c;
}
AnimFileContent WithCell(AnimCellSource cell) {
  AnimFileContent c;
  c.Cells.push_back(std::move(cell));
  return c;
}

// Each case crosses one limit by exactly one step: 12-byte names at version 3, 28 at version 4,
// cell or argument 256 where one byte holds them, word 7 at version 2, version 10, one pixel
// missing, and an unsupported 24 bits per pixel.
INSTANTIATE_TEST_SUITE_P(
    Cases, AnimationWriterRefuses,
    testing::Values(WriterRefusal{"PatternNameTooLongForV3", 3, WithPattern({"twelve bytes", {}})},
                    WriterRefusal{"PatternNameTooLongForV4", 4, WithPattern({std::string(28, 'x'), {}})},
                    WriterRefusal{"CellAbove255ForV1", 1, WithPattern({"p", {{256, 0, 0}}})},
                    WriterRefusal{"ArgumentAbove255ForV2", 2, WithCommand(Cmd(kAnimShowCell, 256))},
                    WriterRefusal{"Word7ForV2", 2, WithCommand([] {
                                    AnimCommand c = Cmd(kAnimEnd);
                                    c.W[7] = 1;
                                    return c;
                                  }())},
                    WriterRefusal{"VersionTen", 10, AnimFileContent{}},
                    WriterRefusal{"PixelsDoNotMatchSize", 4, WithCell([] {
                                    // A 4×4 8-bit cell needs 16 pixel bytes; dropping one leaves
                                    // 15, so the size check must fail.
                                    AnimCellSource c = Cell8(4, 4, 1);
                                    c.Pixels.pop_back();
                                    return c;
                                  }())},
                    WriterRefusal{"TwentyFourBitCell", 4, WithCell([] {
                                    // The pixel buffer stays the size of an 8-bit cell; only the
                                    // declared depth changes to one the writer refuses.
                                    AnimCellSource c = Cell8(2, 2, 1);
                                    c.BitsPerPixel = 24;
                                    return c;
                                  }())}),
    [](const testing::TestParamInfo<WriterRefusal>& param) { return std::string(param.param.name); });

// ---- Damaged files ----

struct Damage {
  const char* name;
  // Changes a good file (see GoodFile); returns false to skip.
  void (*apply)(std::vector<uint8_t>& bytes);
  // For each case, `loads` is the expected result of Load and the three counts below are what must
  // survive.
  bool loads;           // Load reports success
  int patterns;         // patterns kept; -1: whatever could be read (fewer than claimed)
  int sequences;        // sequences kept
  int cellsWithImages;  // cells whose image is usable
};

// Two patterns, one sequence of two commands, three 8-bit cells.
std::vector<uint8_t> GoodFile() {
  // Written as animation version 4 and cell version 1. The damage offsets below assume this
  // layout: 12-byte block header, 32-byte pattern and sequence headers, 8-byte items.
  AnimFileContent c;
  c.Cells = {Cell8(2, 2, 1), Cell8(3, 3, 2), Cell8(4, 4, 3)};
  c.Patterns = {{"a", {{0, 0, 0}}}, {"b", {{1, 0, 0}, {2, 1, 1}}}};
  c.Sequences = {{"s", {Cmd(kAnimShowCell, 0, 1), Cmd(kAnimEnd)}}};
  return WriteBal(c, 4, 1);
}

void PutU32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  // Little-endian, matching the file: 0x01020304 is written as 04 03 02 01.
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
void PutU16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}
// Start of cell record i in the good file (32-byte records after the 16-byte block header).
size_t CellRecordAt(const std::vector<uint8_t>& b, int i) { return Db0Offset(b) + 16 + 32 * static_cast<size_t>(i); }
// Start of cell i's bitmap image.
size_t CellImageAt(const std::vector<uint8_t>& b, int i) {
  // The image offset stored at +12 of a cell record counts from the start of the cell block, not
  // from the file start.
  return Db0Offset(b) + ByteReader(b).PeekLE(CellRecordAt(b, i) + 12, 4);
}

class AnimationDamagedFile : public testing::TestWithParam<Damage> {};

TEST_P(AnimationDamagedFile, LoadsWhatIsSoundAndNothingMore) {
  const Damage& d = GetParam();
  auto bytes = GoodFile();
  // `apply` changes the buffer in place; "Intact" changes nothing, as a baseline.
  d.apply(bytes);
  bool ok = true;
  BalPtr bal = test::LoadBytes(bytes, &ok);
  EXPECT_EQ(ok, d.loads);
  // With the pattern count patched to 60000, the number read is unpredictable but must stay below
  // the claimed count.
  if (d.patterns >= 0) {
    EXPECT_EQ(bal->PatternCount, d.patterns);
  } else {
    EXPECT_LT(bal->PatternCount, 60000);
  }
  EXPECT_EQ(bal->SequenceCount, d.sequences);
  // The name table must always match the kept count, even after a partial read.
  EXPECT_EQ(static_cast<int>(bal->PatternNames.size()), bal->PatternCount);
  int images = 0;
  for (int i = 0; i < static_cast<int>(bal->Cells.CellCount); ++i) images += bal->Cells.Image(i) != nullptr;
  EXPECT_EQ(images, d.cellsWithImages);
}

// Header damage keeps nothing. Animation-block damage also drops the cells, because the cell block
// is never reached. Cell-block damage keeps the two patterns and the sequence but no images.
// Damage to one cell keeps Load successful and loses only that image. CellRecordAt(b, 3) is the
// record after the third cell, whose +12 field the end-offset cases patch. 0xFFFFFFFC read as a
// signed height is -4.
INSTANTIATE_TEST_SUITE_P(
    Cases, AnimationDamagedFile,
    testing::Values(
        Damage{"Intact", [](auto&) {}, true, 2, 1, 3},
        Damage{"WrongFileMagic", [](auto& b) { b[3] = 'X'; }, false, 0, 0, 0},
        Damage{"ShorterThanHeader", [](auto& b) { b.resize(20); }, false, 0, 0, 0},
        Damage{"AnmOffsetOutsideFile", [](auto& b) { PutU32(b, 8, 0xFFFFFFF0u); }, false, 0, 0, 0},
        Damage{"WrongAnmMagic", [](auto& b) { b[AnmOffset(b) + 1] = 'X'; }, false, 0, 0, 0},
        // More patterns than stored: the following bytes are read as patterns until a count runs
        // past the end of the file.
        Damage{"PatternCountTooLarge", [](auto& b) { PutU16(b, AnmOffset(b) + 10, 60000); }, false, -1, 0, 0},
        Damage{"CommandCountTooLarge",
               [](auto& b) {
                 // The sequence header follows the two patterns (32 + 8 and 32 + 16 bytes).
                 PutU16(b, AnmOffset(b) + 12 + 40 + 48 + 2, 65535);
               },
               false, 2, 0, 0},
        Damage{"Db0OffsetOutsideFile", [](auto& b) { PutU32(b, 16, static_cast<uint32_t>(b.size())); }, false, 2, 1, 0},
        Damage{"WrongDb0Magic", [](auto& b) { b[Db0Offset(b)] = 'X'; }, false, 2, 1, 0},
        Damage{"HugeCellCount", [](auto& b) { PutU32(b, Db0Offset(b) + 8, 0xFFFFFFFFu); }, false, 2, 1, 0},
        Damage{"EndOffsetBeyondFile", [](auto& b) { PutU32(b, CellRecordAt(b, 3) + 12, 0x7FFFFFFFu); }, false, 2, 1, 0},
        Damage{"EndOffsetInsideRecords", [](auto& b) { PutU32(b, CellRecordAt(b, 3) + 12, 8); }, true, 2, 1, 0},
        Damage{"CellOffsetOutsideData", [](auto& b) { PutU32(b, CellRecordAt(b, 1) + 12, 0xFFFFFF00u); }, true, 2, 1,
               2},
        Damage{"CellOffsetBeforeData", [](auto& b) { PutU32(b, CellRecordAt(b, 1) + 12, 4); }, true, 2, 1, 2},
        Damage{"CellWithoutBitmapFlag", [](auto& b) { PutU32(b, CellRecordAt(b, 0) + 4, 0); }, true, 2, 1, 2},
        Damage{"CellTooWide", [](auto& b) { PutU32(b, CellImageAt(b, 2) + 18, 0x7FFFFFFFu); }, true, 2, 1, 2},
        Damage{"CellNegativeHeight", [](auto& b) { PutU32(b, CellImageAt(b, 2) + 22, 0xFFFFFFFCu); }, true, 2, 1, 2},
        Damage{"CellTwentyFourBit", [](auto& b) { PutU16(b, CellImageAt(b, 0) + 28, 24); }, true, 2, 1, 2},
        // The last cell's rows would end past the data block.
        Damage{"LastCellTaller", [](auto& b) { PutU32(b, CellImageAt(b, 2) + 22, 5); }, true, 2, 1, 2}),
    [](const testing::TestParamInfo<Damage>& param) { return std::string(param.param.name); });

// Every truncation of a good file loads without reading outside it, and every byte flipped loads
// too (the sanitizer builds check the reads).
TEST(AnimationFormat, EveryTruncationAndByteFlipLoadsSafely) {
  // The sanitizer builds catch any out-of-bounds read; the explicit checks cover what must never
  // load.
  const auto good = GoodFile();
  // Every size from 0 to one byte short is tried, so each field boundary is cut somewhere.
  for (size_t size = 0; size < good.size(); ++size) {
    std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(size));
    bool ok = true;
    BalPtr bal = test::LoadBytes(cut, &ok);
    EXPECT_FALSE(ok) << size;
  }
  for (size_t at = 0; at < good.size(); ++at) {
    auto flipped = good;
    // XOR with 0xA5 changes four bits of the byte, so the byte is always different from the
    // original value.
    flipped[at] ^= 0xA5;
    BalPtr bal = test::LoadBytes(flipped);
    for (int i = 0; i < static_cast<int>(bal->Cells.CellCount); ++i) {
      if (const AnimCellImage* image = bal->Cells.Image(i)) {
        // Whatever a flipped file yields, a usable image's rows must end inside the cell data.
        EXPECT_LE(image->PixelOffset + static_cast<size_t>(image->Stride) * image->Height, bal->Cells.Data.size());
      }
    }
  }
}

// ---- Loading through a handle ----

class AnimationFile : public testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps parallel runs of the test binary from sharing the file.
    path_ = std::filesystem::temp_directory_path() / ("tessel_anim_" + std::to_string(::getpid()) + ".bin");
  }
  void TearDown() override { std::filesystem::remove(path_); }
  // Writes `prefix` junk bytes, the file, then junk after it, as an entry inside an archive would lie.
  platform::FileHandle OpenAt(const std::vector<uint8_t>& file, size_t prefix) {
    std::ofstream out(path_, std::ios::binary);
    std::vector<uint8_t> junk(prefix, 0xCC);
    out.write(reinterpret_cast<const char*>(junk.data()), static_cast<std::streamsize>(junk.size()));
    out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    out.write(reinterpret_cast<const char*>(junk.data()), static_cast<std::streamsize>(junk.size()));
    out.close();
    platform::FileHandle h = platform::OpenRead(path_.string());
    // Load reads from the handle's current position, so the handle is placed at the first byte of
    // the embedded file, after the junk prefix.
    platform::SeekTo(h, static_cast<int64_t>(prefix));
    return h;
  }
  // F_GETFD fails with -1 on a descriptor that is not open, so this reports whether Load closed
  // the handle.
  static bool IsOpen(platform::FileHandle h) { return ::fcntl(h, F_GETFD) != -1; }
  std::filesystem::path path_;
};

TEST_F(AnimationFile, LoadsAtTheHandlePositionAndClosesIt) {
  const auto bytes = GoodFile();
  platform::FileHandle h = OpenAt(bytes, 100);
  BalPtr bal(new TBal);
  // The size bounds the read; the 100 junk bytes before the file must not shift any offset, and a
  // successful Load closes the handle.
  EXPECT_TRUE(bal->Load(h, static_cast<uint32_t>(bytes.size())));
  EXPECT_FALSE(IsOpen(h));
  EXPECT_EQ(bal->PatternCount, 2);
  EXPECT_NE(bal->Cells.Image(2), nullptr);
}

TEST_F(AnimationFile, SizeBoundsTheReads) {
  const auto bytes = GoodFile();
  platform::FileHandle h = OpenAt(bytes, 7);
  BalPtr bal(new TBal);
  // One byte short: the end of the cell data lies outside the entry, though the junk after it
  // is in the underlying file.
  bool closed = false;
  // The cell data is last in the file, so one byte short cuts the last cell's rows and Load fails.
  // It still closes the handle and reports this through `closed`.
  EXPECT_FALSE(bal->Load(h, static_cast<uint32_t>(bytes.size() - 1), &closed));
  EXPECT_TRUE(closed);
  EXPECT_FALSE(IsOpen(h));
  EXPECT_EQ(bal->Cells.Image(2), nullptr);
}

TEST_F(AnimationFile, WrongMagicLeavesTheHandleOpen) {
  auto bytes = GoodFile();
  bytes[0] = 'X';
  platform::FileHandle h = OpenAt(bytes, 0);
  BalPtr bal(new TBal);
  // Starts at true so the test shows Load setting it to false.
  bool closed = true;
  // A size of 0 is enough here: the magic check fails before any size matters, and the handle is
  // left for the caller.
  EXPECT_FALSE(bal->Load(h, 0, &closed));
  EXPECT_FALSE(closed);
  EXPECT_TRUE(IsOpen(h));
  // The handle stays open after the failed Load, so the test must close it.
  platform::Close(h);
}

// ---- Names and references ----

TEST(AnimationNames, PatternsAndSequencesAreFoundWithoutCase) {
  AnimFileContent c;
  c.Patterns = {{"Body", {}}, {"Face", {}}};
  c.Sequences = {{"Walk", {}}};
  BalPtr bal = test::Build(c);
  // "FACE" matches "Face" at index 1, so letter case is ignored.
  EXPECT_EQ(bal->FindPattern("FACE"), 1);
  EXPECT_EQ(bal->FindSequence("walk"), 0);
  EXPECT_EQ(bal->FindSequence("run"), -1);
}

// "\x83\x41" is one two-byte character whose second byte is 'A'; "\x83\x61" is another one.
// Only single-byte letters fold, as in archive entry names.
TEST(AnimationNames, TwoByteCharactersCompareExactly) {
  AnimFileContent c;
  c.Patterns = {{"\x83\x41", {}}, {"\x83\x41x", {}}};
  c.Sequences = {{"\x83\x41", {}}};
  BalPtr bal = test::Build(c);
  // The second bytes 0x41 and 0x61 differ only by ASCII case, but each is part of a two-byte
  // character, so no match.
  EXPECT_EQ(bal->FindPattern("\x83\x61"), -1);
  // After the two-byte character, "X" is a single-byte letter and folds to match "x".
  EXPECT_EQ(bal->FindPattern("\x83\x41X"), 1);
  EXPECT_EQ(bal->FindSequence("\x83\x61"), -1);
  EXPECT_EQ(bal->FindSequence("\x83\x41"), 0);
}

TEST(AnimationNames, InstanceNameSplitsAtTheFirstDot) {
  SOANM anim;
  // An instance that has never been named reports "0" as its full name.
  EXPECT_EQ(anim.FullName, "0");
  anim.SetName("Cursor.click.2");
  EXPECT_EQ(anim.FullName, "Cursor.click.2");
  EXPECT_EQ(anim.FileName, "Cursor");
  // Only the first dot splits, so the later ".2" stays in the sequence name.
  EXPECT_EQ(anim.SeqName, "click.2");
  anim.SetName("alone");
  EXPECT_EQ(anim.SeqName, "alone");
  // Without a dot, the whole name is the sequence name and the file name is empty.
  EXPECT_EQ(anim.FileName, "");
}

TEST(AnimationNames, InstancesKeepTheFileAlive) {
  // A new file starts with one reference, the owner's; SetBal adds one more.
  TBal* bal = new TBal;
  {
    SOANM a;
    a.SetBal(bal);
    EXPECT_EQ(bal->RefCount, 2);
    bal->Release();  // the owner lets go; the instance still holds the file
    EXPECT_EQ(bal->RefCount, 1);
    SOANM b;
    b.SetBal(bal);
    // Clearing b's file gives back the reference b took, so the count returns to 1.
    b.SetBal(nullptr);
    EXPECT_EQ(bal->RefCount, 1);
  }  // the last reference goes with the instance (the sanitizer build reports a leak otherwise)
}

}  // namespace
}  // namespace tessel
