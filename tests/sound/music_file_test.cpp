// Music file: what the writer builds reads back track for track, and damaged files give errors.
#include "formats/music_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/byte_writer.h"

namespace tessel {
namespace {

// Bytes that begin with the Ogg capture pattern "OggS" and then the given text; they pass the
// writer although they hold no decodable sound, while a RIFF start is refused below.
std::vector<uint8_t> Ogg(std::string_view tail) {
  const std::string text = "OggS" + std::string(tail);
  return {text.begin(), text.end()};
}

// The tracks are given out of number order, 3 before 1, and only track 1 loops (4410 to 88200),
// since 0/0 bounds mean no loop. A failed write is reported without stopping the caller and gives
// an empty file, which the reader refuses.
std::vector<uint8_t> TwoTrackFile() {
  const std::vector<MusicTrack> tracks = {{3, 0, 0, Ogg("three")}, {1, 4410, 88200, Ogg("one, looping")}};
  std::string error;
  auto bytes = WriteMusicFile(tracks, &error);
  EXPECT_TRUE(bytes) << error;
  return bytes.value_or(std::vector<uint8_t>{});
}

TEST(MusicFile, RoundTripKeepsNumbersLoopsAndBytes) {
  const std::vector<uint8_t> file = TwoTrackFile();
  const MusicDirectory dir = ReadMusicFile(file);
  ASSERT_TRUE(dir.ok()) << dir.error;
  ASSERT_EQ(dir.tracks.size(), 2u);
  EXPECT_EQ(dir.tracks[0].number, 3);
  // The writer keeps the given order, so track 3's data comes first, right after the header and
  // both directory entries.
  EXPECT_EQ(dir.tracks[0].offset, kMusicFileHeaderSize + 2 * kMusicDirectoryEntrySize);
  const MusicTrackEntry* one = dir.Find(1);
  ASSERT_NE(one, nullptr);
  EXPECT_EQ(one->loop_start, 4410u);
  EXPECT_EQ(one->loop_end, 88200u);
  auto bytes = MusicTrackBytes(file, *one);
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.end()), Ogg("one, looping"));
  EXPECT_EQ(dir.Find(2), nullptr);
}

TEST(MusicFile, EmptyFileHasNoTracks) {
  auto bytes = WriteMusicFile({}, nullptr);
  ASSERT_TRUE(bytes);
  EXPECT_EQ(bytes->size(), kMusicFileHeaderSize);
  const MusicDirectory dir = ReadMusicFile(*bytes);
  EXPECT_TRUE(dir.ok()) << dir.error;
  EXPECT_TRUE(dir.tracks.empty());
}

