// A new game from the title: START opens the heroine name dialog over the title, the typed name goes
// into the system file and the scenario's name variables, and the story's first page greets her by
// her given name.
#include <gtest/gtest.h>

#include <cstring>

#include "common/text.h"
#include "flow_steps.h"
#include "menuman/menu_man.h"
#include "scenario/core/scn_play.h"
#include "scenario/windows/message_windows.h"
#include "screens/name_dialog.h"
#include "shell/shell_texts.h"

namespace tessel::test {
namespace {

std::string Cp932(std::string_view utf8) { return texts::ToCp932(utf8); }

// The 8-byte name field at `offset`: the name, a NUL, zeros.
std::string NameField(const std::vector<uint8_t>& file, size_t offset) {
  if (file.size() < offset + 8) return "(short file)";
  return std::string(reinterpret_cast<const char*>(file.data()) + offset, 8);
}

std::string Padded(std::string_view utf8) {
  std::string field = Cp932(utf8);
  field.resize(8, '\0');
  return field;
}

TEST(Flow, StartOpensTheNameDialogAndTheStoryGreetsTheHeroineByHerGivenName) {
  ShellFixture shell;
  ASSERT_TRUE(StartAtTitle(shell));
  ClickAt(shell, at::kTitleStart);
  ASSERT_TRUE(shell.form->Flow().NameDialogOpen());
  // The story waits for the dialog, and nothing of the title is left to click.
  EXPECT_EQ(shell.form->Flow().Screen(), nullptr);
  EXPECT_FALSE(shell.form->Player().Running());
  EXPECT_EQ(shell.form->Mode(), kModeTitle);

  EnterName(shell, "星野", "ユイ");
  ASSERT_TRUE(RunUntil(
      shell, [&] { return shell.form->Mode() == kModeGame; }, 10));
  EXPECT_FALSE(shell.form->Flow().NameDialogOpen());
  TScnPlay& player = shell.form->Player();
  EXPECT_EQ(player.FileName(), "NewGame");
  EXPECT_FALSE(player.Paused());
  EXPECT_EQ(NameVariable(player, texts::kGivenNameVariable), Cp932("ユイ"));
  EXPECT_EQ(NameVariable(player, texts::kSurnameVariable), Cp932("星野"));
  ASSERT_TRUE(RunToPageWait(shell));
  EXPECT_EQ(Cp932ToUtf8Lossy(player.Windows().ShownText()).rfind("「おはよう、ユイ！", 0), 0u)
      << Cp932ToUtf8Lossy(player.Windows().ShownText());
  // Quick save is open from the first page; quick load waits for a quick save.
  EXPECT_TRUE(shell.form->Flow().WinMenu()->GetEnabled(kWinQuickSave));
  EXPECT_FALSE(shell.form->Flow().WinMenu()->GetEnabled(kWinQuickLoad));

  // The system file holds the names at 128 (surname) and 136 (given name), each with its NUL.
  EXPECT_EQ(NameField({shell.form->System().Bytes().begin(), shell.form->System().Bytes().end()}, 136), Padded("ユイ"));
  shell.form->CloseNow();
  const std::vector<uint8_t> file = ReadFile(shell.SystemFilePath());
  EXPECT_EQ(NameField(file, 128), Padded("星野"));
  EXPECT_EQ(NameField(file, 136), Padded("ユイ"));
}

TEST(Flow, ANameOfThreeFullWidthCharactersFillsSixBytesAndItsNul) {
  ShellFixture shell;
  ASSERT_TRUE(StartAtTitle(shell));
  ASSERT_TRUE(StartNewGame(shell, "小鳥遊", "ひなた"));
  const std::span<const uint8_t> image = shell.form->System().Bytes();
  const std::vector<uint8_t> bytes(image.begin(), image.end());
  EXPECT_EQ(NameField(bytes, 128), Padded("小鳥遊"));
  EXPECT_EQ(NameField(bytes, 136), Padded("ひなた"));
  EXPECT_EQ(NameVariable(shell.form->Player(), texts::kSurnameVariable), Cp932("小鳥遊"));
}

}  // namespace
}  // namespace tessel::test
