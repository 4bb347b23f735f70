// What a player hears: the real sound library mixes into SDL's disk audio driver, whose output file
// the tests measure (energy over windows, the tone's frequency from zero crossings) while the
// scenario player's sound control drives it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "formats/archive.h"
#include "formats/music_file.h"
#include "formats/voice_pack.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/message_box.h"
#include "scenario/backlog/backlog.h"
#include "scenario/core/scn_play.h"
#include "scenario/sound/scenario_sound.h"
#include "screens/system_file.h"
#include "sound/library/sonel.h"
#include "sound/sonel_library.h"
#include "support/recording_message_box.h"
#include "support/temp_folder.h"
#include "support/test_sounds.h"

namespace tessel::test {
namespace {

namespace fs = std::filesystem;

// The disk driver writes a buffer every this many milliseconds, so the output runs a few times
// faster than real time and the tests stay short.
constexpr const char* kDiskDelayMs = "6";
// RMS thresholds for every check: below kSilent counts as nothing heard, above kHeard as a sound
// playing, and the gap between them leaves room for fade tails and noise.
constexpr double kSilent = 0.005;
constexpr double kHeard = 0.05;

// Each source has its own frequency, so ExpectTone's 10% band tells them apart; the closest pair,
// 1000 Hz and 1300 Hz, is 30% apart.
constexpr double kTrack1Hz = 440, kTrack2Hz = 1760, kBellHz = 1000, kHumHz = 300, kVoice0Hz = 660, kVoice1Hz = 2200,
                 kLooseHz = 1300;

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Voice operands: class, source, size and the offset (or a loose file name).
std::vector<uint8_t> VoiceOperands(int voice_class, uint32_t offset, uint32_t size, std::string_view loose = {}) {
  // The block starts as 20 zero bytes, and each field lands at its fixed kVoice*Offset slot.
  std::vector<uint8_t> v(20, 0);
  v[kVoiceClassOffset] = static_cast<uint8_t>(voice_class);
  // Size is stored little-endian; for example, 0x1234 gives the bytes 0x34, 0x12, 0, 0.
  for (int i = 0; i < 4; ++i) v[kVoiceSizeOffset + i] = static_cast<uint8_t>(size >> (8 * i));
  if (!loose.empty()) {
    v[kVoiceSourceOffset] = kVoiceLooseFile;
    // For a loose file, the block is cut at the clip offset and the zero-terminated name is
    // appended, so its length follows the name rather than staying 20 bytes.
    v.resize(kVoiceClipOffset);
    v.insert(v.end(), loose.begin(), loose.end());
    v.push_back(0);
  } else {
    // For a pack clip, the 4-byte offset goes at the clip slot, little-endian like the size.
    for (int i = 0; i < 4; ++i) v[kVoiceClipOffset + i] = static_cast<uint8_t>(offset >> (8 * i));
  }
  return v;
}

class Listening : public ::testing::Test {
 protected:
  // The disk driver is chosen before the library loads, and the data files are written before the
  // archive is opened and the library started, since those steps read them.
  void SetUp() override {
    output_ = folder_.path() / "heard.raw";
    RecordAudioOnDisk(output_, kDiskDelayMs);
    WriteData();
    files_.SetInstallFolder(folder_.path());
    player_ = std::make_unique<TScnPlay>(clock_, messages_);
    auto main = std::make_unique<TArcLoad>();
    ASSERT_TRUE(main->OpenArchive((folder_.path() / "tessel.arc").string()));
    // Only the main archive is attached; the other three slots stay null.
    player_->AttachArchives(nullptr, std::move(main), nullptr, nullptr);
    system_file_.ResetToDefaults();
    // The voice volume is routed through system_file_, so a test's SetMuteBits changes what the
    // volume rule decides.
    player_->hooks.VoiceVolume = [this](std::span<const uint8_t> voice) { return system_file_.VoiceVolumeFor(voice); };
    ASSERT_TRUE(library_.Load({}, nullptr));
    Sound().Attach(&library_, &files_);
    Sound().StartLibrary((folder_.path() / "tessel.wsm").string(), SoundSettings{0, 99, 99});
    Sound().SetVoicePackPath((folder_.path() / "tessel.vpk").string());
  }
  void TearDown() override { SL_Quit(); }

