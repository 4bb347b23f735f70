// The save/load panel in the shell with the sample game's picture sets: the page and row it opens
// on, its keys, the slots it shows as empty, the pages where it cannot save, and a game saved from
// the system menu that loads again from the title's LOAD with the same screen.
#include "screens/save_panel.h"

#include <gtest/gtest.h>
#include <sys/time.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "common/fixed_field.h"
#include "flow_steps.h"
#include "graphics/compositor.h"
#include "menuman/menu_man.h"
#include "platform/input.h"
#include "scenario/core/scn_play.h"
#include "scenario/saves/save_image.h"
#include "screens/save_slots.h"
#include "shell_fixture.h"

namespace tessel::test {
namespace {

namespace fs = std::filesystem;
namespace vk = platform::vk;

// The sample panel's rows (694 x 138 from 6, 48) and its buttons at the top.
constexpr int kRowX = 353;
constexpr int RowY(int row) { return 48 + 138 * row + 69; }
constexpr int kActionX = 621, kActionY = 25;
// The system menu's items and the back-to-title dialog's yes; the title's LOAD.
constexpr int kSysMenuX = 400, kSysSaveY = 180, kSysTitleY = 330;
constexpr int kYesX = 315, kYesY = 340;
constexpr int kTitleLoadX = 680, kTitleLoadY = 376;

bool SamePixels(const TDIBUnit& a, const TDIBUnit& b) {
  if (a.Width != b.Width || a.Height != b.Height || a.BytesPerPixel != b.BytesPerPixel) return false;
  return std::memcmp(a.Pixels, b.Pixels, static_cast<size_t>(a.Stride) * a.Height) == 0;
}

// The sample story played to its first page wait, in a game of its own.
bool WaitingStory(ShellFixture& shell) {
  StartOptions options;
  options.first_scenario = "NewGame";
  if (!shell.Start(options)) return false;
  shell.form->FormShow();
  return shell.PlayUntil([](TScnPlay& p) { return p.State() == kStatePageWait; }, 400, 300);
}

// The cases of the table reach the fixture's helpers.
class SavePanelShell : public ::testing::Test {
 public:
  // The game at its title.
  void StartAtTitle() {
    ASSERT_TRUE(shell.Start(StartOptions{}));
    shell.form->FormShow();
    for (int i = 0; i < 50 && shell.form->Mode() != kModeTitle; ++i) shell.Frame();
    ASSERT_EQ(shell.form->Mode(), kModeTitle);
    fs::create_directories(shell.SaveFolder());
  }
  TSavePanel& Panel() { return *shell.form->Flow().SavePanel(); }
  void Open(bool save) {
    shell.form->Flow().OpenSaveLoad(save);
    shell.Frame();
  }
  fs::path Slot(int slot) { return SlotFilePath(shell.SaveFolder(), slot); }
  // A slot whose header holds `title` and the summary records `lines` under the count byte `count`,
  // modified at `seconds`.
  void WriteSlot(int slot, long seconds, const std::string& title = "Slot", int8_t count = 0,
                 const std::vector<std::string>& lines = {}, const char* magic = "TSL0") {
    SaveImage image;
    CopyField(image.title, title);
    image.summary_count = static_cast<uint8_t>(count);
    size_t at = 0;
    for (const std::string& line : lines) {
      image.summary[at] = static_cast<uint8_t>(line.size() + 3);
      image.summary[at + 1] = 9;
      std::memcpy(&image.summary[at + 2], line.data(), line.size());
      at += line.size() + 3;
    }
    image.thumbnail.fill(0x60);
    image.calls.resize(1);
    CopyField(image.calls[0].file, "NewGame");
    std::vector<uint8_t> bytes = WriteSaveImage(image);
    std::memcpy(bytes.data(), magic, 4);
    std::ofstream(Slot(slot), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    SetTime(slot, seconds);
  }
  void SetTime(int slot, long seconds) {
    const timeval times[2] = {{seconds, 0}, {seconds, 0}};
    ::utimes(Slot(slot).c_str(), times);
  }
  // A game really saved by the sample story, as slot `slot`.
  void WriteSavedGame(int slot) {
    ShellFixture story;
    ASSERT_TRUE(WaitingStory(story));
    ASSERT_TRUE(story.form->Player().SaveState(Slot(slot).string()));
  }
  const TDIBUnit& RowPicture(int row) { return *Panel().PageMenu()->GetNormalPicture(row); }

  ShellFixture shell;
};

// ---- The edge cases of the screen, each from the title with its own slot files

struct EdgeCase {
  const char* name;
  std::function<void(SavePanelShell&)> files;
  bool save;
  std::vector<int> keys;  // sent after the panel opened
  int page;
  int row;  // -1: none selected
  std::function<void(SavePanelShell&)> check;
};

void PrintTo(const EdgeCase& c, std::ostream* out) { *out << c.name; }

class SavePanelEdges : public SavePanelShell, public ::testing::WithParamInterface<EdgeCase> {};

TEST_P(SavePanelEdges, OpensAndMovesAsTheReaderExpects) {
  const EdgeCase& c = GetParam();
  StartAtTitle();
  if (c.files) c.files(*this);
  if (HasFatalFailure()) return;
  Open(c.save);
  ASSERT_TRUE(Panel().IsOpen());
  for (int key : c.keys) shell.Key(key);
  if (shell.form->Mode() == kModeSaveLoad) {
    EXPECT_EQ(Panel().Page(), c.page);
    EXPECT_EQ(Panel().SelectedRow(), c.row);
  }
  if (c.check) c.check(*this);
}

const EdgeCase kEdgeCases[] = {
    {"TheNewestManualSaveOpensItsPageWithItsRow",
     [](SavePanelShell& t) {
       t.WriteSlot(3, 1000);
       t.WriteSlot(17, 2000);
       t.WriteSlot(36, 3000);  // the quick save never counts
     },
     false,
     {},
     4,
     0,
     [](SavePanelShell& t) { EXPECT_TRUE(t.Panel().MainMenu()->Item(4)->selected); }},
    {"OnlyAutomaticSavesOpenTheFirstPageWithoutSelection",
     [](SavePanelShell& t) {
       for (int slot = 37; slot <= 40; ++slot) t.WriteSlot(slot, 1000 + slot);
     },
     false,
     {},
     0,
     -1,
     nullptr},
    {"OnTheLastPageTheSaveTabIsDisabledAndNothingIsSaved",
     nullptr,
     true,
     {vk::kLeft, vk::kDown, vk::kEnter},
     9,
     0,
     [](SavePanelShell& t) {
       TMenuMan& main = *t.Panel().MainMenu();
       EXPECT_FALSE(main.GetEnabled(main.FindItem("save")));
       EXPECT_FALSE(fs::exists(t.Slot(37)));
       EXPECT_TRUE(t.Panel().IsOpen());
     }},
    {"InLoadModeAnAutomaticSaveLoads",
     [](SavePanelShell& t) { t.WriteSavedGame(38); },
     false,
     {vk::kLeft, vk::kDown, vk::kDown, vk::kEnter},
     9,
     1,
     [](SavePanelShell& t) {
       EXPECT_EQ(t.shell.form->Mode(), kModeGame);
       EXPECT_FALSE(t.Panel().IsOpen());
     }},
    {"AForeignFileIsAnEmptySlotThatEnterDoesNotLoad",
     [](SavePanelShell& t) { t.WriteSlot(7, 1000, "Slot", 0, {}, "TSLX"); },
     false,
     {vk::kRight, vk::kDown, vk::kDown, vk::kDown, vk::kEnter},
     1,
     2,
     [](SavePanelShell& t) {
       EXPECT_EQ(t.shell.form->Mode(), kModeSaveLoad);
       EXPECT_TRUE(t.Panel().RowEmpty(2));
       // Drawn as the missing slot 8 is: "［セーブされていません］".
       EXPECT_TRUE(SamePixels(t.RowPicture(2), t.RowPicture(3)));
     }},
    {"ACountByteOfFiveShowsThreeLines",
     [](SavePanelShell& t) {
       t.WriteSlot(1, 1000, "Slot", 5, {"aa", "bb", "cc", "dd", "ee"});
       t.WriteSlot(2, 1000, "Slot", 3, {"aa", "bb", "cc"});
       t.WriteSlot(3, 1000, "Slot", 2, {"aa", "bb"});
     },
     false,
     {},
     0,
     0,
     [](SavePanelShell& t) {
       EXPECT_TRUE(SamePixels(t.RowPicture(0), t.RowPicture(1)));
       EXPECT_FALSE(SamePixels(t.RowPicture(1), t.RowPicture(2)));
     }},
    {"LeftOnTheFirstPageGoesToTheLast", nullptr, false, {vk::kLeft}, 9, -1, nullptr},
    {"RightOnTheLastPageGoesBackToTheFirst", nullptr, false, {vk::kLeft, vk::kRight}, 0, -1, nullptr},
    {"UpFromNoSelectionTakesTheLastRowAndDownWrapsToTheFirst", nullptr, false, {vk::kUp, vk::kDown}, 0, 0, nullptr},
    {"SlotFoursGreenTitleLeavesTheTextColourAsItWas",
     [](SavePanelShell& t) { t.WriteSlot(4, 1000, "Four"); },
     false,
     {},
     0,
     3,
     [](SavePanelShell& t) { EXPECT_EQ(t.shell.form->Compositor().TextPalette[10], PaletteColour(10)); }},
};

INSTANTIATE_TEST_SUITE_P(Cases, SavePanelEdges, ::testing::ValuesIn(kEdgeCases),
                         [](const ::testing::TestParamInfo<EdgeCase>& param) { return std::string(param.param.name); });

TEST_F(SavePanelShell, TheRightButtonLeavesAndTheTitleComesBackAsItWas) {
  StartAtTitle();
  shell.RunFrames(2);
  const std::unique_ptr<TDIBUnit> before = shell.form->Compositor().Screen->Clone();
  const std::vector<uint8_t> presented = PresentedBytes(shell);
  Open(true);
  EXPECT_FALSE(SamePixels(*before, *shell.form->Compositor().Screen));
  shell.Click(kRowX, RowY(0), platform::button::kRight);
  shell.Frame();
  EXPECT_EQ(shell.form->Mode(), kModeTitle);
  EXPECT_FALSE(Panel().IsOpen());
  EXPECT_TRUE(SamePixels(*before, *shell.form->Compositor().Screen));
  // The window shows the title again, not the panel it showed last.
  shell.Frame();
  EXPECT_TRUE(PresentedBytes(shell) == presented);
}

// ---- A game saved from the system menu loads from the title with the same screen

TEST_F(SavePanelShell, AGameSavedFromTheSystemMenuLoadsFromTheTitleWithTheSameScreen) {
  ASSERT_TRUE(WaitingStory(shell));
  shell.RunFrames(3);
  const std::unique_ptr<TDIBUnit> before = shell.form->Compositor().Screen->Clone();
  shell.Key(vk::kEscape);  // the system menu
  shell.Move(kSysMenuX, kSysSaveY);
  shell.Click(kSysMenuX, kSysSaveY);
  shell.Frame();
  ASSERT_EQ(shell.form->Mode(), kModeSaveLoad);
  ASSERT_TRUE(Panel().SaveMode());
  shell.Move(kRowX, RowY(0));
  shell.Click(kRowX, RowY(0));
  shell.Frame();
  EXPECT_EQ(Panel().SelectedRow(), 0);
  shell.Move(kActionX, kActionY);
  shell.Click(kActionX, kActionY);
  shell.Frame();
  ASSERT_TRUE(fs::exists(Slot(1)));
  EXPECT_FALSE(Panel().RowEmpty(0));
  shell.Key(vk::kEscape);  // back to the story
  ASSERT_EQ(shell.form->Mode(), kModeGame);

  shell.Key(vk::kEscape);
  shell.Move(kSysMenuX, kSysTitleY);
  shell.Click(kSysMenuX, kSysTitleY);
  shell.Frame();
  shell.Move(kYesX, kYesY);
  shell.Click(kYesX, kYesY);
  shell.RunFrames(3);
  ASSERT_EQ(shell.form->Mode(), kModeTitle);

  shell.Move(kTitleLoadX, kTitleLoadY);
  shell.Click(kTitleLoadX, kTitleLoadY);
  shell.Frame();
  ASSERT_EQ(shell.form->Mode(), kModeSaveLoad);
  EXPECT_EQ(Panel().Page(), 0);
  EXPECT_EQ(Panel().SelectedRow(), 0);  // the newest save
  shell.Key(vk::kEnter);
  shell.RunFrames(3);
  ASSERT_EQ(shell.form->Mode(), kModeGame);
  // The same screen, the speaker's name plate too: the name pictures' set, which the scenario
  // loaded and the return to the title released, comes back with the saved game.
  EXPECT_TRUE(SamePixels(*before, *shell.form->Compositor().Screen));
}

}  // namespace
}  // namespace tessel::test
