// The system file: defaults on a first start, short and foreign files, the name store, the ranges of
// values read from a file, failed saves, and the round trip of every field.
#include "screens/system_file.h"

#include <gtest/gtest.h>

#include "common/text.h"
#include "platform/files.h"
#include "support/temp_folder.h"

namespace tessel {
namespace {

namespace fs = std::filesystem;
using namespace std::string_view_literals;

// A file image with the magic and the given bytes placed at their offsets.
std::vector<uint8_t> FileWith(size_t size, std::initializer_list<std::pair<size_t, std::string_view>> parts,
                              std::string_view magic = kSystemFileMagic) {
  // The image starts zero-filled and the magic is cut to the size, so a size under the magic's
  // length still works; each part is copied at its offset as given, so callers must keep offset
  // plus length inside the size.
  std::vector<uint8_t> bytes(size, 0);
  std::copy_n(magic.begin(), std::min(magic.size(), size), bytes.begin());
  for (const auto& [offset, text] : parts) std::copy(text.begin(), text.end(), bytes.begin() + offset);
  return bytes;
}

// value() throws when the text has no CP932 form, so each literal passed here must convert.
std::string Sjis(std::string_view utf8) { return Utf8ToCp932(utf8).value(); }

// Load on a folder that does not exist creates it and writes no file. The in-memory image then
// holds each number field's table default and all-zero blocks. The first Save writes exactly
// kSystemFileSize bytes as TSL_X.SAV.
TEST(SystemFile, FirstStartGivesTheDefaultsAndCreatesTheFolderOnly) {
  test::TempFolder temp;
  fs::path saves = temp.path() / "game" / "Saves";
  SystemFile file;
  file.Load(saves, false);
  EXPECT_TRUE(fs::is_directory(saves));
  EXPECT_TRUE(fs::is_empty(saves));  // nothing is written until the first save
  // The field table is walked by index and cast to SystemField, so the enum order must match
  // kSystemFileFields entry for entry.
  for (size_t i = 0; i < kSystemFileFields.size(); ++i) {
    const SystemFileField& f = kSystemFileFields[i];
    if (f.kind == SystemFieldKind::kNumber) {
      EXPECT_EQ(file.Number(static_cast<SystemField>(i)), f.default_value) << f.name;
    } else {
      auto block = file.Block(static_cast<SystemField>(i));
      EXPECT_TRUE(std::all_of(block.begin(), block.end(), [](uint8_t b) { return b == 0; })) << f.name;
    }
  }
  EXPECT_EQ(std::string_view(reinterpret_cast<const char*>(file.Bytes().data()), 4), "TSL0");
  EXPECT_EQ(file.MusicVolume(), 50);
  EXPECT_EQ(file.Surname(), "");
  EXPECT_EQ(file.GivenName(), "");
  EXPECT_FALSE(file.FullScreen());
  ASSERT_TRUE(file.Save(saves, false, ScenarioMarks{}));
  EXPECT_EQ(platform::Files::ReadAll(saves / "TSL_X.SAV")->size(), kSystemFileSize);
}

TEST(SystemFile, ShortFileKeepsWhatItHasAndReadsTheRestAsZero) {
  SystemFile file;
  // 82 bytes: the file ends inside the effect volume; the music volume (80..81) is there.
  auto bytes = FileWith(82, {{8, "\x02"sv}, {9, "\x00"sv}, {14, "Face"}, {80, "\x21"sv}});
  // Bytes present in a short image are kept and missing ones read as zero, not as defaults. Here
  // 0x21 at offset 80 gives music volume 33, while effect volume, auto wait and reserved 96 all
  // come out 0.
  file.LoadBytes(bytes, false);
  EXPECT_EQ(file.TextSpeed(), 2);
  EXPECT_FALSE(file.TextShadow());
  EXPECT_EQ(file.FontFace(), "Face");
  EXPECT_EQ(file.MusicVolume(), 33);
  EXPECT_EQ(file.EffectVolume(), 0);
  EXPECT_EQ(file.AutoWait(), 0);
  EXPECT_EQ(file.Number(SystemField::kReserved96), 0u);
}

// A magic other than kSystemFileMagic resets the settings to their defaults: the stored text speed
// 3 reads 1 and music volume 5 reads 50. The read marks from 4608 are cleared, yet the names at
// 128 and 136 survive.
TEST(SystemFile, ForeignMagicGivesTheDefaultsWithTheNamesKept) {
  SystemFile file;
  std::vector<uint8_t> bytes =
      FileWith(kSystemFileSize, {{8, "\x03"sv}, {80, "\x05"sv}, {128, "Sato"}, {136, "Hana"}}, "TSL1");
  std::fill(bytes.begin() + 4608, bytes.end(), 0xFF);  // read marks
  file.LoadBytes(bytes, false);
  EXPECT_EQ(file.TextSpeed(), 1);
  EXPECT_EQ(file.MusicVolume(), 50);
  EXPECT_EQ(file.Surname(), "Sato");
  EXPECT_EQ(file.GivenName(), "Hana");
  auto marks = file.ReadMarks();
  EXPECT_TRUE(std::all_of(marks.begin(), marks.end(), [](uint8_t b) { return b == 0; }));
}

TEST(SystemFile, LoadingClearsByte95AndForcesFullScreenOnASmallDesktop) {
  SystemFile file;
  // The second argument marks a small desktop: with it true, FullScreen() reads true though byte
  // 10 is zero. Byte 95 is zeroed on load whatever it held.
  file.LoadBytes(FileWith(kSystemFileSize, {{95, "\x07"sv}}), true);
  EXPECT_EQ(file.Number(SystemField::kReserved95), 0u);
  EXPECT_TRUE(file.FullScreen());
  EXPECT_TRUE(DesktopForcesFullScreen(800, 600));
  // A wide but short desktop still forces full screen, so width alone does not decide.
  EXPECT_TRUE(DesktopForcesFullScreen(1920, 600));
  EXPECT_FALSE(DesktopForcesFullScreen(1024, 768));
}

TEST(SystemFile, TheFullScreenByteCountsOnlyWhenItIsOne) {
  const std::pair<std::string_view, bool> cases[] = {
      {"\x00"sv, false}, {"\x01"sv, true}, {"\x02"sv, false}, {"\xFF"sv, false}};
  // Only the value 1 at offset 10 means full screen; 2 and 0xFF read as windowed, so this is not a
  // nonzero test.
  for (const auto& [stored, full_screen] : cases) {
    SystemFile file;
    file.LoadBytes(FileWith(kSystemFileSize, {{10, stored}}), false);
    EXPECT_EQ(file.FullScreen(), full_screen) << int{static_cast<uint8_t>(stored[0])};
  }
}

TEST(SystemFile, NameStoreCutsAtSevenBytesAndNeverSplitsACharacter) {
  const std::string full3 = Sjis("花子さ");  // three full-width characters, 6 bytes
  struct Case {
    std::string name;
    std::string stored;
  };
  const Case cases[] = {
      {"", ""},
      {"Aiko", "Aiko"},
      {"ABCDEFG", "ABCDEFG"},
      {"ABCDEFGH", "ABCDEFG"},
      {full3, full3},
      {Sjis("花子さん"), full3},
      {"A" + full3, "A" + full3},
      {"AB" + full3, "AB" + Sjis("花子")},  // the third character would need bytes 7 and 8
      {Sjis("ｱｲｳｴｵｶｷｸ"), Sjis("ｱｲｳｴｵｶｷ")},  // half-width katakana are one byte each
  };
  // Each name field is 8 bytes: at most seven bytes of name and at least one NUL. A two-byte
  // character that would straddle the seventh byte is dropped whole. "AB" plus three full-width
  // characters is 8 bytes; a cut at 7 would split the third character, so "AB花子" (6 bytes) is
  // kept.
  for (const Case& c : cases) {
    SystemFile file;
    file.SetSurname(c.name);
    file.SetGivenName(c.name);
    EXPECT_EQ(file.Surname(), c.stored) << Cp932ToUtf8Lossy(c.name);
    EXPECT_EQ(file.GivenName(), c.stored) << Cp932ToUtf8Lossy(c.name);
    auto field = file.Block(SystemField::kSurname);
    // The rest of the field after the kept name is zero-padded.
    EXPECT_TRUE(std::all_of(field.begin() + c.stored.size(), field.end(), [](uint8_t b) { return b == 0; }));
  }
  // Three full-width characters: six bytes of name and two NUL bytes.
  SystemFile file;
  file.SetSurname(full3);
  auto field = file.Block(SystemField::kSurname);
  EXPECT_EQ(std::string(field.begin(), field.end()), full3 + std::string(2, '\0'));
  // A longer field keeps the same rule.
  std::array<uint8_t, 4> small{};
  // A 4-byte field leaves three bytes for the name; 花子 needs four, so only 花 is kept and the lone
  // lead byte of 子 is not stored.
  StoreName(small, Sjis("花子"));
  EXPECT_EQ(ReadName(small), Sjis("花"));
}

TEST(SystemFile, ValuesFromAFileAreBroughtIntoTheirRanges) {
  struct Case {
    SystemField field;
    std::string_view stored;  // little-endian bytes placed at the field's offset
    uint32_t read;
  };
  // Numbers past their range are clamped to the top. Text speed 200 reads 3. Music volume 0x01F4
  // (500), 0xFFFF, 100 and 256 read 99. Auto wait 80 reads 70. Skip scope 5 and transition speed 2
  // read 1. Second wait 10000 is in range and stays.
  const Case cases[] = {
      {SystemField::kTextSpeed, "\x03"sv, 3},
      {SystemField::kTextSpeed, "\xC8"sv, 3},
      {SystemField::kMusicVolume, "\x63\x00"sv, 99},
      {SystemField::kMusicVolume, "\xF4\x01"sv, 99},
      {SystemField::kEffectVolume, "\xFF\xFF"sv, 99},
      {SystemField::kVoiceVolume, "\x64\x00"sv, 99},
      {SystemField::kFirstCharacterVoiceVolume, "\x00\x01"sv, 99},
      {SystemField::kAutoWait, "\x46\x00"sv, 70},
      {SystemField::kAutoWait, "\x50\x00"sv, 70},
      {SystemField::kSkipScope, "\x05"sv, 1},
      {SystemField::kTransitionSpeed, "\x02"sv, 1},
      {SystemField::kSecondWait, "\x10\x27"sv, 10000},
  };
  for (const Case& c : cases) {
    const SystemFileField& f = kSystemFileFields[static_cast<size_t>(c.field)];
    SystemFile file;
    file.LoadBytes(FileWith(kSystemFileSize, {{f.offset, c.stored}}), false);
    EXPECT_EQ(file.Number(c.field), c.read) << f.name;
    // The low byte at the field's offset shows the clamped value was written back into the image,
    // not only returned.
    EXPECT_EQ(file.Block(c.field)[0], static_cast<uint8_t>(c.read)) << f.name << ": the image is mended too";
  }
  // Strings without their zero byte are cut at their field.
  SystemFile file;
  // Sixty-four 'F's fill the 64-byte font face field with no terminator, so the last byte is
  // forced to zero and 63 remain. The 16 'N's span both name fields, giving 7 bytes each.
  file.LoadBytes(FileWith(kSystemFileSize, {{14, std::string(64, 'F')}, {128, std::string(16, 'N')}}), false);
  EXPECT_EQ(file.FontFace(), std::string(63, 'F'));
  EXPECT_EQ(file.Surname(), std::string(7, 'N'));
  EXPECT_EQ(file.GivenName(), std::string(7, 'N'));
  EXPECT_EQ(file.Block(SystemField::kFontFace).back(), 0);
  // Setters keep the same ranges.
  file.SetMusicVolume(-5);
  EXPECT_EQ(file.MusicVolume(), 0);
  file.SetEffectVolume(150);
  EXPECT_EQ(file.EffectVolume(), 99);
  file.SetTextSpeed(9);
  EXPECT_EQ(file.TextSpeed(), 3);
}

TEST(SystemFile, VoiceVolumeFollowsTheSpeakerClassAndItsMuteBit) {
  SystemFile file;
  file.ResetToDefaults();
  file.SetVoiceVolume(44);
  file.SetFirstCharacterVoiceVolume(88);
  struct Case {
    uint8_t mute_bits;
    uint8_t voice_class;
    int volume;
  };
  // Byte 9 of the voice record picks the volume: class 0 uses the voice volume, class 1 the first
  // character's volume, any other class 0. Mute bit 0x02 silences class 0 and 0x08 class 1, each
  // leaving the other class alone.
  const Case cases[] = {{0, 0, 44},   {0, 1, 88},    {0x02, 0, 0}, {0x02, 1, 88},
                        {0x08, 1, 0}, {0x08, 0, 44}, {0, 2, 0},    {0, 255, 0}};
  for (const Case& c : cases) {
    file.SetMuteBits(c.mute_bits);
    std::array<uint8_t, 20> voice{};
    voice[9] = c.voice_class;
    EXPECT_EQ(file.VoiceVolumeFor(voice), c.volume) << int(c.mute_bits) << " class " << int(c.voice_class);
  }
  // A record shorter than ten bytes has no class byte and gives 0 rather than reading past its
  // end.
  EXPECT_EQ(file.VoiceVolumeFor(std::array<uint8_t, 9>{}), 0);  // no class byte
}

ScenarioMarks PatternMarks() {
  ScenarioMarks marks;
  // Each block gets its own linear pattern, so a block written at the wrong offset or swapped with
  // another fails the comparison.
  for (size_t i = 0; i < marks.read.size(); ++i) marks.read[i] = static_cast<uint8_t>(i * 7 + 1);
  for (size_t i = 0; i < marks.pictures.size(); ++i) marks.pictures[i] = static_cast<uint8_t>(i * 3 + 2);
  for (size_t i = 0; i < marks.files.size(); ++i) marks.files[i] = static_cast<uint8_t>(i * 5 + 3);
  return marks;
}

// Every setter is used, the image is saved with the second argument true, and a fresh object
// reloads it. The image must come back byte for byte, and every getter and the three mark blocks
// must match.
TEST(SystemFile, SaveAndLoadKeepEveryField) {
  test::TempFolder temp;
  SystemFile file;
  file.Load(temp.path(), false);
  file.SetTextSpeed(3);
  file.SetTextShadow(false);
  file.SetFullScreen(true);
  file.SetTransitionSpeed(1);
  file.SetFontFace(Sjis("ＭＳ 明朝"));
  file.SetTextOutline(true);
  file.SetMuteBits(0x0B);
  file.SetMusicVolume(11);
  file.SetEffectVolume(22);
  file.SetVoiceVolume(33);
  file.SetAutoWait(60);
  file.SetSecondWait(45);
  file.SetFirstCharacterVoiceVolume(88);
  file.SetSurname(Sjis("山田"));
  file.SetGivenName(Sjis("花子さ"));
  const ScenarioMarks marks = PatternMarks();
  ASSERT_TRUE(file.Save(temp.path(), true, marks));

  SystemFile loaded;
  loaded.Load(temp.path(), false);
  EXPECT_TRUE(std::ranges::equal(loaded.Bytes(), file.Bytes()));
  EXPECT_EQ(loaded.SkipScope(), 1);  // taken from the player's switch when saving
  EXPECT_EQ(loaded.TextSpeed(), 3);
  EXPECT_FALSE(loaded.TextShadow());
  EXPECT_TRUE(loaded.FullScreen());
  EXPECT_EQ(loaded.TransitionSpeed(), 1);
  EXPECT_EQ(loaded.FontFace(), Sjis("ＭＳ 明朝"));
  EXPECT_TRUE(loaded.TextOutline());
  EXPECT_EQ(loaded.MuteBits(), 0x0B);
  EXPECT_EQ(loaded.MusicVolume(), 11);
  EXPECT_EQ(loaded.EffectVolume(), 22);
  EXPECT_EQ(loaded.VoiceVolume(), 33);
  EXPECT_EQ(loaded.AutoWait(), 60);
  EXPECT_EQ(loaded.SecondWait(), 45);
  EXPECT_EQ(loaded.FirstCharacterVoiceVolume(), 88);
  EXPECT_EQ(loaded.Surname(), Sjis("山田"));
  EXPECT_EQ(loaded.GivenName(), Sjis("花子さ"));
  // Save itself writes 2 into reserved 13 and 200 into reserved 96; the reload only confirms those
  // values.
  EXPECT_EQ(loaded.Number(SystemField::kReserved13), 2u);
  EXPECT_EQ(loaded.Number(SystemField::kReserved96), 200u);
  ScenarioMarks back;
  loaded.CopyMarksTo(back);
  EXPECT_EQ(back.read, marks.read);
  EXPECT_EQ(back.pictures, marks.pictures);
  EXPECT_EQ(back.files, marks.files);
  // The blocks sit at their offsets in the player's order.
  auto bytes = platform::Files::ReadAll(temp.path() / "TSL_X.SAV").value();
  // Pictures start at 512, files at 2560 and read marks at 4608 in the written file.
  EXPECT_EQ(bytes[512], marks.pictures[0]);
  EXPECT_EQ(bytes[2560], marks.files[0]);
  EXPECT_EQ(bytes[4608 + 100], marks.read[100]);
}

TEST(SystemFile, FindsTheFileWhateverItsCase) {
  test::TempFolder temp;
  temp.Write("tsl_x.sav", std::span<const uint8_t>(FileWith(kSystemFileSize, {{80, "\x2C"sv}})));
  SystemFile file;
  // Load finds the file under its lower-case name, and the following Save writes over that same
  // file.
  file.Load(temp.path(), false);
  EXPECT_EQ(file.MusicVolume(), 44);
  ASSERT_TRUE(file.Save(temp.path(), false, ScenarioMarks{}));
  EXPECT_FALSE(fs::exists(temp.path() / "TSL_X.SAV"));  // the existing file was replaced
}

TEST(SystemFile, FailedSaveKeepsThePreviousFile) {
  test::TempFolder temp;
  SystemFile file;
  file.Load(temp.path(), false);
  file.SetMusicVolume(77);
  ASSERT_TRUE(file.Save(temp.path(), false, PatternMarks()));
  const auto before = platform::Files::ReadAll(temp.path() / "TSL_X.SAV").value();
  // The temporary file's name is taken by a folder, which stops the write whoever runs the test.
  fs::create_directory(temp.path() / "TSL_X.SAV.tmp");
  // With TSL_X.SAV.tmp taken by a folder, Save returns false, and the earlier file with music
  // volume 77 and the pattern marks stays byte for byte as it was.
  file.SetMusicVolume(11);
  EXPECT_FALSE(file.Save(temp.path(), true, ScenarioMarks{}));
  EXPECT_EQ(platform::Files::ReadAll(temp.path() / "TSL_X.SAV").value(), before);
}

}  // namespace
}  // namespace tessel
