// Data location: installed files, the picture and voice archives on a removable medium, the question
// to insert the disc with its answers, and the files whose absence stops start-up or is tolerated.
#include "shell/data_location.h"

#include <gtest/gtest.h>

#include <functional>

#include "common/text.h"
#include "shell/save_folder.h"
#include "support/temp_folder.h"

namespace tessel {
namespace {

namespace fs = std::filesystem;

// Records each question and answers through a callback that may change the world first.
class QuestionBox : public platform::MessageBox {
 public:
  // Only the text is kept; messages do not take part in the question counts below.
  void ShowMessage(std::string_view caption, std::string_view text) override { shown.emplace_back(text); }
  bool AskOkCancel(std::string_view caption, std::string_view text, bool default_ok) override {
    captions.emplace_back(caption);
    questions.emplace_back(text);
    defaults.push_back(default_ok);
    // The callback gets the 1-based number of this question, e.g. the second question asked passes
    // 2.
    return answer(static_cast<int>(questions.size()));
  }
  // By default every question is answered Cancel.
  std::function<bool(int)> answer = [](int) { return false; };
  std::vector<std::string> captions, questions, shown;
  std::vector<bool> defaults;
};

class DataLocationTest : public ::testing::Test {
 protected:
  fs::path Game() const { return temp.path() / "game"; }
  fs::path Media() const { return temp.path() / "media"; }
  // The names are in mixed case, so the locator must match file names regardless of case.
  void InstallRequired() {
    for (const char* name : {"TESSEL.scb", "tessel.arc", "Tessel2.ARC"}) temp.Write(Game() / name, "x");
  }
  // Adds the picture archive, voice pack, music file and opening movie to the required files.
  void InstallAll() {
    InstallRequired();
    for (const char* name : {"tessel.bmx", "TESSEL.VPK", "tessel.wsm", "Tessel_OP.mpg"}) temp.Write(Game() / name, "x");
  }
  // The first media base is never created, so each search must skip a missing base and go on to
  // the second.
  DataLocator Locator() { return DataLocator(Game(), Game(), {temp.path() / "media_user", Media()}, box, clock); }

