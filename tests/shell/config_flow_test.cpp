// The configuration screen in the running game: reached from the title and from the system menu over
// the story; every setting changed on it is applied at once and found in the system file once it
// closes; full screen and back; the save and load items only over a story; the same screen by keys;
// and a picture set that lacks parts.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "common/text.h"
#include "config_steps.h"
#include "flow_steps.h"
#include "graphics/compositor.h"
#include "menuman/menu_man.h"
#include "platform/input.h"
#include "scenario/core/scn_play.h"
#include "screens/config_screen.h"
#include "screens/save_panel.h"
#include "screens/system_file.h"
#include "screens/title.h"

namespace tessel::test {
namespace {

namespace fs = std::filesystem;
namespace vk = platform::vk;

SystemFile ReadSystemFile(const fs::path& path) {
  SystemFile file;
  file.LoadBytes(ReadFile(path), false);
  return file;
}

std::string Cp932(std::string_view utf8) { return Utf8ToCp932(utf8).value_or(std::string(utf8)); }

// A click on a part of the screen and what it leaves in the system file.
struct SettingCase {
  const char* part;
  SystemField field;
  uint32_t stored;
};

constexpr SettingCase kSettings[] = {
    {"skip_01", SystemField::kSkipScope, 1},
    {"speed_01", SystemField::kTextSpeed, 3},
    {"wait_08", SystemField::kAutoWait, 70},
    {"sound_off", SystemField::kMuteBits, 0x01},
    {"effect2_off", SystemField::kMuteBits, 0x03},
    {"effect1_off", SystemField::kMuteBits, 0x07},
    {"voice_char1_off", SystemField::kMuteBits, 0x0F},
    {"sound_03", SystemField::kMusicVolume, 22},
    {"effect1_10", SystemField::kEffectVolume, 99},
    {"effect2_01", SystemField::kVoiceVolume, 0},
    {"voice_char1_06", SystemField::kFirstCharacterVoiceVolume, 55},
    {"effect3_01", SystemField::kTransitionSpeed, 1},
    {"screen_02", SystemField::kFullScreen, 1},
};

TEST(ConfigScreen, EverySettingChangedOnItIsAppliedAtOnceAndInTheSystemFileWhenItCloses) {
  ShellFixture shell;
  ASSERT_TRUE(StartAtTitle(shell));
  ASSERT_TRUE(OpenConfigFromTitle(shell));
  // Nothing is written before the screen closes (the first start has no system file yet).
  ASSERT_FALSE(fs::exists(shell.SystemFilePath()));
  SystemFile& image = shell.form->System();
  for (const SettingCase& c : kSettings) {
    ClickPart(shell, c.part);
    EXPECT_EQ(image.Number(c.field), c.stored) << c.part;
    EXPECT_TRUE(ConfigMenu(shell)->GetChecked(ConfigMenu(shell)->FindItem(c.part))) << c.part;
  }
  ClickPart(shell, "speed_01");
  ClickPart(shell, "font_dw");
  EXPECT_EQ(shell.form->Mode(), kModeConfig);

  // Each went where it acts, at the click.
  TScnPlay& player = shell.form->Player();
  EXPECT_TRUE(player.SkipReadOnly());
  EXPECT_EQ(player.TextSpeed(), 3);
  EXPECT_EQ(player.AutoTextSpeed(), 3);
  EXPECT_EQ(player.AutoWait(), 70);
  EXPECT_TRUE(shell.form->FullScreen());
  EXPECT_TRUE(shell.display.FullScreen());
  for (const char* call : {"SetWSMEnabled 0", "SetWavEnabled 0", "SetWSMVolume 22", "SetWavVolume 99"}) {
    EXPECT_NE(std::find(shell.sound.calls.begin(), shell.sound.calls.end(), call), shell.sound.calls.end()) << call;
  }
  // The face only shows in the sample until the screen closes.
  TDIBBox& box = shell.form->Compositor();
  const std::string mincho = Cp932("ＭＳ 明朝");
  EXPECT_EQ(box.FindLayout(Cp932("設定"))->Font.Name, mincho);
  EXPECT_NE(box.FindLayout(Cp932("イベント"))->Font.Name, mincho);

  ClickPart(shell, "Back");
  EXPECT_EQ(shell.form->Mode(), kModeTitle);
  EXPECT_FALSE(Title(shell)->Suspended());
  ASSERT_TRUE(fs::exists(shell.SystemFilePath()));
  const SystemFile written = ReadSystemFile(shell.SystemFilePath());
  for (const SettingCase& c : kSettings) {
    if (c.field != SystemField::kMuteBits) {
      EXPECT_EQ(written.Number(c.field), c.stored) << c.part;
    }
  }
  EXPECT_EQ(written.MuteBits(), 0x0F);
  EXPECT_EQ(written.FontFace(), mincho);
  // Every text window and the default font took the face.
  for (const auto& layout : box.Layouts) EXPECT_EQ(layout->Font.Name, mincho);
  EXPECT_EQ(box.MainFont.Name, mincho);
  EXPECT_EQ(shell.form->FontName(), mincho);
  // The screen stays full screen after closing.
  EXPECT_TRUE(shell.display.FullScreen());
}

TEST(ConfigScreen, OpensWithThePartsOfTheStoredSettingsChecked) {
  ShellFixture shell;
  ASSERT_TRUE(StartAtTitle(shell));
  // Values between the steps show as the step below them; a wait beyond the last part shows as the
  // last part the set has, whose click gives the longest wait the file keeps.
  SystemFile& image = shell.form->System();
  image.SetNumber(SystemField::kAutoWait, 70);
  image.SetMusicVolume(50);
  image.SetEffectVolume(98);
  image.SetVoiceVolume(10);
  image.SetMuteBits(0x02);
  ASSERT_TRUE(OpenConfigFromTitle(shell));
  TMenuMan* menu = ConfigMenu(shell);
  const std::vector<std::string> checked = CheckedParts(*menu);
  const std::vector<std::string> expected = {"skip_02",        "speed_03",       "wait_08",  "sound_on",   "effect1_on",
                                             "effect2_off",    "voice_char1_on", "sound_05", "effect1_09", "effect2_01",
                                             "voice_char1_07", "effect3_02",     "screen_01"};
  EXPECT_EQ(std::set<std::string>(checked.begin(), checked.end()),
            std::set<std::string>(expected.begin(), expected.end()));
  // Clicking the checked step stores the step's own value.
  ClickPart(shell, "sound_05");
  EXPECT_EQ(image.MusicVolume(), 44);
  ClickPart(shell, "wait_08");
  EXPECT_EQ(image.AutoWait(), 70);
  EXPECT_TRUE(menu->GetChecked(menu->FindItem("wait_08")));
}

TEST(ConfigScreen, FullScreenFromTheScreenAndBackWithTheRightButtonClosingIt) {
  ShellFixture shell;
  ASSERT_TRUE(StartAtTitle(shell));
  shell.Move(at::kScene.x, at::kScene.y);
  shell.RunFrames(2);
  const auto title = ScreenCopy(shell);
  const std::vector<uint8_t> presented = PresentedBytes(shell);
  ASSERT_TRUE(OpenConfigFromTitle(shell));
  ClickPart(shell, "screen_02");
  EXPECT_TRUE(shell.display.FullScreen());
  EXPECT_TRUE(shell.form->System().FullScreen());
  ClickPart(shell, "screen_01");
  EXPECT_FALSE(shell.display.FullScreen());
  EXPECT_FALSE(shell.form->System().FullScreen());
  EXPECT_EQ(shell.display.DisplayChanges(), 2);
  ClickAt(shell, at::kScene, platform::button::kRight);
  EXPECT_EQ(shell.form->Mode(), kModeTitle);
  EXPECT_EQ(ConfigMenu(shell), nullptr);
  // The title as it was, presented.
  shell.Move(at::kScene.x, at::kScene.y);
  shell.RunFrames(2);
  EXPECT_TRUE(SamePixels(*ScreenCopy(shell), *title));
  EXPECT_TRUE(PresentedBytes(shell) == presented);
}

TEST(ConfigScreen, OverTheStoryItsSaveAndLoadWorkAndTheStoryGoesOnAsItWas) {
  ShellFixture shell;
  ASSERT_TRUE(StartAtTitle(shell) && StartNewGame(shell, "星野", "ユイ") && RunToPageWait(shell));
  TScnPlay& player = shell.form->Player();
  GameFlow& flow = shell.form->Flow();
  shell.Move(at::kScene.x, at::kScene.y);
  shell.RunFrames(2);
  const auto scene = SceneCopy(shell);
  const uint32_t position = player.Position();
  ASSERT_TRUE(OpenConfigFromSystemMenu(shell));
  EXPECT_TRUE(player.Paused());
  EXPECT_TRUE(flow.WinMenu()->Locked());
  TMenuMan* menu = ConfigMenu(shell);
  for (const char* item : {"select_01", "select_02", "select_03"}) {
    EXPECT_TRUE(menu->GetEnabled(menu->FindItem(item))) << item;
  }
  // A press beside the buttons reaches nothing under the screen.
  ClickAt(shell, {760, 120});
  shell.RunFrames(3);
  EXPECT_EQ(player.Position(), position);
  // Nor does a key the screen does not use (Ctrl would skip the page).
  shell.Key(vk::kCtrl);
  shell.RunFrames(3);
  EXPECT_EQ(player.Position(), position);
  EXPECT_FALSE(player.SkipActive());

  ClickPart(shell, "select_02");
  ASSERT_NE(flow.SavePanel(), nullptr);
  EXPECT_TRUE(flow.SavePanel()->IsOpen());
  EXPECT_TRUE(flow.SavePanel()->SaveMode());
  EXPECT_EQ(shell.form->Mode(), kModeSaveLoad);
  shell.Key(vk::kEscape);
  shell.Frame();
  EXPECT_EQ(shell.form->Mode(), kModeGame);

  ASSERT_TRUE(OpenConfigFromSystemMenu(shell));
  ClickPart(shell, "select_03");
  ASSERT_TRUE(flow.SavePanel()->IsOpen());
  EXPECT_FALSE(flow.SavePanel()->SaveMode());
  shell.Key(vk::kEscape);
  shell.Frame();

  ASSERT_TRUE(OpenConfigFromSystemMenu(shell));
  ClickPart(shell, "select_01");
  EXPECT_EQ(shell.form->Mode(), kModeGame);
  EXPECT_FALSE(player.Paused());
  EXPECT_FALSE(flow.WinMenu()->Locked());
  EXPECT_FALSE(flow.SysMenu()->Locked());
  shell.Move(at::kScene.x, at::kScene.y);
  shell.RunFrames(2);
  EXPECT_EQ(player.Position(), position);
  EXPECT_TRUE(SamePixels(*SceneCopy(shell), *scene));
}

TEST(ConfigScreen, FromTheTitleItsSaveAndLoadAreDisabledAndItsTitleItemAsksFirst) {
  ShellFixture shell;
  ASSERT_TRUE(StartAtTitle(shell));
  ASSERT_TRUE(OpenConfigFromTitle(shell));
  TMenuMan* menu = ConfigMenu(shell);
  for (const char* item : {"select_01", "select_02", "select_03"}) {
    EXPECT_FALSE(menu->GetEnabled(menu->FindItem(item))) << item;
  }
  ClickPart(shell, "Title");
  ASSERT_NE(shell.form->Flow().Dialog(), nullptr);
  ClickAt(shell, at::kNo);
  EXPECT_EQ(shell.form->Mode(), kModeConfig);
  EXPECT_NE(ConfigMenu(shell), nullptr);
  ClickPart(shell, "Title");
  ClickAt(shell, at::kYes);
  EXPECT_EQ(shell.form->Mode(), kModeTitle);
  EXPECT_EQ(ConfigMenu(shell), nullptr);
  EXPECT_FALSE(Title(shell)->Suspended());
}

TEST(ConfigScreen, TheFirstFaceGoesNoFurtherUpAndClosingThenLeavesTheFontsAsTheyWere) {
  ShellFixture shell;
  ASSERT_TRUE(StartAtTitle(shell));
  TDIBBox& box = shell.form->Compositor();
  const std::string gothic = Cp932("ＭＳ ゴシック");
  ASSERT_EQ(shell.form->FontName(), gothic);
  ASSERT_TRUE(OpenConfigFromTitle(shell));
  ClickPart(shell, "font_up");
  EXPECT_FALSE(shell.form->Flow().Config()->FontChanged());
  EXPECT_EQ(shell.form->Flow().Config()->EditingFont(), gothic);
  ClickPart(shell, "Back");
  for (const auto& layout : box.Layouts) EXPECT_EQ(layout->Font.Name, gothic);
  // The file keeps no face of its own: the game goes on with its default.
  EXPECT_EQ(ReadSystemFile(shell.SystemFilePath()).FontFace(), "");
}

TEST(ConfigScreen, WorksByKeysAlone) {
  ShellFixture shell;
  ASSERT_TRUE(StartAtTitle(shell));
  // The title's CONFIG by keys: the focus walks the title's items in reading order.
  TMenuMan* title = TitleMenu(shell);
  for (int i = 0; i < 12 && title->Focus() != kTitleConfig; ++i) {
    shell.Key(vk::kDown);
    shell.Frame();
  }
  ASSERT_EQ(title->Focus(), kTitleConfig);
  shell.Key(vk::kEnter);
  shell.Frame();
  ASSERT_EQ(shell.form->Mode(), kModeConfig);
  SystemFile& image = shell.form->System();
  TMenuMan* menu = ConfigMenu(shell);
  auto press = [&](int key, int times = 1) {
    for (int i = 0; i < times; ++i) {
      shell.Key(key);
      shell.Frame();
    }
  };
  // Down enters the first row (skip) on its value; Right chooses the next value at once.
  press(vk::kDown);
  EXPECT_EQ(menu->GetItemName(menu->Focus()), "skip_02");
  press(vk::kLeft);
  EXPECT_EQ(image.SkipScope(), 1);
  EXPECT_TRUE(shell.form->Player().SkipReadOnly());
  // Left at the first value stays.
  press(vk::kLeft);
  EXPECT_EQ(menu->GetItemName(menu->Focus()), "skip_01");
  // Speed, font, wait, then the music row: on/off, then its volume.
  press(vk::kDown, 4);
  EXPECT_EQ(menu->GetItemName(menu->Focus()), "sound_on");
  press(vk::kDown);
  EXPECT_EQ(menu->GetItemName(menu->Focus()), "sound_05");
  press(vk::kRight, 3);
  EXPECT_EQ(image.MusicVolume(), 77);
  EXPECT_EQ(shell.sound.CallsStartingWith("SetWSMVolume").back(), "SetWSMVolume 77");
  // Up from the music volume, past its switch and the wait row, to the font row; Right takes the
  // next face.
  press(vk::kUp, 3);
  EXPECT_EQ(menu->GetItemName(menu->Focus()), "font_up");
  press(vk::kRight);
  EXPECT_EQ(shell.form->Flow().Config()->EditingFont(), Cp932("ＭＳ 明朝"));
  // Up from the first row wraps to the action buttons; Left and Right walk them without choosing.
  press(vk::kUp, 3);
  EXPECT_EQ(menu->GetItemName(menu->Focus()), "Title");
  press(vk::kRight);
  EXPECT_EQ(menu->GetItemName(menu->Focus()), "Back");
  EXPECT_EQ(shell.form->Mode(), kModeConfig);
  press(vk::kEnter);
  EXPECT_EQ(shell.form->Mode(), kModeTitle);
  EXPECT_EQ(ReadSystemFile(shell.SystemFilePath()).MusicVolume(), 77);

  // Escape closes it as well.
  shell.Move(at::kScene.x, at::kScene.y);
  ASSERT_TRUE(OpenConfigFromTitle(shell));
  press(vk::kEscape);
  EXPECT_EQ(shell.form->Mode(), kModeTitle);
}

// A set without some parts: skip_02, the wait steps from 5 on, every music volume, the face buttons
// and "Back". The screen opens; what is there works, keys pass over what is not.
TEST(ConfigScreen, ASetLackingPartsLeavesThemOutAndTheRestWorks) {
  ShellFixture shell({"tessel.arc"});
  ASSERT_TRUE(InstallConfigSetWithout(shell, [](std::string_view part) {
    const std::string name(part.substr(2));
    return name == "skip_02" || name == "wait_05" || name == "wait_06" || name == "wait_07" || name == "wait_08" ||
           name == "font_up" || name == "font_dw" || name == "Back" ||
           (name.starts_with("sound_") && name != "sound_on" && name != "sound_off");
  }));
  ASSERT_TRUE(StartAtTitle(shell));
  shell.form->System().SetNumber(SystemField::kAutoWait, 70);
  ASSERT_TRUE(OpenConfigFromTitle(shell));
  TMenuMan* menu = ConfigMenu(shell);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->FindItem("Back"), -1);
  // The longest wait shows on the last wait part there is, whose click gives its own value.
  EXPECT_TRUE(menu->GetChecked(menu->FindItem("wait_04")));
  ClickPart(shell, "wait_04");
  EXPECT_EQ(shell.form->System().AutoWait(), 30);
  ClickPart(shell, "skip_01");
  EXPECT_EQ(shell.form->System().SkipScope(), 1);
  ClickPart(shell, "effect1_02");
  EXPECT_EQ(shell.form->System().EffectVolume(), 11);
  // Keys, with the pointer off the buttons: the skip row (one part), speed, and with no font row
  // the wait row, entered on its checked part.
  shell.Move(at::kScene.x, at::kScene.y);
  for (int i = 0; i < 3; ++i) {
    shell.Key(vk::kDown);
    shell.Frame();
  }
  EXPECT_EQ(menu->GetItemName(menu->Focus()), "wait_04");
  shell.Key(vk::kEscape);
  shell.Frame();
  EXPECT_EQ(shell.form->Mode(), kModeTitle);
  EXPECT_EQ(ReadSystemFile(shell.SystemFilePath()).EffectVolume(), 11);
}

}  // namespace
}  // namespace tessel::test