TEST(MusicFile, WriterRefusesBadTracks) {
  struct Case {
    const char* what;
    std::vector<MusicTrack> tracks;
  };
  // Equal non-zero loop bounds are refused, while 0/0, as in TwoTrackFile, means no loop.
  const Case cases[] = {
      {"number 0", {{0, 0, 0, Ogg("a")}}},
      {"number above 16 bits", {{32768, 0, 0, Ogg("a")}}},
      {"number repeated", {{2, 0, 0, Ogg("a")}, {2, 0, 0, Ogg("b")}}},
      {"empty track", {{1, 0, 0, {}}}},
      {"not Ogg", {{1, 0, 0, {'R', 'I', 'F', 'F'}}}},
      {"loop start after end", {{1, 500, 100, Ogg("a")}}},
      {"loop end without start equal", {{1, 7, 7, Ogg("a")}}},
  };
  for (const Case& c : cases) {
    std::string error;
    // Each bad case must both fail and say why.
    EXPECT_FALSE(WriteMusicFile(c.tracks, &error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
  }
}

// Patches the 32-bit field at `pos` of a copy of the two-track file.
std::vector<uint8_t> Patched(size_t pos, uint32_t value) {
  ByteWriter w;
  w.WriteBytes(TwoTrackFile());
  w.PatchU32LE(pos, value);
  return w.bytes();
}

// Entries follow the writer's order: entry 0 is track 3 and entry 1 is track 1. As the cases below
// use them, an entry holds the number at +0, the data offset at +4, the size at +8 and the loop
// start at +12.
constexpr size_t kEntry0 = kMusicFileHeaderSize;  // first directory entry
constexpr size_t kEntry1 = kMusicFileHeaderSize + kMusicDirectoryEntrySize;

TEST(MusicFile, DamagedFilesGiveErrors) {
  const std::vector<uint8_t> good = TwoTrackFile();
  auto truncated = [&](size_t size) { return std::vector<uint8_t>(good.begin(), good.begin() + size); };
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  // "count one too many" makes a third entry overlap track 3's data. "data not Ogg" moves track 1
  // to one byte past the start of track 3's data, still in range but no longer beginning with
  // "OggS". "repeated track number" gives entry 1 track 3's number.
  const Case cases[] = {
      {"empty", {}},
      {"foreign magic", Patched(0, 0x30534D58)},
      {"header cut", truncated(6)},
      {"directory cut", truncated(kEntry1 + 7)},
      {"data cut", truncated(good.size() - 1)},
      {"huge count", Patched(4, 0xFFFFFFFF)},
      {"count one too many", Patched(4, 3)},
      {"offset past the end", Patched(kEntry0 + 4, static_cast<uint32_t>(good.size()))},
      {"size past the end", Patched(kEntry1 + 8, 0xFFFFFFF0)},
      {"offset inside the directory", Patched(kEntry0 + 4, kMusicFileHeaderSize)},
      {"zero size", Patched(kEntry0 + 8, 0)},
      {"track number 0", Patched(kEntry0, 0)},
      {"negative track number", Patched(kEntry0, 0xFFFFFFFF)},
      {"repeated track number", Patched(kEntry1, 3)},
      {"loop start not before end", Patched(kEntry1 + 12, 88200)},
      {"data not Ogg", Patched(kEntry1 + 4, static_cast<uint32_t>(kEntry1 + kMusicDirectoryEntrySize + 1))},
  };
  for (const Case& c : cases) {
    const MusicDirectory dir = ReadMusicFile(c.bytes);
    // Each damage fails as a whole and leaves no partial directory.
    EXPECT_FALSE(dir.ok()) << c.what;
    EXPECT_TRUE(dir.tracks.empty()) << c.what;
  }
}

// A player keeps the file on disk: the directory comes from the header, the entries and the first
// bytes of each track, and a file whose track cannot be read is refused.
TEST(MusicFile, TheDirectoryIsReadWithoutTheTracks) {
  const std::vector<uint8_t> file = TwoTrackFile();
  size_t bytes_read = 0;
  uint64_t unreadable_from = file.size();
  // read_at counts the bytes it hands out and, from unreadable_from on, returns 0 for a failed
  // read; unreadable_from starts at the file size, so at first no read fails.
  auto read_at = [&](uint64_t offset, std::span<uint8_t> out) -> size_t {
    EXPECT_LE(offset + out.size(), file.size()) << "a read past the end";
    if (offset >= unreadable_from) return 0;
    bytes_read += out.size();
    std::copy_n(file.begin() + static_cast<ptrdiff_t>(offset), out.size(), out.begin());
    return out.size();
  };
  const MusicDirectory dir = ReadMusicDirectory(file.size(), read_at);
  ASSERT_TRUE(dir.ok()) << dir.error;
  EXPECT_EQ(dir.tracks.size(), 2u);
  // The header, both entries and four bytes at the start of each track are read; the rest of the
  // track data is not.
  EXPECT_EQ(bytes_read, kMusicFileHeaderSize + 2 * kMusicDirectoryEntrySize + 2 * 4);

  // From here on, reads of track 1's data fail, and that one unreadable track refuses the whole
  // directory.
  unreadable_from = dir.tracks[1].offset;
  const MusicDirectory unreadable = ReadMusicDirectory(file.size(), read_at);
  EXPECT_FALSE(unreadable.ok());
  EXPECT_TRUE(unreadable.tracks.empty());
}

TEST(MusicFile, TrackBytesOfAForeignEntryIsEmpty) {
  const std::vector<uint8_t> file = TwoTrackFile();
  // An entry whose range runs past the file (three bytes starting two before its end) gives empty
  // bytes. So does one whose offset plus size overflows 32 bits.
  EXPECT_TRUE(MusicTrackBytes(file, {1, static_cast<uint32_t>(file.size()) - 2, 3, 0, 0}).empty());
  EXPECT_TRUE(MusicTrackBytes(file, {1, 0xFFFFFFFF, 0xFFFFFFFF, 0, 0}).empty());
}

}  // namespace
}  // namespace tessel
