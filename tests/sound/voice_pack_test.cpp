// Voice pack: clips end to end with an index that reads back, and index and range checks.
#include "formats/voice_pack.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessel {
namespace {

using namespace std::string_view_literals;

std::vector<uint8_t> Bytes(std::string_view s) { return {s.begin(), s.end()}; }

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
  uint32_t offset = 0;
  for (size_t i = 0; i < kClips.size(); ++i) {
    EXPECT_EQ(image->index[i].name, kClips[i].name);
    EXPECT_EQ(image->index[i].offset, offset);
    auto clip = VoiceClipBytes(image->pack, image->index[i].offset, image->index[i].size);
    ASSERT_TRUE(clip);
    EXPECT_EQ(std::vector<uint8_t>(clip->begin(), clip->end()), kClips[i].bytes);
    offset += image->index[i].size;
  }
  EXPECT_EQ(image->pack.size(), offset);

  const std::string text = WriteVoicePackIndex(image->index);
  EXPECT_EQ(text.substr(0, text.find('\n') + 1), "v0001\t0\t15\n");
  const VoicePackIndex index = ReadVoicePackIndex(text);
  ASSERT_TRUE(index.ok()) << index.error;
  EXPECT_EQ(index.entries, image->index);
}

TEST(VoicePack, WriterRefusesBadClips) {
  struct Case {
    const char* what;
    std::vector<VoiceClip> clips;
  };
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
  const VoicePackIndex index = ReadVoicePackIndex("a\t0\t4\nb\t4\t9");
  ASSERT_TRUE(index.ok()) << index.error;
  ASSERT_EQ(index.entries.size(), 2u);
  EXPECT_EQ(index.entries[1], (VoicePackIndexEntry{"b", 4, 9}));
  EXPECT_TRUE(ReadVoicePackIndex("").ok());
}

TEST(VoicePack, DamagedIndexGivesErrorNamingTheLine) {
  struct Case {
    const char* text;
    const char* line;
  };
  const Case cases[] = {
      {"a\t0\n", "line 1"},
      {"a\t0\t4\tx\n", "line 1"},
      {"a\t0\t4\n\t4\t4\n", "line 2"},
      {"a\t0\t4\na\t4\t4\n", "line 2"},
      {"a\t0\t0\n", "line 1"},
      {"a\t-1\t4\n", "line 1"},
      {"a\t0x10\t4\n", "line 1"},
      {"a\t0\t4 \n", "line 1"},
      {"a\t2147483648\t4\n", "line 1"},
      {"a\t99999999999999999999\t4\n", "line 1"},
      {"a\t2147483640\t8\n", "line 1"},
      {"a\t0\t4\n\n", "line 2"},
      {"\xFF\t0\t4\n", "line 1"},
  };
  for (const Case& c : cases) {
    const VoicePackIndex index = ReadVoicePackIndex(c.text);
    EXPECT_FALSE(index.ok()) << c.text;
    EXPECT_NE(index.error.find(c.line), std::string::npos) << c.text << ": " << index.error;
    EXPECT_TRUE(index.entries.empty()) << c.text;
  }
}

TEST(VoicePack, ClipRangeIsCheckedAgainstThePack) {
  const std::vector<uint8_t> pack = Bytes("OggS0123456789");
  EXPECT_TRUE(VoiceClipBytes(pack, 0, 14));
  EXPECT_TRUE(VoiceClipBytes(pack, 13, 1));
  EXPECT_FALSE(VoiceClipBytes(pack, 0, 0));
  EXPECT_FALSE(VoiceClipBytes(pack, 0, 15));
  EXPECT_FALSE(VoiceClipBytes(pack, 14, 1));
  EXPECT_FALSE(VoiceClipBytes(pack, 0xFFFFFFFF, 2));
  EXPECT_FALSE(VoiceClipBytes(pack, 2, 0xFFFFFFFF));
}

}  // namespace
}  // namespace tessel
