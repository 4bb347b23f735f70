// Sound control's decisions, seen as the calls it makes on a recording sound library, and the real
// library's answers to bad input (nothing plays, nothing crashes).
#include <gtest/gtest.h>

#include <cstdlib>

#include "formats/archive.h"
#include "formats/music_file.h"
#include "formats/voice_pack.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/message_box.h"
#include "scenario/backlog/backlog.h"
#include "scenario/buttons/script_buttons.h"
#include "scenario/core/scn_play.h"
#include "scenario/sound/scenario_sound.h"
#include "sound/library/sonel.h"
#include "support/recording_message_box.h"
#include "support/recording_sound_library.h"
#include "support/temp_folder.h"
#include "support/test_sounds.h"

namespace tessel::test {
namespace {

namespace fs = std::filesystem;
using Calls = std::vector<std::string>;

// Each test gets a player whose main archive holds two short WAV effects in a temporary install
// folder. Its sound library records each call it receives as a line of text, and the tests compare
// those lines.
class Control : public ::testing::Test {
 protected:
  void SetUp() override {
    archive_path_ =
        folder_
            .Write("tessel.arc", WriteArchive({{"SE\\bell", SineWav(1000, 0.1)}, {"SE\\A1_19288", SineWav(800, 0.05)}}))
            .string();
    player_ = std::make_unique<TScnPlay>(clock_, messages_);
    auto main = std::make_unique<TArcLoad>();
    ASSERT_TRUE(main->OpenArchive(archive_path_));
    ASSERT_TRUE(main->OpenEntry("SE\\bell", false));
    // The entry's offset and size are read while the entry is open, and it is closed before the
    // archive goes to the player; PlayWav calls carry them as "offset|size".
    bell_ = std::to_string(main->EntryOffset) + "|" + std::to_string(main->EntrySize);
    main->CloseEntry();
    player_->AttachArchives(nullptr, std::move(main), nullptr, nullptr);
    files_.SetInstallFolder(folder_.path());
    Sound().Attach(&library_, &files_);
    // A relative pack path, which the PlayVoice calls below show passed on unchanged as
    // "pack.vpk".
    Sound().SetVoicePackPath("pack.vpk");
  }

  ScenarioSound& Sound() { return player_->Sound(); }

