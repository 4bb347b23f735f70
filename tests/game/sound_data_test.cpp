// The sample game's sound files as built: tessel.wsm lists its numbered tracks with the loop the
// scenario relies on, tessel.vpk holds every clip its index names, and the effect entries the game
// looks up are WAV or Ogg clips in tessel.arc.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/text.h"
#include "formats/archive.h"
#include "formats/music_file.h"
#include "formats/voice_pack.h"
#include "toolkit/cli.h"

namespace tessel {
namespace {

const std::string kDataDir = std::string(TESSEL_BINARY_DIR) + "/game/data/";

std::vector<uint8_t> ReadData(const std::string& name) {
  return tools::ReadWholeFile(kDataDir + name).value_or(std::vector<uint8_t>{});
}

TEST(SoundData, MusicFileListsItsTracksAsOggStreams) {
  const std::vector<uint8_t> file = ReadData("tessel.wsm");
  const MusicDirectory dir = ReadMusicFile(file);
  ASSERT_TRUE(dir.ok()) << dir.error;
  std::vector<int32_t> numbers;
  for (const MusicTrackEntry& t : dir.tracks) {
    numbers.push_back(t.number);
    EXPECT_TRUE(IsOggData(MusicTrackBytes(file, t))) << t.number;
  }
  // The tracks the scenario plays, and the title screen's track 26.
  EXPECT_EQ(numbers, (std::vector<int32_t>{1, 2, 3, 26}));
  const MusicTrackEntry* first = dir.Find(1);
  ASSERT_NE(first, nullptr);
  EXPECT_LT(first->loop_start, first->loop_end) << "the story's track loops";
  EXPECT_EQ(dir.Find(3)->loop_end, 0u) << "the waltz plays once";
  const MusicTrackEntry* title = dir.Find(26);
  ASSERT_NE(title, nullptr);
  EXPECT_LT(title->loop_start, title->loop_end) << "the title theme loops";
}

TEST(SoundData, VoicePackHoldsEveryClipOfItsIndex) {
  const std::vector<uint8_t> pack = ReadData("tessel.vpk");
  const std::vector<uint8_t> text = ReadData("tessel.vpk.idx");
  const VoicePackIndex index = ReadVoicePackIndex(std::string(text.begin(), text.end()));
  ASSERT_TRUE(index.ok()) << index.error;
  const VoicePackDirectory dir = ReadVoicePack(pack);
  ASSERT_TRUE(dir.ok()) << dir.error;
  ASSERT_EQ(dir.clips.size(), index.entries.size());
  std::vector<std::string> names;
  uint32_t end = static_cast<uint32_t>(kVoicePackHeaderSize + dir.clips.size() * kVoicePackEntrySize);
  for (size_t i = 0; i < index.entries.size(); ++i) {
    const VoicePackIndexEntry& e = index.entries[i];
    names.push_back(e.name);
    EXPECT_EQ(dir.clips[i], (VoicePackClip{e.offset, e.size, VoiceClipId(e.name)})) << e.name;
    auto clip = VoiceClipBytes(pack, e.offset, e.size);
    ASSERT_TRUE(clip) << e.name;
    EXPECT_TRUE(IsOggData(*clip)) << e.name;
    EXPECT_EQ(e.offset, end) << e.name << " follows the clip before it";
    end = e.offset + e.size;
  }
  EXPECT_EQ(end, pack.size());
  EXPECT_EQ(names, (std::vector<std::string>{"misaki_01", "misaki_02", "teacher_01", "teacher_02", "misaki_03",
                                             "keeper_01", "teacher_03"}));
}

TEST(SoundData, EffectEntriesTheGameLooksUpAreClips) {
  TArcLoad arc;
  ASSERT_TRUE(arc.OpenArchive(kDataDir + "tessel.arc"));
  // The resident "click" and "focus", the scenario's effects, the point overlay's one-shots.
  for (const char* name : {"SE\\A1_19288", "SE\\A1_19290", "SE\\chime", "SE\\door", "SE\\footsteps",
                           "SE\\SYS_Umberの鍵", "SE\\SYS_Amberの鍵"}) {
    ASSERT_TRUE(arc.OpenEntry(*Utf8ToCp932(name), false)) << name;
    std::vector<uint8_t> head(12);
    const long got = arc.EntrySize >= 12 ? arc.Read(head.data(), head.size()) : 0;
    arc.CloseEntry();
    ASSERT_EQ(got, 12) << name;
    EXPECT_TRUE(IsOggData(head) || IsWaveData(head)) << name;
  }
}

}  // namespace
}  // namespace tessel