  test::TempFolder temp;
  QuestionBox box;
  platform::FakeClock clock;
};

// With everything in the game folder, no medium is chosen and nothing is asked.
TEST_F(DataLocationTest, EverythingInstalled) {
  InstallAll();
  DataLocation found;
  ASSERT_TRUE(Locator().LocateDataFiles(found));
  EXPECT_EQ(found.picture_archive_path, Game() / "tessel.bmx");  // the name as it is on disk
  EXPECT_EQ(found.voice_pack_path, Game() / "TESSEL.VPK");
  EXPECT_EQ(found.music_file_path, Game() / "tessel.wsm");
  EXPECT_EQ(found.opening_movie_path, Game() / "Tessel_OP.mpg");
  EXPECT_TRUE(found.drive_root.empty());
  EXPECT_TRUE(box.questions.empty());
}

// A_EMPTY holds no picture archive, so B_DISC becomes the drive root; C_OTHER's voice pack is
// never used, and no movie stays empty.
TEST_F(DataLocationTest, PictureAndVoiceFromOneRemovableMediumWithoutAsking) {
  InstallRequired();
  temp.Write(Game() / "tessel.wsm", "x");
  temp.Write(Media() / "A_EMPTY" / "readme.txt", "x");
  temp.Write(Media() / "B_DISC" / "TESSEL.BMX", "x");
  temp.Write(Media() / "B_DISC" / "tessel.vpk", "x");
  temp.Write(Media() / "C_OTHER" / "tessel.vpk", "x");
  DataLocation found;
  ASSERT_TRUE(Locator().LocateDataFiles(found));
  EXPECT_EQ(found.drive_root, Media() / "B_DISC");
  EXPECT_EQ(found.picture_archive_path, Media() / "B_DISC" / "TESSEL.BMX");
  EXPECT_EQ(found.voice_pack_path, Media() / "B_DISC" / "tessel.vpk");
  EXPECT_TRUE(found.opening_movie_path.empty());
  EXPECT_TRUE(box.questions.empty());
}

// The voice path is built on the picture's medium without checking the file exists there, so
// C_OTHER's copy is ignored.
TEST_F(DataLocationTest, VoicePackIsTakenFromThePictureMediumUnchecked) {
  InstallRequired();
  temp.Write(Game() / "tessel.wsm", "x");
  temp.Write(Media() / "B_DISC" / "tessel.BMX", "x");
  temp.Write(Media() / "C_OTHER" / "tessel.vpk", "x");
  DataLocation found;
  ASSERT_TRUE(Locator().LocateDataFiles(found));
  EXPECT_EQ(found.voice_pack_path, Media() / "B_DISC" / "tessel.vpk");
  EXPECT_TRUE(box.questions.empty());
}

// The library is looked for only in the program folder given as the last argument.
TEST_F(DataLocationTest, TheSoundLibraryIsLookedForBesideTheProgram) {
  InstallAll();
  const fs::path program = temp.path() / "program";
  DataLocation found;
  DataLocator locator(Game(), Game(), {Media()}, box, clock, program);
  temp.Write(Game() / "libsonel.so", "x");  // in the data folder it does not count
  EXPECT_EQ(locator.FirstMissingRequiredFile(), kSoundLibraryFile);
  EXPECT_FALSE(locator.LocateDataFiles(found));
  temp.Write(program / "libsonel.so", "x");
  EXPECT_TRUE(locator.FirstMissingRequiredFile().empty());
  EXPECT_TRUE(locator.LocateDataFiles(found));
}

// FirstFolderHolding returns the first listed folder that holds the file, here share for the data
// and lib/tessel for the library.
TEST_F(DataLocationTest, AnInstalledPrefixHoldsTheDataAndTheLibraryInItsOwnFolders) {
  // PREFIX/bin/tessel, PREFIX/lib/tessel/libsonel.so, PREFIX/share/tessel/<data>, as the game picks
  // its folders from its own.
  const fs::path bin = temp.path() / "prefix" / "bin";
  temp.Write(bin / "tessel", "x");
  temp.Write(temp.path() / "prefix" / "lib" / "tessel" / "libsonel.so", "x");
  const fs::path share = InstalledFolder(bin, "../share/tessel");
  for (const char* name : {"tessel.scb", "tessel.arc", "tessel2.arc", "tessel.BMX", "tessel.vpk", "tessel.wsm"})
    temp.Write(share / name, "x");
  const fs::path data = FirstFolderHolding(kScenarioArchiveFile, {bin, share});
  const fs::path library = FirstFolderHolding(kSoundLibraryFile, {bin, InstalledFolder(bin, "../lib/tessel")});
  EXPECT_EQ(data, temp.path() / "prefix" / "share" / "tessel");
  EXPECT_EQ(library, temp.path() / "prefix" / "lib" / "tessel");
  DataLocation found;
  EXPECT_TRUE(DataLocator(data, data, {Media()}, box, clock, library).LocateDataFiles(found));
  EXPECT_EQ(found.music_file_path, share / "tessel.wsm");
}

// On Cancel the search ends at once: one question, and the clock never advances, so no retry wait
// happened.
TEST_F(DataLocationTest, NoDiscAskedAndCancelFails) {
  InstallRequired();
  temp.Write(Game() / "tessel.wsm", "x");
  DataLocation found;
  EXPECT_FALSE(Locator().LocateDataFiles(found));
  ASSERT_EQ(box.questions.size(), 1u);
  EXPECT_EQ(box.captions[0], *Utf8ToCp932("『Tessel』 Ver1.10"));
  EXPECT_EQ(box.questions[0], *Utf8ToCp932("画像データがありません。『Tessel』 Ver1.10のDVD-ROMを挿入してください"));
  EXPECT_FALSE(box.defaults[0]);  // a run without a display answers Cancel
  EXPECT_EQ(clock.NowMs(), 0u);
}

// The voice pack is missing; answer 1 (OK) waits kDiscRetryMs and searches in vain, answer 2
// writes the pack, and after the second wait it is found, giving 2 × kDiscRetryMs in total.
TEST_F(DataLocationTest, OkSearchesAgainAfterHalfASecondUntilTheDiscIsThere) {
  InstallRequired();
  temp.Write(Game() / "tessel.wsm", "x");
  temp.Write(Game() / "tessel.bmx", "x");
  // The voice pack appears on a medium while the second question is open.
  box.answer = [this](int asked) {
    if (asked == 2) temp.Write(Media() / "DVD" / "tessel.vpk", "x");
    return true;
  };
  DataLocation found;
  ASSERT_TRUE(Locator().LocateDataFiles(found));
  ASSERT_EQ(box.questions.size(), 2u);
  EXPECT_EQ(box.questions[1], *Utf8ToCp932("音声データがありません。『Tessel』 Ver1.10のDVD-ROMを挿入してください"));
  EXPECT_EQ(clock.NowMs(), 2 * kDiscRetryMs);
  EXPECT_EQ(found.voice_pack_path, Media() / "DVD" / "tessel.vpk");
  EXPECT_EQ(found.picture_archive_path, Game() / "tessel.bmx");
}

// The locator is built with the stderr box as its message box; the test expects its question to
// end the search with failure.
TEST_F(DataLocationTest, HeadlessQuestionEndsTheSearch) {
  InstallRequired();
  temp.Write(Game() / "tessel.wsm", "x");
  platform::StderrMessageBox headless;
  DataLocation found;
  EXPECT_FALSE(DataLocator(Game(), Game(), {Media()}, headless, clock).LocateDataFiles(found));
}

// The opening movie is optional and leaves the path empty; the music file is required and its
// absence fails.
TEST_F(DataLocationTest, MissingMusicFailsAndMissingMovieIsEmpty) {
  InstallAll();
  fs::remove(Game() / "Tessel_OP.mpg");
  DataLocation found;
  ASSERT_TRUE(Locator().LocateDataFiles(found));
  EXPECT_TRUE(found.opening_movie_path.empty());
  fs::remove(Game() / "tessel.wsm");
  EXPECT_FALSE(Locator().LocateDataFiles(found));
}

// Removing two files and expecting the earlier one shows the order: scenario archive, then main
// archive, then second archive.
TEST_F(DataLocationTest, RequiredFilesAreCheckedInOrder) {
  InstallAll();
  struct Case {
    std::vector<const char*> removed;
    std::string_view first_missing;
  };
  const Case cases[] = {
      {{}, ""},
      {{"Tessel2.ARC"}, kSecondArchiveFile},
      {{"tessel.arc", "Tessel2.ARC"}, kMainArchiveFile},
      {{"TESSEL.scb", "tessel.arc"}, kScenarioArchiveFile},
  };
  for (const Case& c : cases) {
    // Puts back the files removed by the previous case before this case removes its own.
    InstallRequired();
    for (const char* name : c.removed) fs::remove(Game() / name);
    DataLocator locator = Locator();
    EXPECT_EQ(locator.FirstMissingRequiredFile(), c.first_missing);
    DataLocation found;
    EXPECT_EQ(locator.LocateDataFiles(found), c.first_missing.empty());
  }
  // A missing required file fails at once without asking for a disc.
  EXPECT_TRUE(box.questions.empty());
}

// The current folder wins over the installation for the same name, a case-insensitive match
// returns the name as on disk, and media come last.
TEST_F(DataLocationTest, FindDataFileLooksInTheCurrentFolderThenTheInstallationThenMedia) {
  fs::path current = temp.path() / "current";
  temp.Write(current / "here.mpg", "x");
  temp.Write(Game() / "here.mpg", "x");
  temp.Write(Game() / "Installed.MPG", "x");
  temp.Write(Media() / "DVD" / "disc.mpg", "x");
  DataLocator locator(Game(), current, {Media()}, box, clock);
  EXPECT_EQ(locator.FindDataFile("here.mpg"), current / "here.mpg");
  EXPECT_EQ(locator.FindDataFile("installed.mpg"), Game() / "Installed.MPG");
  EXPECT_EQ(locator.FindDataFile("disc.mpg"), Media() / "DVD" / "disc.mpg");
  EXPECT_TRUE(locator.FindDataFile("nowhere.mpg").empty());
  // The missing base is skipped, and the medium folder holding the file is returned, not the
  // file's path.
  EXPECT_TRUE(FindOnOpticalDrives("disc.mpg", {temp.path() / "no_such_base", Media()}) == Media() / "DVD");
}

// USER is set to a known name so the user's mount folders are predictable, then set back before
// the checks.
TEST(RemovableMedia, BasesAreTheUsersMountFoldersThenTheSystemOnes) {
  const char* old_user = std::getenv("USER");
  std::string saved_user = old_user ? old_user : "";
  ::setenv("USER", "reader", 1);
  auto bases = RemovableMediaBases();
  ::setenv("USER", saved_user.c_str(), 1);
  ASSERT_EQ(bases.size(), 4u);
  EXPECT_EQ(bases[0], fs::path("/media/reader"));
  EXPECT_EQ(bases[1], fs::path("/run/media/reader"));
  EXPECT_EQ(bases[2], fs::path("/media"));
  EXPECT_EQ(bases[3], fs::path("/mnt"));
}

}  // namespace
}  // namespace tessel