  TempFolder folder_;
  std::string archive_path_;
  std::string bell_;  // "offset|size" of SE\bell
  platform::FakeClock clock_;
  platform::RecordingMessageBox messages_;
  platform::Files files_;
  RecordingSoundLibrary library_;
  std::unique_ptr<TScnPlay> player_;
};

// A music command (mode and track), the one call it must make, and the current track after it.
struct MusicCase {
  char mode;
  int track;
  const char* call;
  int current;
};

TEST_F(Control, MusicCommandsCallTheLibraryAndKeepTheCurrentTrack) {
  // 'P' plays and '<' fades in, and both make the track current. '>' fades out the playing music
  // without naming track 5 and leaves no current track. Track 0 stops the music in each mode.
  const MusicCase cases[] = {{'P', 3, "PlayWSM 3", 3}, {'<', 4, "FadeInWSM 4 2", 4}, {'>', 5, "FadeWSM 100 0 -5", 0},
                             {'P', 0, "StopWSM", 0},   {'<', 0, "StopWSM", 0},       {'>', 0, "StopWSM", 0}};
  for (const MusicCase& c : cases) {
    // Each case starts with track 9 playing, so stops and fades have a current track; that call is
    // then cleared.
    Sound().Music('P', 9);
    library_.calls.clear();
    Sound().Music(c.mode, c.track);
    EXPECT_EQ(library_.calls, Calls{c.call}) << c.mode << c.track;
    EXPECT_EQ(Sound().CurrentTrack(), c.current) << c.mode << c.track;
  }
}

TEST_F(Control, EffectCommands) {
  struct Case {
    const char* name;
    int volume, flag;
    const char* effect;
    bool enabled, skipping;
    Calls calls;
  };
  const std::string play = "PlayWav " + archive_path_;
  // A volume above 100 is capped, a negative volume fades the named effect out, and volume 0 stops
  // all effects even while effects are off. ".wav" is dropped only to find the archive entry; the
  // call keeps it. Effects off, a skipped frame or a missing entry make no call. A call carries
  // the archive path, the name, the entry's offset and size, the volume and the flag.
  const Case cases[] = {
      {"plays", 80, 2, "bell", true, false, {play + "|bell|" + bell_ + "|80|2"}},
      {"capped", 250, 0, "bell", true, false, {play + "|bell|" + bell_ + "|100|0"}},
      {"extension dropped for the lookup", 50, 0, "bell.wav", true, false, {play + "|bell.wav|" + bell_ + "|50|0"}},
      {"fade by name", -30, 0, "x", true, false, {"FadeOutWav x 100 0 -30"}},
      {"stop all", 0, 0, "x", true, false, {"StopWavAll"}},
      {"stop all while disabled", 0, 0, "x", false, false, {"StopWavAll"}},
      {"disabled", 80, 0, "bell", false, false, {}},
      {"skipping", 80, 0, "bell", true, true, {}},
      {"missing entry", 80, 0, "gong", true, false, {}},
  };
  for (const Case& c : cases) {
    library_.calls.clear();
    library_.wav_enabled = c.enabled ? 1 : 0;
    // In a skipped frame no story effect starts.
    player_->SetSkipThisFrame(c.skipping);
    Sound().Effect(c.volume, c.flag, c.effect);
    EXPECT_EQ(library_.calls, c.calls) << c.name;
  }
}

TEST_F(Control, TheOneShotEffectKeepsTheNameAndHasNoChannel) {
  player_->SetSkipThisFrame(true);  // no skip test
  Sound().OneShotEffect("bell", 150);
  Sound().OneShotEffect("bell.wav", 50);
  // The one-shot effect plays even in a skipped frame, with an empty channel name, flag 1 and 150
  // capped to 100. The second request, with ".wav", adds no call.
  EXPECT_EQ(library_.calls, Calls{"PlayWav " + archive_path_ + "||" + bell_ + "|100|1"});
  library_.calls.clear();
  library_.wav_enabled = 0;
  // With effects off it plays nothing.
  Sound().OneShotEffect("bell", 50);
  EXPECT_TRUE(library_.calls.empty());
}

// Builds a 20-byte pack voice reference: the class byte, then clip size and offset written low
// byte first at their positions, with every other byte zero. The PlayVoice calls show that such a
// reference plays from the voice pack.
std::vector<uint8_t> PackVoice(int voice_class, uint32_t offset, uint32_t size) {
  std::vector<uint8_t> v(20, 0);
  v[kVoiceClassOffset] = static_cast<uint8_t>(voice_class);
  for (int i = 0; i < 4; ++i) {
    v[kVoiceSizeOffset + i] = static_cast<uint8_t>(size >> (8 * i));
    v[kVoiceClipOffset + i] = static_cast<uint8_t>(offset >> (8 * i));
  }
  return v;
}

// Builds a loose-file reference: 16 bytes whose source byte marks a loose file, then the name and
// a NUL. Any name longer than three characters makes it outgrow the 20 bytes of a pack reference.
std::vector<uint8_t> LooseVoice(std::string_view name) {
  std::string bytes(16, '\0');
  bytes[kVoiceSourceOffset] = static_cast<char>(kVoiceLooseFile);
  bytes.append(name);
  bytes.push_back('\0');
  return {bytes.begin(), bytes.end()};
}

TEST_F(Control, VoicesFollowTheVolumeRuleAndReplayWithoutTheSwitch) {
  // The rule gives 70 to class 0 and 0 to any other class, so the class 1 voice at offset 100
  // makes no call.
  player_->hooks.VoiceVolume = [](std::span<const uint8_t> v) { return v[kVoiceClassOffset] == 0 ? 70 : 0; };
  Sound().Voice(PackVoice(1, 100, 50));
  Sound().Voice(PackVoice(0, 36, 40));
  EXPECT_EQ(library_.calls, Calls{"PlayVoice pack.vpk|36|40|70"});
  library_.calls.clear();
  library_.voice_enabled = 0;
  // With voices off the voice makes no call but is still remembered, and Replay plays it
  // regardless of the switch.
  Sound().Voice(PackVoice(0, 200, 30));
  EXPECT_TRUE(library_.calls.empty());
  EXPECT_FALSE(Sound().VoicePlaying());
  EXPECT_TRUE(Sound().Replay());
  EXPECT_EQ(library_.calls, Calls{"PlayVoice pack.vpk|200|30|70"});
}

TEST_F(Control, AFailedVoiceIsNotWaitedFor) {
  // The library reports failure, so Replay returns false. The voice stays the one to replay and
  // plays once the library succeeds.
  library_.play_voice_result = 1;
  Sound().Voice(PackVoice(0, 36, 40));
  EXPECT_FALSE(Sound().Replay());
  library_.play_voice_result = 0;
  EXPECT_TRUE(Sound().Replay());
  // VoicePlaying follows the library's own answer.
  library_.voice_playing = 0;
  EXPECT_FALSE(Sound().VoicePlaying());
}

TEST_F(Control, LooseVoiceFilesPlayWholeFromTheInstallationOnly) {
  folder_.Write("voice/a.ogg", std::string(1234, 'x'));
  folder_.Write("outside.ogg", std::string(10, 'x'));
  const std::string inside = (folder_.path() / "voice" / "a.ogg").string();
  // Case and separators may differ from the file on disk ("voice\A.OGG" finds voice/a.ogg), and
  // the whole file plays at 100: offset 0, 1234 bytes. No call is made for a ".." step (even one
  // that leads back inside), an absolute, rooted or drive path, or a missing file.
  struct Case {
    std::string name;
    Calls calls;
  } cases[] = {{"voice\\A.OGG", {"PlayVoice " + inside + "|0|1234|100"}},
               {"voice/../voice/a.ogg", {}},
               {"../outside.ogg", {}},
               {(folder_.path() / "outside.ogg").string(), {}},
               {"\\outside.ogg", {}},
               {"C:\\outside.ogg", {}},
               {"voice/missing.ogg", {}}};
  for (const Case& c : cases) {
    library_.calls.clear();
    Sound().Voice(LooseVoice(c.name));
    EXPECT_EQ(library_.CallsStartingWith("PlayVoice"), c.calls) << c.name;
    library_.calls.clear();
    // Replay gives the same answer as the voice command.
    Sound().Replay();
    EXPECT_EQ(library_.CallsStartingWith("PlayVoice"), c.calls) << "replay " << c.name;
  }
}

// A loose file's voice keeps its whole name: the history line holds it, so that after a load (whose
// save keeps 20 bytes of the reference) and after replaying a history line (whose view puts back the
// 20 bytes it saved) replay still finds the file, at the volume the rule gives.
TEST_F(Control, ALooseVoiceKeepsItsWholeNameThroughTheHistoryAndALoad) {
  folder_.Write("voice/a.ogg", std::string(1234, 'x'));
  const std::string played = "PlayVoice " + (folder_.path() / "voice" / "a.ogg").string() + "|0|1234|70";
  player_->hooks.VoiceVolume = [](std::span<const uint8_t> v) { return v[kVoiceClassOffset] == 0 ? 70 : 0; };
  Sound().Voice(LooseVoice("voice/a.ogg"));
  // The history line is given the whole reference, name included.
  player_->History().AddSpeaker("x", Sound().ReplayReference());
  // Only the first 20 bytes are kept, which cuts "voice/a.ogg" to its first four characters (bytes
  // 16 to 19).
  const std::vector<uint8_t> saved(Sound().ReplayReference().begin(), Sound().ReplayReference().begin() + 20);

  // The history view: a line's voice plays, then closing puts back the 20 bytes it saved.
  Sound().ReplayVoice(PackVoice(0, 100, 50));
  Sound().SetReplayReference(saved);
  library_.calls.clear();
  Sound().Replay();
  EXPECT_EQ(library_.calls, Calls{played}) << "after the history view";

  // A load into a game with another voice: the saved 20 bytes, the saved history.
  Sound().Voice(PackVoice(0, 100, 50));
  Sound().SetReplayReference(saved);
  library_.calls.clear();
  Sound().Replay();
  EXPECT_EQ(library_.calls, Calls{played}) << "after a load";

  // The voice command plays the loose file at full volume; the rule mutes only its replay.
  player_->hooks.VoiceVolume = [](std::span<const uint8_t>) { return 0; };
  library_.calls.clear();
  Sound().Voice(LooseVoice("voice/a.ogg"));
  Sound().Replay();
  // Only one PlayVoice is made: the voice command's at 100. The replay, muted to 0 by the rule,
  // makes no call.
  EXPECT_EQ(library_.CallsStartingWith("PlayVoice"),
            Calls{"PlayVoice " + (folder_.path() / "voice" / "a.ogg").string() + "|0|1234|100"});
}

TEST_F(Control, ARestoredReferenceBecomesTheLastVoice) {
  Sound().Voice(PackVoice(0, 10, 20));
  // The restored reference replaces the voice just played, so replay plays 48/33, not 10/20.
  Sound().SetReplayReference(PackVoice(0, 48, 33));
  library_.calls.clear();
  Sound().Replay();
  EXPECT_EQ(library_.calls, Calls{"PlayVoice pack.vpk|48|33|100"});
  // Offset 0 is no clip of a pack (its header lies there): nothing to replay.
  Sound().SetReplayReference(PackVoice(0, 0, 33));
  library_.calls.clear();
  Sound().Replay();
  EXPECT_TRUE(library_.calls.empty());
}

TEST_F(Control, SettingsReachTheLibraryClamped) {
  // As the expected calls show, flags 0x05 give music off, voice on and effects off. Music 150 is
  // clamped to 99, effects -3 to 0, and voice volume goes out as 100. All volumes are sent before
  // the switches.
  Sound().StartLibrary("music.wsm", SoundSettings{0x05, 150, -3});
  EXPECT_EQ(library_.calls, (Calls{"Init", "LoadWSM music.wsm", "SetWSMVolume 99", "SetWavVolume 0",
                                   "SetVoiceVolume 100", "SetWSMEnabled 0", "SetVoiceEnabled 1", "SetWavEnabled 0"}));
  library_.calls.clear();
  // Later changes are clamped the same way: 120 to 99 and -1 to 0.
  Sound().SetMusicVolume(120);
  Sound().SetEffectVolume(-1);
  EXPECT_EQ(library_.calls, (Calls{"SetWSMVolume 99", "SetWavVolume 0"}));
}

TEST_F(Control, SwitchingMusicBackOnRestartsTheCurrentTrack) {
  Sound().Music('P', 12);
  library_.calls.clear();
  Sound().SetMusicEnabled(false);
  Sound().SetMusicEnabled(true);
  // Turning music off sends only the switch; turning it back on also plays current track 12 again.
  EXPECT_EQ(library_.calls, (Calls{"SetWSMEnabled 0", "SetWSMEnabled 1", "PlayWSM 12"}));
}

TEST_F(Control, InterfaceSoundsAreLoadedFromTheMainArchiveAndPlayedAtHalfVolume) {
  // "click" is loaded as a static effect from the main archive's path and entry range, under its
  // own name.
  Sound().LoadInterfaceSounds(*player_->ResourceArchive());
  ASSERT_EQ(library_.calls.size(), 1u);  // "focus" is missing from this archive and skipped
  EXPECT_TRUE(library_.calls[0].starts_with("LoadStaticWav " + archive_path_ + "|")) << library_.calls[0];
  EXPECT_TRUE(library_.calls[0].ends_with("|click"));
  library_.calls.clear();
  // Both play at volume 50, "focus" too, though it was not loaded.
  Sound().PlayInterfaceSound(InterfaceSound::kClick);
  Sound().PlayInterfaceSound(InterfaceSound::kFocus);
  EXPECT_EQ(library_.calls, (Calls{"PlayStaticWav click 50", "PlayStaticWav focus 50"}));
}

// Script buttons play these through the same calls (their focus and click are heard in the sample
// game's choice test, which has the buttons' pictures).
TEST_F(Control, MenuSoundEventsPlayClickAndFocus) {
  // Of events 0 to 3, only two make a call: click first, then focus.
  for (int event = 0; event < 4; ++event) Sound().MenuSound(event);
  EXPECT_EQ(library_.calls, (Calls{"PlayStaticWav click 50", "PlayStaticWav focus 50"}));
}

TEST_F(Control, ResetStopsMusicEffectsAndVoice) {
  Sound().Music('P', 3);
  library_.calls.clear();
  // StopAll stops music, effects and voice in that order and clears the current track.
  Sound().StopAll();
  EXPECT_EQ(library_.calls, (Calls{"StopWSM", "StopWavAll", "StopVoice"}));
  EXPECT_EQ(Sound().CurrentTrack(), 0);
}

// The real library on SDL's dummy driver: bad files and ranges play nothing.
class RealLibrary : public ::testing::Test {
 protected:
  // The dummy driver must be chosen before SL_Init, so that no real audio device opens; each test
  // ends with SL_Quit.
  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_EQ(SL_Init(nullptr), 0);
  }
  void TearDown() override { SL_Quit(); }
  TempFolder folder_;
};

// The Ogg stream with the sample rate of its identification header replaced (and its first page's
// checksum made right again, so that the stream still opens).
std::vector<uint8_t> OggWithRate(std::vector<uint8_t> ogg, uint32_t rate) {
  // Byte 26 of an Ogg page header is its segment count, and the segment table follows at 27. The
  // page is the header, plus the table, plus every segment's length.
  const size_t segments = ogg[26];
  size_t page_size = 27 + segments;
  for (size_t i = 0; i < segments; ++i) page_size += ogg[27 + i];
  const size_t packet = 27 + segments;  // "\x01vorbis", version, channels, then the rate
  // The rate's offset of 12 is one type byte, six bytes of "vorbis", a four-byte version and a
  // channel byte; the rate is written low byte first.
  for (int i = 0; i < 4; ++i) ogg[packet + 12 + i] = static_cast<uint8_t>(rate >> (8 * i));
  // Ogg's checksum is computed over the page with its own field at bytes 22 to 25 set to zero.
  std::fill(ogg.begin() + 22, ogg.begin() + 26, uint8_t{0});
  uint32_t crc = 0;
  // Ogg's CRC-32 uses polynomial 0x04C11DB7, unreflected and starting at 0, feeding each byte in
  // at the top. The result is stored low byte first.
  for (size_t i = 0; i < page_size; ++i) {
    crc ^= static_cast<uint32_t>(ogg[i]) << 24;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
  }
  for (int i = 0; i < 4; ++i) ogg[22 + i] = static_cast<uint8_t>(crc >> (8 * i));
  return ogg;
}

TEST_F(RealLibrary, BadInputPlaysNothing) {
  std::string error;
  // Track 2 claims a rate of 1 Hz, so the file loads but that track must not play.
  std::vector<MusicTrack> tracks = {{1, 0, 0, SineOgg(440, 0.2)}, {2, 0, 0, OggWithRate(SineOgg(440, 0.2), 1)}};
  const auto music = WriteMusicFile(tracks, &error);
  ASSERT_TRUE(music);
  const std::string good = folder_.Write("good.wsm", *music).string();
  std::vector<uint8_t> damaged = *music;
  damaged.resize(damaged.size() - 10);
  const std::string cut = folder_.Write("cut.wsm", damaged).string();
  const auto ogg = SineOgg(440, 0.2);
  const std::string clip = folder_.Write("clip.ogg", ogg).string();
  std::vector<uint8_t> noise(ogg.begin(), ogg.begin() + 4);  // "OggS" and nothing that decodes
  noise.resize(500, 0x55);
  const std::string bad = folder_.Write("noise.ogg", noise).string();
  const int size = static_cast<int>(ogg.size());
  // Clips that claim rates outside 8 kHz .. 192 kHz, or decode past the bound of 64 MiB.
  struct Clip {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  const Clip refused[] = {{"ogg_rate_1.ogg", OggWithRate(ogg, 1)},
                          {"ogg_rate_7999.ogg", OggWithRate(ogg, 7999)},
                          {"ogg_rate_192001.ogg", OggWithRate(ogg, 192001)},
                          {"wav_rate_1.wav", SineWav(0.1, 4000, 0.5, 1)},
                          {"wav_rate_7999.wav", SineWav(440, 0.2, 0.5, 7999)},
                          {"wav_rate_192001.wav", SineWav(440, 0.02, 0.5, 192001)},
                          {"wav_past_the_bound.wav", SineWav(440, 400, 0.5, 8000)}};

  ASSERT_EQ(SL_LoadWSM(good.c_str()), 0);
  EXPECT_NE(SL_PlayWSM(2), 0) << "a track at 1 Hz";
  EXPECT_NE(SL_PlayWSM(3), 0) << "a track that does not exist";
  // Loading a damaged file fails and also drops the tracks loaded before, so track 1 no longer
  // plays.
  EXPECT_NE(SL_LoadWSM(cut.c_str()), 0);
  EXPECT_NE(SL_PlayWSM(1), 0) << "a damaged music file has no tracks";
  EXPECT_NE(SL_LoadWSM((folder_.path() / "none.wsm").c_str()), 0);
  // The voice range must lie inside the file: offset 1 with the whole size runs one byte past its
  // end. A negative offset, a zero size and one byte too many are refused as well.
  EXPECT_NE(SL_PlayVoice(clip.c_str(), 1, size, 100), 0) << "past the end";
  EXPECT_NE(SL_PlayVoice(clip.c_str(), -1, size, 100), 0);
  EXPECT_NE(SL_PlayVoice(clip.c_str(), 0, 0, 100), 0);
  EXPECT_NE(SL_PlayVoice(clip.c_str(), 0, size + 1, 100), 0);
  EXPECT_NE(SL_PlayVoice(bad.c_str(), 0, 500, 100), 0) << "bytes that do not decode";
  EXPECT_NE(SL_PlayVoice((folder_.path() / "none.ogg").c_str(), 0, 10, 100), 0);
  // Each refused clip is tried as a voice, as an effect and as an interface sound, and each path
  // must refuse it.
  for (const Clip& c : refused) {
    const std::string path = folder_.Write(c.name, c.bytes).string();
    const int length = static_cast<int>(c.bytes.size());
    EXPECT_NE(SL_PlayVoice(path.c_str(), 0, length, 100), 0) << "voice " << c.name;
    EXPECT_NE(SL_PlayWav(path.c_str(), "x", 0, length, 50, 0), 0) << "effect " << c.name;
    EXPECT_NE(SL_LoadStaticWav(path.c_str(), 0, length, "click"), 0) << "interface sound " << c.name;
  }
  // A scenario built against a pack whose clips lay elsewhere: the pack rebuilt in another order
  // holds no clip at the range the scenario names.
  const std::vector<VoiceClip> clips = {{"a", SineOgg(440, 0.2)}, {"b", SineOgg(660, 0.3)}};
  const std::vector<VoiceClip> reordered = {clips[1], clips[0]};
  const auto pack = WriteVoicePack(clips, &error);
  const auto rebuilt = WriteVoicePack(reordered, &error);
  ASSERT_TRUE(pack && rebuilt) << error;
  const std::string pack_path = folder_.Write("tessel.vpk", pack->pack).string();
  const std::string rebuilt_path = folder_.Write("rebuilt.vpk", rebuilt->pack).string();
  for (const VoicePackIndexEntry& e : pack->index) {
    const auto offset = static_cast<int32_t>(e.offset), length = static_cast<int32_t>(e.size);
    // Each range plays from the pack it was built with.
    EXPECT_EQ(SL_PlayVoice(pack_path.c_str(), offset, length, 100), 0) << e.name;
    EXPECT_NE(SL_PlayVoice(rebuilt_path.c_str(), offset, length, 100), 0) << e.name << " in the rebuilt pack";
  }
  // The whole pack is not a clip of its directory.
  EXPECT_NE(SL_PlayVoice(pack_path.c_str(), 0, static_cast<int>(pack->pack.size()), 100), 0) << "the whole pack";
  SL_StopVoice();
  EXPECT_EQ(SL_IsVoicePlaying(), 0);
  // An offset far past the file's end.
  EXPECT_NE(SL_PlayWav(clip.c_str(), "x", 0x7FFFFFF0, 100, 50, 0), 0);
  EXPECT_NE(SL_PlayWav(bad.c_str(), nullptr, 0, 500, 50, 0), 0);
  EXPECT_NE(SL_LoadStaticWav(bad.c_str(), 0, 500, "click"), 0);
  // The "click" load above failed, so nothing is registered under that name and playing it fails.
  EXPECT_NE(SL_PlayStaticWav("click", 50), 0);
  // Fading an effect name that is not playing fails.
  EXPECT_NE(SL_FadeOutWav("x", 100, 0, -5), 0);
  // The refusals before leave the library still able to play.
  EXPECT_EQ(SL_PlayVoice(clip.c_str(), 0, size, 100), 0) << "the good clip still plays";
  const std::string edge = folder_.Write("wav_rate_8000.wav", SineWav(440, 0.2, 0.5, 8000)).string();
  // 8000 Hz is accepted, the edge next to the refused 7999.
  EXPECT_EQ(SL_PlayVoice(edge.c_str(), 0, static_cast<int>(fs::file_size(edge)), 100), 0) << "8 kHz plays";
}

// The interface clips are effects: silent while effects are off, heard again when they are back on.
TEST_F(RealLibrary, InterfaceSoundsFollowTheEffectSwitch) {
  const auto wav = SineWav(800, 0.05);
  const std::string clip = folder_.Write("click.wav", wav).string();
  ASSERT_EQ(SL_LoadStaticWav(clip.c_str(), 0, static_cast<int>(wav.size()), "click"), 0);
  SL_SetWavEnabled(0);
  EXPECT_NE(SL_PlayStaticWav("click", 50), 0);
  SL_SetWavEnabled(1);
  EXPECT_EQ(SL_PlayStaticWav("click", 50), 0);
}

// Paths are the system's own: a folder whose name CP932 cannot hold ("é") or would change ("〜",
// U+301C, comes back from CP932 as U+FF5E) is reached by its absolute path.
TEST_F(RealLibrary, PathsAreTheSystemsOwn) {
  std::string error;
  std::vector<MusicTrack> tracks = {{1, 0, 0, SineOgg(440, 0.2)}};
  const auto music = WriteMusicFile(tracks, &error);
  ASSERT_TRUE(music) << error;
  const fs::path folder = folder_.path() / "〜café";
  // The files are written through a path relative to the temporary folder; the check below shows
  // both land in the "〜café" folder itself.
  const std::string wsm = folder_.Write(folder.filename().string() + "/tessel.wsm", *music).string();
  const auto ogg = SineOgg(440, 0.2);
  const std::string clip = folder_.Write(folder.filename().string() + "/voice.ogg", ogg).string();
  ASSERT_EQ(fs::path(clip).parent_path(), folder);
  EXPECT_EQ(SL_LoadWSM(wsm.c_str()), 0);
  EXPECT_EQ(SL_PlayWSM(1), 0);
  EXPECT_EQ(SL_PlayVoice(clip.c_str(), 0, static_cast<int>(ogg.size()), 100), 0);
  EXPECT_EQ(SL_PlayWav(clip.c_str(), "x", 0, static_cast<int>(ogg.size()), 50, 0), 0);
}

TEST(NoDevice, EverythingPlaysNothing) {
  // A driver name that SDL does not know makes SL_Init fail. Every later call then reports
  // failure, and no voice counts as playing.
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  EXPECT_NE(SL_Init(nullptr), 0);
  EXPECT_NE(SL_PlayWSM(1), 0);
  EXPECT_NE(SL_PlayWav("x", "y", 0, 10, 50, 0), 0);
  EXPECT_NE(SL_PlayVoice("x", 0, 10, 100), 0);
  EXPECT_EQ(SL_IsVoicePlaying(), 0);
  EXPECT_NE(SL_StopWavAll(), 0);
}

}  // namespace
}  // namespace tessel::test