  void WriteData() {
    // Both tracks last 4 s, longer than any listening window, so a track never ends on its own
    // mid-test.
    std::vector<MusicTrack> tracks = {{1, 0, 0, SineOgg(kTrack1Hz, 4.0)}, {2, 0, 0, SineOgg(kTrack2Hz, 4.0)}};
    std::string error;
    auto music = WriteMusicFile(tracks, &error);
    ASSERT_TRUE(music) << error;
    folder_.Write("tessel.wsm", *music);
    // One clip is Ogg and the other WAV, so a voice is decoded from each kind; voice_index_ keeps
    // their offsets and sizes for PackVoice.
    const std::vector<VoiceClip> clips = {{"v0", SineOgg(kVoice0Hz, 0.8)}, {"v1", SineWav(kVoice1Hz, 0.8)}};
    auto pack = WriteVoicePack(clips, &error);
    ASSERT_TRUE(pack) << error;
    voice_index_ = pack->index;
    folder_.Write("tessel.vpk", pack->pack);
    folder_.Write("voices/loose.ogg", SineOgg(kLooseHz, 0.8));
    folder_.Write("outside.ogg", SineOgg(kLooseHz, 0.8));
    // Effects are stored under a backslash path with no extension; Effect names them as "bell" or
    // "hum.wav".
    const auto archive = WriteArchive({{"SE\\bell", SineWav(kBellHz, 1.0)}, {"SE\\hum", SineOgg(kHumHz, 1.0)}});
    ASSERT_FALSE(archive.empty());
    folder_.Write("tessel.arc", archive);
  }

  ScenarioSound& Sound() { return player_->Sound(); }

  // What plays over the next `ms` milliseconds, after a short wait for commands to reach the output.
  HeardSound Listen(int ms) {
    // The 40 ms wait keeps audio mixed before the last command out of the window; only frames
    // appended during the next `ms` are read.
    Sleep(40);
    const size_t first = HeardSound::FramesIn(output_);
    Sleep(ms);
    return HeardSound::Read(output_, first, HeardSound::FramesIn(output_));
  }

  // Index 0 is the 660 Hz Ogg clip and index 1 the 2200 Hz WAV clip, as WriteData packs them.
  std::vector<uint8_t> PackVoice(int index, int voice_class = 0) {
    return VoiceOperands(voice_class, voice_index_[index].offset, voice_index_[index].size);
  }

