// Voice pack: a header and directory, clips end to end with an index that reads back, and index,
// directory and range checks.
#include "formats/voice_pack.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessel {
namespace {

using namespace std::string_view_literals;

// Copies the text byte for byte; callers pass "sv" literals so that embedded NUL bytes are kept.
std::vector<uint8_t> Bytes(std::string_view s) { return {s.begin(), s.end()}; }

// The second name is non-ASCII UTF-8 and its clip starts with a RIFF/WAVE header, so the pack
// takes WAVE data as well as Ogg.
const std::vector<VoiceClip> kClips = {
    {"v0001", Bytes("OggS first clip")},
    {"台詞_02", Bytes("RIFF\x10\0\0\0WAVEfmt second"sv)},
    {"v0003", Bytes("OggS3")},
};

TEST(VoicePack, WriterLaysClipsEndToEndAndIndexReadsBack) {
  std::string error;
  auto image = WriteVoicePack(kClips, &error);
  ASSERT_TRUE(image) << error;
  ASSERT_EQ(image->index.size(), kClips.size());
  // Magic, version 1, three clips, a directory of 3 x 12 bytes: the first clip starts at 48.
  const std::vector<uint8_t> header(image->pack.begin(), image->pack.begin() + 12);
  EXPECT_EQ(header, Bytes("TVPK\x01\0\0\0\x03\0\0\0"sv));
  uint32_t offset = 48;
  const VoicePackDirectory dir = ReadVoicePack(image->pack);
  ASSERT_TRUE(dir.ok()) << dir.error;
  ASSERT_EQ(dir.clips.size(), kClips.size());
  for (size_t i = 0; i < kClips.size(); ++i) {
    // A directory record holds the clip's offset, its size and the VoiceClipId of its name, not
    // the name itself.
    EXPECT_EQ(dir.clips[i], (VoicePackClip{offset, image->index[i].size, VoiceClipId(kClips[i].name)}));
    EXPECT_EQ(image->index[i].name, kClips[i].name);
    EXPECT_EQ(image->index[i].offset, offset);
    auto clip = VoiceClipBytes(image->pack, image->index[i].offset, image->index[i].size);
    ASSERT_TRUE(clip);
    EXPECT_EQ(std::vector<uint8_t>(clip->begin(), clip->end()), kClips[i].bytes);
    // Clips lie end to end in the given order, so each one starts where the last ended: 48, then
    // 63 after the 15-byte first clip, then 63 plus the WAVE clip's size.
    offset += image->index[i].size;
  }
  // Nothing follows the last clip.
  EXPECT_EQ(image->pack.size(), offset);

  const std::string text = WriteVoicePackIndex(image->index);
  // An index line is name, offset and size separated by tabs; here it is the 15-byte first clip at
  // 48.
  EXPECT_EQ(text.substr(0, text.find('\n') + 1), "v0001\t48\t15\n");
  const VoicePackIndex index = ReadVoicePackIndex(text);
  ASSERT_TRUE(index.ok()) << index.error;
  EXPECT_EQ(index.entries, image->index);
}

TEST(VoicePack, WriterRefusesBadClips) {
  struct Case {
    const char* what;
    std::vector<VoiceClip> clips;
  };
  // A tab is refused because tabs separate the index's fields. As the last two cases show, bytes
  // that begin with neither "OggS" nor a RIFF/WAVE header are refused.
  const Case cases[] = {
      {"empty name", {{"", Bytes("OggS")}}},
      {"tab in name", {{"a\tb", Bytes("OggS")}}},
      {"not UTF-8", {{"\x82\xA0", Bytes("OggS")}}},
      {"name twice", {{"a", Bytes("OggS")}, {"a", Bytes("OggS")}}},
      {"empty clip", {{"a", {}}}},
      {"RIFF that is not WAVE", {{"a", Bytes("RIFF\0\0\0\0AVI "sv)}}},
      {"plain text", {{"a", Bytes("hello")}}},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(WriteVoicePack(c.clips, &error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
  }
}

TEST(VoicePack, IndexWithoutFinalLineBreakReads) {
  // The last line may lack its line break, and empty text is an index with no entries.
  const VoicePackIndex index = ReadVoicePackIndex("a\t12\t4\nb\t16\t9");
  ASSERT_TRUE(index.ok()) << index.error;
  ASSERT_EQ(index.entries.size(), 2u);
  EXPECT_EQ(index.entries[1], (VoicePackIndexEntry{"b", 16, 9}));
  EXPECT_TRUE(ReadVoicePackIndex("").ok());
}

TEST(VoicePack, DamagedIndexGivesErrorNamingTheLine) {
  struct Case {
    const char* text;
    const char* line;
  };
  // The error names the 1-based line at fault. Offsets must be plain decimal and at least 12, past
  // the header. An offset of 2147483648 is refused, and so is one whose end reaches it: 2147483640
  // plus 8. Sizes of 0, trailing spaces, blank lines, repeated names and names that are not UTF-8
  // are refused too.
  const Case cases[] = {
      {"a\t12\n", "line 1"},
      {"a\t12\t4\tx\n", "line 1"},
      {"a\t12\t4\n\t16\t4\n", "line 2"},
      {"a\t12\t4\na\t16\t4\n", "line 2"},
      {"a\t12\t0\n", "line 1"},
      {"a\t-1\t4\n", "line 1"},
      {"a\t0x10\t4\n", "line 1"},
      {"a\t12\t4 \n", "line 1"},
      {"a\t2147483648\t4\n", "line 1"},
      {"a\t99999999999999999999\t4\n", "line 1"},
      {"a\t2147483640\t8\n", "line 1"},
      {"a\t12\t4\n\n", "line 2"},
      {"a\t0\t4\n", "line 1"},  // inside the pack's header
      {"a\t11\t4\n", "line 1"},
      {"\xFF\t12\t4\n", "line 1"},
  };
  for (const Case& c : cases) {
    const VoicePackIndex index = ReadVoicePackIndex(c.text);
    EXPECT_FALSE(index.ok()) << c.text;
    EXPECT_NE(index.error.find(c.line), std::string::npos) << c.text << ": " << index.error;
    // A damaged index gives no entries at all.
    EXPECT_TRUE(index.entries.empty()) << c.text;
  }
}

// Only a whole clip of the directory is handed out: a range of a pack built in another order (or
// from other clips), or one that is not a clip, gives nothing.
TEST(VoicePack, OnlyWholeClipsOfTheDirectoryAreHandedOut) {
  std::string error;
  const auto image = WriteVoicePack(kClips, &error);
  ASSERT_TRUE(image) << error;
  const std::vector<VoiceClip> reordered = {kClips[2], kClips[0], kClips[1]};
  const auto other = WriteVoicePack(reordered, &error);
  ASSERT_TRUE(other) << error;
  const std::vector<uint8_t>& pack = image->pack;
  for (const VoicePackIndexEntry& e : image->index) {
    EXPECT_TRUE(VoiceClipBytes(pack, e.offset, e.size)) << e.name;
    // In the reordered pack, offset 48 holds the 5-byte "OggS3", so the first clip's range (48,
    // 15) matches no record there.
    EXPECT_FALSE(VoiceClipBytes(other->pack, e.offset, e.size)) << e.name << " in the pack built in another order";
  }
  const uint32_t first = image->index[0].offset;
  EXPECT_FALSE(VoiceClipBytes(pack, 0, 4)) << "offset 0 is the header";
  EXPECT_FALSE(VoiceClipBytes(pack, first, 0));
  // Fourteen bytes is one short of the 15-byte first clip.
  EXPECT_FALSE(VoiceClipBytes(pack, first, 14)) << "part of a clip";
  EXPECT_FALSE(VoiceClipBytes(pack, first + 1, 14));
  // Ranges whose end overflows 32 bits.
  EXPECT_FALSE(VoiceClipBytes(pack, 0xFFFFFFFF, 2));
  EXPECT_FALSE(VoiceClipBytes(pack, 2, 0xFFFFFFFF));
  // Without the pack header no range is a clip, not even one that covers the whole buffer.
  EXPECT_FALSE(VoiceClipBytes(Bytes("OggS0123456789"), 0, 14)) << "a pack without header";
}

TEST(VoicePack, DamagedDirectoriesGiveErrors) {
  std::string error;
  const auto image = WriteVoicePack(kClips, &error);
  ASSERT_TRUE(image) << error;
  // Copies the pack and writes the given bytes over the copy at `at`.
  auto with = [&](size_t at, std::string_view bytes) {
    std::vector<uint8_t> pack = image->pack;
    std::copy(bytes.begin(), bytes.end(), pack.begin() + static_cast<std::ptrdiff_t>(at));
    return pack;
  };
  std::vector<uint8_t> cut = image->pack;
  cut.resize(30);
  // Directory records start at 12, with the clip offset first and the size at 16. The 30-byte cut
  // ends inside the 48 bytes of header and directory that three clips need.
  const struct {
    const char* what;
    std::vector<uint8_t> pack;
  } cases[] = {
      {"magic", with(0, "TVPX")},
      {"version", with(4, "\x02"sv)},
      {"count past the file", with(8, "\xFF\xFF\xFF\x0F"sv)},
      {"directory cut", cut},
      {"clip inside the directory", with(12, "\x10\0\0\0"sv)},
      {"clip past the end", with(16, "\xFF\0\0\0"sv)},
      {"empty clip", with(16, "\0\0\0\0"sv)},
      {"too short", Bytes("TVPK\x01\0")},
  };
  for (const auto& c : cases) {
    const VoicePackDirectory dir = ReadVoicePack(c.pack);
    EXPECT_FALSE(dir.ok()) << c.what;
    EXPECT_TRUE(dir.clips.empty()) << c.what;
  }
  // A pack with no clips reads as valid.
  const auto empty = WriteVoicePack({}, &error);
  ASSERT_TRUE(empty);
  EXPECT_TRUE(ReadVoicePack(empty->pack).ok()) << "a pack without clips";
}

}  // namespace
}  // namespace tessel
