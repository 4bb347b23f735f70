// The main window headless: start-up and its failures, the single instance, frames and skipping,
// display switching, closing with the system file, and repeatable runs.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <optional>

#include "common/text.h"
#include "platform/files.h"
#include "platform/input.h"
#include "scenario/core/scn_play.h"
#include "scenario/sound/scenario_sound.h"
#include "shell/frame_loop.h"
#include "shell/process_entry.h"
#include "shell/shell_fixture.h"
#include "shell/shell_texts.h"
#include "sound/sonel_library.h"

namespace tessel::test {
namespace {

namespace fs = std::filesystem;
using platform::InputEvent;
using platform::InputEventKind;
namespace vk = platform::vk;

// A missing file gives an empty vector. Tests that index byte 10 therefore need the system file to
// have been written first.
std::vector<uint8_t> ReadBytes(const fs::path& path) {
  return platform::Files::ReadAll(path).value_or(std::vector<uint8_t>());
}

struct StartupFailure {
  const char* name;
  std::vector<std::string> missing;  // game files left out of the installation
  platform::DisplaySize desktop;
  // When this is true, the install folder is set to an empty path before start.
  bool folder_empty;
  std::string_view message;  // the last message shown
};

class StartupFailures : public testing::TestWithParam<StartupFailure> {};

TEST_P(StartupFailures, StopWithTheirMessage) {
  const StartupFailure& c = GetParam();
  ShellFixture shell(c.missing);
  shell.display.SetDesktopSize(c.desktop);
  if (c.folder_empty) shell.install.folder = "";
  shell.messages.answer = false;  // Cancel in the DVD-ROM question
  EXPECT_FALSE(shell.Start());
  EXPECT_FALSE(shell.form->Ready());
  ASSERT_FALSE(shell.messages.messages.empty());
  // Only the last message is checked, because a disc question can come before it.
  EXPECT_EQ(shell.MessagesUtf8().back(), c.message);
  // A start that fails writes no system file.
  EXPECT_FALSE(fs::exists(shell.SystemFilePath()));
}

// The two desktop cases are each one pixel short of 800 wide or 600 high. The other cases use a
// desktop of 1920 x 1080 that passes the size check, so their failure comes from the missing file.
INSTANTIATE_TEST_SUITE_P(
    Shell, StartupFailures,
    testing::Values(StartupFailure{"DesktopNarrow", {}, {799, 600}, false, texts::kDesktopTooSmall},
                    StartupFailure{"DesktopLow", {}, {1024, 599}, false, texts::kDesktopTooSmall},
                    StartupFailure{"FolderEmpty", {}, {1920, 1080}, true, texts::kNotInstalled},
                    StartupFailure{"NoScenario", {"tessel.scb"}, {1920, 1080}, false, texts::kFilesMissing},
                    StartupFailure{"NoMainArchive", {"tessel.arc"}, {1920, 1080}, false, texts::kFilesMissing},
                    StartupFailure{"NoSecondArchive", {"tessel2.arc"}, {1920, 1080}, false, texts::kFilesMissing},
                    StartupFailure{"NoMusic", {"tessel.wsm"}, {1920, 1080}, false, texts::kFilesMissing},
                    StartupFailure{"NoPicturesCancel", {"tessel.BMX"}, {1920, 1080}, false, texts::kFilesMissing}),
    [](const testing::TestParamInfo<StartupFailure>& param_info) { return param_info.param.name; });

struct SoundLibraryCase {
  const char* name;
  std::optional<fs::path> installed_as_library;  // the file put in the program's folder as the library
};

class SoundLibraryFailures : public testing::TestWithParam<SoundLibraryCase> {};

TEST_P(SoundLibraryFailures, StopStartUpWithTheMissingFilesMessage) {
  SonelLibrary library;
  ShellFixture shell({}, &library);
  StartOptions options = ShellFixture::Story();
  // The program folder is made under the test's own folder, so the sound library is looked for
  // there.
  options.program_folder = shell.folder.path() / "program";
  fs::create_directories(options.program_folder);
  // With nullopt the folder stays empty; otherwise the given file is copied in under the library's
  // file name.
  if (const auto& file = GetParam().installed_as_library) {
    fs::copy_file(*file, options.program_folder / kSoundLibraryFile);
  }
  EXPECT_FALSE(shell.Start(options));
  EXPECT_FALSE(shell.form->Ready());
  // Exactly one message is shown, the missing-files text, with no disc question.
  EXPECT_EQ(shell.MessagesUtf8(), std::vector<std::string>{std::string(texts::kFilesMissing)});
}

INSTANTIATE_TEST_SUITE_P(Shell, SoundLibraryFailures,
                         testing::Values(SoundLibraryCase{"Missing", std::nullopt},
                                         // A file of the right name that is no library at all.
                                         SoundLibraryCase{"NotALibrary", fs::path(TESSEL_SOURCE_DIR) / "README.md"},
                                         // A library without the sound library's operations (the movie decoder).
                                         SoundLibraryCase{"LacksItsOperations", fs::path(TESSEL_BINARY_DIR) / "game" /
                                                                                    "data" / "libtessel_movie.so"}),
                         [](const testing::TestParamInfo<SoundLibraryCase>& param_info) {
                           return param_info.param.name;
                         });

TEST(Shell, TheSoundLibraryBesideTheProgramIsLoadedFromThere) {
  SonelLibrary library;
  ShellFixture shell({}, &library);
  StartOptions options = ShellFixture::Story();
  // This is the build output folder that holds the built game's libraries.
  options.program_folder = fs::path(TESSEL_BINARY_DIR) / "game" / "data";
  ASSERT_TRUE(shell.Start(options));
  EXPECT_TRUE(shell.messages.messages.empty());
  EXPECT_NE(library.GetVoiceEnabled(), -1);  // the library answers
}

TEST(Shell, MissingPictureArchiveAsksForTheDiscFirst) {
  ShellFixture shell({"tessel.BMX"});
  shell.messages.answer = false;
  EXPECT_FALSE(shell.Start());
  // There are two messages: the disc question first and, after Cancel, the missing-files text, as
  // in the NoPicturesCancel case above.
  ASSERT_EQ(shell.messages.messages.size(), 2u);
  EXPECT_EQ(shell.MessagesUtf8()[0], "画像データがありません。『Tessel』 Ver1.10のDVD-ROMを挿入してください");
}

TEST(Shell, StartUpStartsTheSoundLibraryWithTheSavedSettings) {
  ShellFixture shell;
  ASSERT_TRUE(shell.Start());
  // Only the first eight calls are compared. The min keeps the end iterator inside the vector when
  // there are fewer calls.
  const std::vector<std::string> calls(shell.sound.calls.begin(),
                                       shell.sound.calls.begin() + std::min<size_t>(8, shell.sound.calls.size()));
  // A first run: music at 50, effects at 70, everything on.
  EXPECT_EQ(calls, (std::vector<std::string>{"Init", "LoadWSM " + (shell.install_folder / "tessel.wsm").string(),
                                             "SetWSMVolume 50", "SetWavVolume 70", "SetVoiceVolume 100",
                                             "SetWSMEnabled 1", "SetVoiceEnabled 1", "SetWavEnabled 1"}));
  // The player's sound uses the very fake library object that the fixture handed in.
  EXPECT_EQ(shell.form->Player().Sound().Library(), &shell.sound);
}

TEST(Shell, StartsTheStoryOnTheFirstFrameAndSavesIntoTheInstallationsSaveFolder) {
  ShellFixture shell;
  ASSERT_TRUE(shell.Start());
  EXPECT_TRUE(shell.messages.messages.empty());
  // Start alone leaves the form in the starting mode; the story begins on the first frame.
  EXPECT_EQ(shell.form->Mode(), kModeStarting);
  // The caption is compared in CP932, the encoding the display receives.
  EXPECT_EQ(shell.display.Caption(), Utf8ToCp932(texts::kCaption));
  EXPECT_EQ(shell.form->SaveFolder(), shell.SaveFolder());
  EXPECT_TRUE(fs::is_directory(shell.SaveFolder()));  // created on the way; no file yet
  EXPECT_FALSE(fs::exists(shell.SystemFilePath()));
  // Nothing runs until the window is shown.
  EXPECT_FALSE(shell.form->AppIdle());
  EXPECT_EQ(shell.form->FramesRun(), 0u);
  shell.form->FormShow();
  // Two frames are enough: the first applies the screen setting and starts the story, and the
  // second runs it.
  shell.RunFrames(2);
  EXPECT_EQ(shell.form->Mode(), kModeGame);
  EXPECT_TRUE(shell.form->Player().Running());
  EXPECT_EQ(shell.form->Player().FileName(), "NewGame");
  EXPECT_EQ(shell.form->FontNames().size(), 2u);
  EXPECT_EQ(shell.form->FontName(), Utf8ToCp932(texts::kGothicFace));
}

TEST(Shell, OnePlayerUpdateAFrameAndSeveralWhileSkipping) {
  ShellFixture shell;
  ASSERT_TRUE(shell.StartAndRun(10));
  // The first frame applies the screen setting and starts the story without a player step.
  EXPECT_EQ(shell.form->PlayerUpdates(), 9u);
  const uint32_t before = shell.clock.NowMs();
  shell.RunFrames(10);
  EXPECT_EQ(shell.form->PlayerUpdates(), 19u);
  // The clock moves exactly kFrameMs for each frame run.
  EXPECT_EQ(shell.clock.NowMs() - before, 10 * kFrameMs);
  InputEvent ctrl;
  ctrl.kind = InputEventKind::kKeyDown;
  ctrl.key = vk::kCtrl;
  // Only a key-down is sent, so Ctrl stays held and skipping stays on.
  shell.Send(ctrl);
  shell.RunFrames(1);
  // Skipping races ahead in extra passes (until the story's first choice ends it).
  EXPECT_GT(shell.form->PlayerUpdates(), 19u + 2u);
  shell.RunFrames(2);
  // Thirteen frames have passed since before: 10, then 1, then 2.
  EXPECT_EQ(shell.clock.NowMs() - before, 13 * kFrameMs);  // the extra passes stay inside the frames
}

TEST(Shell, TheCloseButtonAsksAndCancelKeepsTheGameWithSkippingOff) {
  ShellFixture shell;
  ASSERT_TRUE(shell.StartAndRun(5));
  shell.Key(vk::kCtrl);
  // Skipping is turned on here so that the cancelled close can be seen turning it off.
  shell.form->Player().SetSkip(true);
  shell.messages.answer = false;
  // Answering no makes RequestClose return false, and the window stays open.
  EXPECT_FALSE(shell.form->RequestClose());
  EXPECT_EQ(shell.MessagesUtf8().back(), texts::kQuitQuestion);
  EXPECT_FALSE(shell.form->Closed());
  EXPECT_FALSE(shell.form->Player().SkipActive());
  EXPECT_FALSE(fs::exists(shell.SystemFilePath()));
  shell.messages.answer = true;
  EXPECT_TRUE(shell.form->RequestClose());
  EXPECT_TRUE(shell.form->Closed());
  const std::vector<uint8_t> file = ReadBytes(shell.SystemFilePath());
  // Confirming writes the system file with this size and the "TSL0" tag at its start.
  ASSERT_EQ(file.size(), 20992u);
  EXPECT_EQ(std::memcmp(file.data(), "TSL0", 4), 0);
}

TEST(Shell, AQuickTapWhosePressAndReleaseArriveTogetherStillTurnsThePage) {
  ShellFixture shell;
  ASSERT_TRUE(shell.StartAndRun(2));
  // This waits at most 600 frames for the first page wait.
  for (int i = 0; i < 600 && shell.form->Player().State() != kStatePageWait; ++i) shell.Frame();
  ASSERT_EQ(shell.form->Player().State(), kStatePageWait);
  const uint32_t message = shell.form->Player().CurrentMessage();
  InputEvent tap;
  tap.kind = InputEventKind::kDown;
  tap.x = 400;
  tap.y = 300;
  shell.Send(tap);
  tap.kind = InputEventKind::kUp;
  // Both the press and the release are queued before any frame runs, so they arrive together.
  shell.Send(tap);
  InputEvent close;
  close.kind = InputEventKind::kCloseNow;
  shell.Send(close);
  // The close request is queued after the tap, so the page must have turned by the time the loop
  // ends with the window closed.
  RunUntilClosed(*shell.form, shell.input);
  EXPECT_NE(shell.form->Player().State(), kStatePageWait);
  EXPECT_GT(shell.form->Player().CurrentMessage(), message);
}

TEST(Shell, AWaitingPagePresentsOnlyWhatChanges) {
  ShellFixture shell;
  ASSERT_TRUE(shell.StartAndRun(2));
  for (int i = 0; i < 600 && shell.form->Player().State() != kStatePageWait; ++i) shell.Frame();
  ASSERT_EQ(shell.form->Player().State(), kStatePageWait);
  shell.RunFrames(5);
  // Clearing drops the areas presented while the run reached the wait and settled, so only the
  // next 60 frames are checked.
  shell.presenter.ClearPresented();
  shell.RunFrames(60);
  // Only the page cursor moves: small areas, never the whole picture.
  for (const auto& area : shell.presenter.Presented()) EXPECT_LE(area.Width * area.Height, 64 * 64);
  // A repaint of the window presents all of it.
  shell.presenter.ClearPresented();
  InputEvent repaint;
  repaint.kind = InputEventKind::kRepaint;
  shell.Send(repaint);
  shell.Frame();
  ASSERT_FALSE(shell.presenter.Presented().empty());
  // A repaint presents one full 800 x 600 area first.
  EXPECT_EQ(shell.presenter.Presented().front().Width, 800);
  EXPECT_EQ(shell.presenter.Presented().front().Height, 600);
}

TEST(Shell, CloseNowWritesTheSystemFileWithoutAsking) {
  ShellFixture shell;
  ASSERT_TRUE(shell.StartAndRun(5));
  InputEvent term;
  term.kind = InputEventKind::kCloseNow;
  shell.Send(term);
  shell.Frame();
  EXPECT_TRUE(shell.form->Closed());
  // A close-now event asks nothing, unlike RequestClose.
  EXPECT_TRUE(shell.messages.messages.empty());
  EXPECT_EQ(ReadBytes(shell.SystemFilePath()).size(), 20992u);
}

TEST(Shell, ReadMarksOutliveTheRun) {
  uint32_t read_message = 0;
  {
    ShellFixture shell;
    ASSERT_TRUE(shell.StartAndRun(3));
    // This clicks up to 200 times until the current message is past 0.
    for (int i = 0; i < 200 && shell.form->Player().CurrentMessage() < 1; ++i) shell.Click(400, 300);
    read_message = shell.form->Player().CurrentMessage();
    ASSERT_GT(read_message, 0u);
    EXPECT_TRUE(shell.form->Player().Marks().IsRead(0));
    // CloseNow writes the system file that holds the read marks.
    shell.form->CloseNow();
    // A second run over the same folders sees the mark.
    ShellFixture again;
    fs::remove_all(again.install_folder);
    // The second fixture's install folder is replaced by a link to the first one's, so the second
    // start reads the same system file.
    fs::create_directory_symlink(shell.install_folder, again.install_folder);
    ASSERT_TRUE(again.Start());
    EXPECT_TRUE(again.form->Player().Marks().IsRead(0));
  }
}

TEST(Shell, SavedFullScreenIsAppliedOnTheFirstFrameAndSwitchingAwayLeavesIt) {
  ShellFixture shell;
  fs::create_directories(shell.SaveFolder());
  {
    ASSERT_TRUE(shell.StartAndRun(2));
    shell.form->CloseNow();
  }
  std::vector<uint8_t> file = ReadBytes(shell.SystemFilePath());
  file[10] = 1;  // full screen
  // The whole file is written back with only byte 10 changed.
  std::ofstream(shell.SystemFilePath(), std::ios::binary).write(reinterpret_cast<char*>(file.data()), file.size());

  // The second start on the same fixture reads the edited file.
  ASSERT_TRUE(shell.StartAndRun(2));
  EXPECT_TRUE(shell.form->FullScreen());
  EXPECT_TRUE(shell.display.FullScreen());
  InputEvent away;
  away.kind = InputEventKind::kDeactivate;
  shell.Send(away);
  shell.Frame();
  EXPECT_FALSE(shell.form->FullScreen());
  EXPECT_FALSE(shell.display.FullScreen());
  shell.form->CloseNow();
  // The saved byte follows the switch away and goes back to 0.
  EXPECT_EQ(ReadBytes(shell.SystemFilePath())[10], 0);
}

TEST(Shell, ADesktopOnlyAsLargeAsThePictureKeepsFullScreen) {
  ShellFixture shell;
  // This desktop is exactly as large as the 800 x 600 picture.
  shell.display.SetDesktopSize({800, 600});
  ASSERT_TRUE(shell.StartAndRun(2));
  EXPECT_TRUE(shell.form->FullScreen());
  shell.form->SetWindowed();  // leaving full screen falls back into it
  EXPECT_TRUE(shell.form->FullScreen());
  InputEvent away;
  away.kind = InputEventKind::kDeactivate;
  shell.Send(away);
  shell.Frame();
  EXPECT_TRUE(shell.form->FullScreen());
}

struct ActivationCase {
  const char* name;
  platform::DisplaySize desktop;
  uint8_t saved_full_screen;           // byte 10 of the system file at the start
  std::vector<InputEventKind> events;  // sent one after the other, a frame after each
  bool full_screen;                    // afterwards
};

class Activation : public testing::TestWithParam<ActivationCase> {};

TEST_P(Activation, KeepsOrLeavesFullScreen) {
  const ActivationCase& c = GetParam();
  ShellFixture shell;
  shell.display.SetDesktopSize(c.desktop);
  ASSERT_TRUE(shell.StartAndRun(2));
  shell.form->CloseNow();
  std::vector<uint8_t> file = ReadBytes(shell.SystemFilePath());
  // The first run created the file; only byte 10 is changed before the second start.
  file[10] = c.saved_full_screen;
  std::ofstream(shell.SystemFilePath(), std::ios::binary).write(reinterpret_cast<char*>(file.data()), file.size());

  ASSERT_TRUE(shell.StartAndRun(2));
  for (InputEventKind kind : c.events) {
    InputEvent event;
    event.kind = kind;
    shell.Send(event);
    shell.Frame();
  }
  EXPECT_EQ(shell.form->FullScreen(), c.full_screen);
  EXPECT_EQ(shell.display.FullScreen(), c.full_screen);
  shell.form->CloseNow();
  // The saved byte matches the final state, 1 for full screen and 0 for windowed.
  EXPECT_EQ(ReadBytes(shell.SystemFilePath())[10], c.full_screen ? 1 : 0);
}

// The 1024 x 600 desktop is only as high as the picture. Like the 800 x 600 case, it keeps full
// screen even with 0 saved and after another program takes focus.
INSTANTIATE_TEST_SUITE_P(
    Shell, Activation,
    testing::Values(
        ActivationCase{"ActivateWhileFullScreenStaysFullScreen", {1920, 1080}, 1, {InputEventKind::kActivate}, true},
        ActivationCase{"ActivateWhileWindowedStaysWindowed", {1920, 1080}, 0, {InputEventKind::kActivate}, false},
        ActivationCase{"AnotherProgramLeavesTheGameWindowed",
                       {1920, 1080},
                       1,
                       {InputEventKind::kDeactivate, InputEventKind::kActivate},
                       false},
        ActivationCase{"ASmallDesktopKeepsFullScreenThroughAnotherProgram",
                       {1024, 600},
                       0,
                       {InputEventKind::kDeactivate, InputEventKind::kActivate},
                       true}),
    [](const testing::TestParamInfo<ActivationCase>& param_info) { return param_info.param.name; });

TEST(Shell, AltEnterTogglesFullScreenAndWaitsASecond) {
  ShellFixture shell;
  ASSERT_TRUE(shell.StartAndRun(3));
  EXPECT_FALSE(shell.form->FullScreen());
  const uint32_t before = shell.clock.NowMs();
  int key = vk::kEnter;
  shell.form->FormKeyDown(key, platform::shift::kAlt);
  EXPECT_TRUE(shell.form->FullScreen());
  // The switch advances the clock by exactly 1000 ms.
  EXPECT_EQ(shell.clock.NowMs() - before, 1000u);
  // key is set to Enter again so that both calls get the same key.
  key = vk::kEnter;
  shell.form->FormKeyDown(key, platform::shift::kAlt);
  EXPECT_FALSE(shell.form->FullScreen());
}

TEST(Shell, AltEnterGoesOnToThePlayerAfterTheSwitch) {
  ShellFixture shell;
  ASSERT_TRUE(shell.StartAndRun(2));
  for (int i = 0; i < 600 && shell.form->Player().State() != kStatePageWait; ++i) shell.Frame();
  ASSERT_EQ(shell.form->Player().State(), kStatePageWait);
  const uint32_t message = shell.form->Player().CurrentMessage();
  // This goes through the input path, where the switch happens and the Enter then reaches the
  // player.
  shell.Key(vk::kEnter, platform::shift::kAlt);
  EXPECT_TRUE(shell.form->FullScreen());
  shell.RunFrames(3);
  EXPECT_GT(shell.form->Player().CurrentMessage(), message);  // the Enter turned the page
}

TEST(Shell, ASecondCopyEndsAtOnceWithCodeOne) {
  ShellFixture shell;
  platform::InstanceLock first(shell.folder.path() / "run", "tessel.lock");
  // The first lock is held in the run folder, so RunGameProcess finds it already taken.
  ASSERT_EQ(first.Acquire(), platform::LockResult::kAcquired);
  bool ran = false;
  const int code = RunGameProcess(shell.services, {}, [&](TMainForm&) {
    ran = true;
    return 0;
  });
  // The callback that gets the form never runs, and no message is shown.
  EXPECT_EQ(code, kExitAlreadyRunning);
  EXPECT_FALSE(ran);
  EXPECT_TRUE(shell.messages.messages.empty());
}

TEST(Shell, ALockThatCannotBeTakenEndsWithAMessageAndANonZeroCode) {
  ShellFixture shell;
  // A plain file where the lock folder should go makes the lock impossible to take.
  const fs::path blocked = shell.folder.Write("blocked", "a file where the lock folder should be");
  platform::InstanceLock lock(blocked, "tessel.lock");
  // These are the fixture's services with only the lock swapped for the blocked one.
  platform::Services blocked_services{shell.clock,     shell.messages,
                                      shell.presenter, shell.input,
                                      shell.display,   shell.install,
                                      shell.files,     lock,
                                      shell.sound,     1};
  const int code = RunGameProcess(blocked_services, {}, [](TMainForm&) { return 0; });
  EXPECT_EQ(code, kExitLockFailed);
  // Unlike the second copy, this failure shows exactly one message.
  EXPECT_EQ(shell.messages.messages.size(), 1u);
}

// The whole picture after a scripted run.
std::vector<uint8_t> ScriptedPicture(uint32_t seed) {
  ShellFixture shell;
  // The seed is set before start, so both runs begin from the same value.
  shell.services.seed = seed;
  EXPECT_TRUE(shell.StartAndRun(20));
  // Six clicks at the centre of the picture, each followed by 15 frames.
  for (int i = 0; i < 6; ++i) {
    shell.Click(400, 300);
    shell.RunFrames(15);
  }
  const uint8_t* rgb = shell.presenter.Rgb();
  // The whole presented picture is 800 x 600 pixels of 3 bytes each.
  return {rgb, rgb + 800 * 600 * 3};
}

TEST(Shell, TheSameRunWithTheSameSeedGivesTheSamePicture) {
  const std::vector<uint8_t> first = ScriptedPicture(42);
  EXPECT_EQ(first, ScriptedPicture(42));
  // The test fails only if every byte is zero, that is, if the whole picture is black.
  EXPECT_NE(std::count(first.begin(), first.end(), 0), static_cast<long>(first.size()));  // something shown
}

}  // namespace
}  // namespace tessel::test