  TempFolder folder_;
  fs::path output_;
  platform::FakeClock clock_;
  platform::RecordingMessageBox messages_;
  platform::Files files_;
  SonelLibrary library_;
  SystemFile system_file_;
  std::vector<VoicePackIndexEntry> voice_index_;
  std::unique_ptr<TScnPlay> player_;
};

// A tone passes only when it is loud enough and within 10% of `hz`; for 440 Hz, anything from 396
// to 484 Hz is accepted.
void ExpectTone(const HeardSound& heard, double hz) {
  EXPECT_GT(heard.Rms(), kHeard);
  EXPECT_NEAR(heard.Frequency(), hz, hz * 0.1);
}

TEST_F(Listening, ATrackPlaysAndAnotherTrackSoundsDifferent) {
  Sound().Music('P', 1);
  ExpectTone(Listen(120), kTrack1Hz);
  Sound().Music('P', 2);
  ExpectTone(Listen(120), kTrack2Hz);
  // Track 0 stops the music.
  Sound().Music('P', 0);
  EXPECT_LT(Listen(80).Rms(), kSilent);
}

TEST_F(Listening, AFadeInRisesAndSwitchingMusicBackOnRestartsTheTrack) {
  Sound().Music('<', 2);
  // WindowRms(4410) splits the output into 4410-frame windows; a rise means the first window is
  // under 80% of the last.
  const auto rising = Listen(200).WindowRms(4410);
  ASSERT_GE(rising.size(), 4u);
  EXPECT_LT(rising.front(), rising.back() * 0.8);
  Sound().SetMusicEnabled(false);
  EXPECT_LT(Listen(60).Rms(), kSilent);
  // After music is switched back on, track 2 is heard again without another Music call.
  Sound().SetMusicEnabled(true);
  ExpectTone(Listen(100), kTrack2Hz);
}

// The name becomes the test's suffix: volume0, disabled or stopped.
struct Silencer {
  const char* name;
  void (*apply)(ScenarioSound&);
};

class SilencedMusic : public Listening, public ::testing::WithParamInterface<Silencer> {};

TEST_P(SilencedMusic, IsNotHeard) {
  Sound().Music('P', 1);
  // Music is first confirmed as heard, so the later silence can only come from the silencer.
  ASSERT_GT(Listen(60).Rms(), kHeard);
  GetParam().apply(Sound());
  EXPECT_LT(Listen(100).Rms(), kSilent);
}

INSTANTIATE_TEST_SUITE_P(Sound, SilencedMusic,
                         ::testing::Values(Silencer{"volume0", [](ScenarioSound& s) { s.SetMusicVolume(0); }},
                                           Silencer{"disabled", [](ScenarioSound& s) { s.SetMusicEnabled(false); }},
                                           Silencer{"stopped", [](ScenarioSound& s) { s.StopAll(); }}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(Listening, DisabledEffectsAndVolumeZeroAreSilent) {
  Sound().SetEffectsEnabled(false);
  Sound().Effect(80, 2, "bell");
  EXPECT_LT(Listen(80).Rms(), kSilent);
  Sound().SetEffectsEnabled(true);
  Sound().SetEffectVolume(0);
  // The clip started at volume 0 keeps looping, which is what the final check relies on when the
  // volume goes back up.
  Sound().Effect(80, 2, "bell");
  EXPECT_LT(Listen(80).Rms(), kSilent);
  Sound().SetEffectVolume(99);
  ExpectTone(Listen(80), kBellHz);  // the looping clip was playing unheard
}

TEST_F(Listening, AMusicFadeOutDecaysToSilence) {
  Sound().Music('P', 1);
  ASSERT_GT(Listen(60).Rms(), kHeard);
  Sound().Music('>', 1);
  // The current track reads 0 as soon as the fade-out begins, while the sound is still dying away.
  EXPECT_EQ(Sound().CurrentTrack(), 0);
  const auto windows = Listen(450).WindowRms(4410);
  ASSERT_GE(windows.size(), 10u);
  EXPECT_GT(windows.front(), kHeard / 2);
  EXPECT_LT(windows.back(), kSilent);
  // Each window may exceed the one before by at most 0.02, which allows for jitter while still
  // requiring an overall decay.
  for (size_t i = 1; i < windows.size(); ++i) EXPECT_LE(windows[i], windows[i - 1] + 0.02) << i;
}

// The parameter is the name to fade and the frequency of the effect left playing.
class FadeByName : public Listening, public ::testing::WithParamInterface<std::pair<const char*, double>> {};

TEST_P(FadeByName, FadesOnlyThatEffect) {
  const auto [faded, remaining_hz] = GetParam();
  Sound().Effect(80, 2, "bell");
  Sound().Effect(80, 2, "hum.wav");  // the extension is dropped for the lookup, kept as the name
  ASSERT_GT(Listen(60).Rms(), kHeard);
  // A negative first argument with that name fades only the matching effect.
  Sound().Effect(-30, 0, faded);
  Sleep(250);  // the fade of -30 lasts under 0.2 s
  ExpectTone(Listen(100), remaining_hz);
}

INSTANTIATE_TEST_SUITE_P(Sound, FadeByName,
                         ::testing::Values(std::pair<const char*, double>{"bell", kHumHz},
                                           std::pair<const char*, double>{"hum.wav", kBellHz}));

TEST_F(Listening, AVoiceReportsPlayingThenStops) {
  Sound().Voice(PackVoice(1));
  EXPECT_TRUE(Sound().VoicePlaying());
  ExpectTone(Listen(60), kVoice1Hz);
  bool stopped = false;
  // The state is polled every 20 ms, up to 100 times (about 2 s), well past the 0.8 s clip.
  for (int i = 0; i < 100 && !stopped; ++i) {
    Sleep(20);
    stopped = !Sound().VoicePlaying();
  }
  EXPECT_TRUE(stopped);
  EXPECT_LT(Listen(60).Rms(), kSilent);
}

// In the cases below, class 2 is never heard, mute bit 0x08 silences class 1, and 0x02 silences
// class 0.
struct RuleCase {
  const char* name;
  int voice_class;
  uint8_t mute_bits;
  bool heard;
};

class VolumeRule : public Listening, public ::testing::WithParamInterface<RuleCase> {};

TEST_P(VolumeRule, DecidesWhetherTheVoiceIsHeard) {
  system_file_.SetMuteBits(GetParam().mute_bits);
  Sound().Voice(PackVoice(0, GetParam().voice_class));
  // VoicePlaying already reflects the volume rule right after the call, before any output is
  // measured.
  EXPECT_EQ(Sound().VoicePlaying(), GetParam().heard);
  const HeardSound heard = Listen(80);
  if (GetParam().heard) {
    ExpectTone(heard, kVoice0Hz);
  } else {
    EXPECT_LT(heard.Rms(), kSilent);
  }
}

INSTANTIATE_TEST_SUITE_P(Sound, VolumeRule,
                         ::testing::Values(RuleCase{"class0", 0, 0, true}, RuleCase{"class1", 1, 0, true},
                                           RuleCase{"class2", 2, 0, false}, RuleCase{"class1_muted", 1, 0x08, false},
                                           RuleCase{"class0_muted", 0, 0x02, false}),
                         [](const auto& p) { return std::string(p.param.name); });

struct ReplayCase {
  const char* name;
  // The builder takes the index because voice_index_ exists only once the fixture has written the
  // pack.
  std::vector<uint8_t> (*voice)(const std::vector<VoicePackIndexEntry>&);
  double hz;              // 0: nothing is heard
  uint8_t mute_bits = 0;  // of the voice settings the volume rule reads
};

class ReplayAfterLoad : public Listening, public ::testing::WithParamInterface<ReplayCase> {};

// A restored game hands the player the saved voice reference, then replays it.
TEST_P(ReplayAfterLoad, PlaysTheLastVoice) {
  const std::vector<uint8_t> voice = GetParam().voice(voice_index_);
  Sound().Voice(voice);
  player_->History().AddSpeaker("美咲", Sound().ReplayReference());
  // The voice is stopped, so the only way it sounds later is through Replay.
  Sound().StopVoice();
  // What a save keeps: the history and 20 bytes of the voice reference.
  const std::vector<uint8_t> history(player_->History().Lines().begin(), player_->History().Lines().end());
  const uint32_t write_index = player_->History().WriteIndex();
  const int count = player_->History().Count();
  const std::vector<uint8_t> saved(Sound().ReplayReference().begin(), Sound().ReplayReference().begin() + 20);
  // A new player, as after loading the game in a new run.
  player_ = std::make_unique<TScnPlay>(clock_, messages_);
  player_->hooks.VoiceVolume = [this](std::span<const uint8_t> v) { return system_file_.VoiceVolumeFor(v); };
  Sound().Attach(&library_, &files_);
  Sound().SetVoicePackPath((folder_.path() / "tessel.vpk").string());
  // The saved history bytes are copied back into the new player's buffer, then its indexes are
  // restored.
  std::copy(history.begin(), history.end(), player_->History().Lines().begin());
  player_->History().SetIndexes(write_index, count);
  system_file_.SetMuteBits(GetParam().mute_bits);
  Sound().SetReplayReference(saved);
  Sound().StopVoice();
  const bool playing = Sound().Replay();
  // Replay's result must agree with whether a tone is expected.
  EXPECT_EQ(playing, GetParam().hz > 0);
  const HeardSound heard = Listen(80);
  if (GetParam().hz > 0) {
    ExpectTone(heard, GetParam().hz);
  } else {
    EXPECT_LT(heard.Rms(), kSilent);
  }
}

// The muted loose case uses bit 0x02, which silences class 0, and the outside case names a path
// that climbs out of voices/.
INSTANTIATE_TEST_SUITE_P(
    Sound, ReplayAfterLoad,
    ::testing::Values(
        ReplayCase{"first_clip_of_the_pack",
                   [](const auto& index) { return VoiceOperands(0, index[0].offset, index[0].size); }, kVoice0Hz},
        ReplayCase{"second_clip", [](const auto& index) { return VoiceOperands(0, index[1].offset, index[1].size); },
                   kVoice1Hz},
        ReplayCase{"loose_file", [](const auto&) { return VoiceOperands(0, 0, 0, "voices\\loose.ogg"); }, kLooseHz},
        ReplayCase{"loose_file_muted", [](const auto&) { return VoiceOperands(0, 0, 0, "voices\\loose.ogg"); }, 0,
                   0x02},
        ReplayCase{"loose_file_outside", [](const auto&) { return VoiceOperands(0, 0, 0, "voices/../../x.ogg"); }, 0},
        ReplayCase{"no_voice", [](const auto&) { return VoiceOperands(0, 0, 0); }, 0}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace tessel::test
