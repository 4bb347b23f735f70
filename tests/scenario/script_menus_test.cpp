// Script menus: opening from either archive, item choice, item control by name and pattern, the
// seen-filters, the reports and sounds, menu 2, the right-click rule, and saves made while a menu is
// open.
#include "scenario/buttons/script_menus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "menuman/menu_fixture.h"
#include "picture_stage.h"
#include "platform/input.h"
#include "scenario/pictures/picture_commands.h"
#include "scenario/sound/scenario_sound.h"
#include "scenario/windows/message_windows.h"
#include "support/golden.h"
#include "support/recording_sound_library.h"

namespace tessel::test {
namespace {

// Items of "album.mbf", top to bottom; "Main" and "Other" are scenario files of the fixture.
const std::vector<std::string> kItems = {"Main", "Other", "xa", "xb", "xc"};
constexpr int kItemX = 240;
int ItemY(int i) { return 190 + 40 * i; }
Point ItemCentre(int i) { return Point{kItemX + 50, ItemY(i) + 15}; }

// A 360x240 base at (220, 170) with every item's normal (blue), focus (yellow), disabled (gray) and
// selected (green) pictures, 100x30 with rounded corners.
std::vector<uint8_t> AlbumSet() {
  auto base = BasePicture(360, 240);
  base->PosX = 220;
  base->PosY = 170;
  MenuParts parts;
  for (size_t i = 0; i < kItems.size(); ++i) {
    const int y = ItemY(static_cast<int>(i));
    const uint8_t tint = static_cast<uint8_t>(40 * i);
    parts.emplace_back("N_" + kItems[i], MenuPicture(kItemX, y, 100, 30, {tint, 60, 220}, 32, 0, true));
    parts.emplace_back("F_" + kItems[i], MenuPicture(kItemX, y, 100, 30, {240, 220, tint}, 32, 0, true));
    parts.emplace_back("D_" + kItems[i], MenuPicture(kItemX, y, 100, 30, {120, 120, 120}, 32, 0, true));
    parts.emplace_back("S_" + kItems[i], MenuPicture(kItemX, y, 100, 30, {40, 220, tint}, 32, 0, true));
  }
  return MenuSetBytes(base.get(), parts);
}

// Labels named after the items: each writes its number into register 3, closes the menu and waits.
std::string ItemLabels() {
  std::string labels;
  for (size_t i = 0; i < kItems.size(); ++i) {
    labels += "*" + kItems[i] + "\n@reg $.Pick = " + std::to_string(i + 1) + "\n@menu.close\n@wait 0\n";
  }
  return labels;
}

std::string MenuScenario(const std::string& before_select, const char* open = "@menu.open \"album.mbf\"\n") {
  return "@defreg $.Pick 3\n" + std::string(kShowRoom) + open + before_select + "@select\n" + ItemLabels();
}

class ScriptMenusTest : public MessageTest {
 protected:
  ScriptMenusTest() {
    resources[kRoomEntry] = RoomPicture();
    resources["Data\\album.mbf"] = AlbumSet();
    sources["Other"] = "@end\n";
    player->Sound().Attach(&sound, nullptr);
    player->hooks.ExternalCommand = [this](std::string_view text) {
      reports.emplace_back(text);
      return true;
    };
  }
  // The player goes first: its menus report their close to this fixture's recorder.
  ~ScriptMenusTest() override { player.reset(); }
  void Move(Point at) {
    player->MouseMove(0, at.x, at.y);
    Frame();
  }
  void ClickAt(Point at) {
    Move(at);
    Click(0, at.x, at.y);
    Frames(3);
  }
  TMenuMan& Menu1() { return *player->Menus().Menu1(); }
  // True when the menu's area shows the scene behind it (the background picture).
  bool MenuGone() const { return ShowsBackground(220, 170, 580, 410); }

  RecordingSoundLibrary sound;
  std::vector<std::string> reports;
};

TEST_F(ScriptMenusTest, OpensFromTheFirstArchiveThenTheSecondAndNothingWhenMissing) {
  struct Case {
    const char* name;
    bool in_main, in_second;
    const char* open;
    bool opens;
  };
  const std::vector<Case> cases = {
      {"menu 1 from the main archive", true, false, "@menu.open \"album.mbf\"\n", true},
      {"menu 1 from the second archive", false, true, "@menu.open \"album.mbf\"\n", true},
      {"menu 1 missing", false, false, "@menu.open \"album.mbf\"\n", false},
      {"menu 2 from the main archive", true, false, "@menu2.open \"album.mbf\"\n", true},
      {"menu 2 never from the second archive", false, true, "@menu2.open \"album.mbf\"\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MessageStage stage;
    stage.resources[kRoomEntry] = RoomPicture();
    if (c.in_main) stage.resources["Data\\album.mbf"] = AlbumSet();
    if (c.in_second) stage.resources2["Data\\album.mbf"] = AlbumSet();
    stage.Start(MenuScenario("", c.open));
    // Without a menu the selection has nothing to choose and reads on.
    if (c.opens) {
      ASSERT_GE(stage.FramesUntil(kStateButtonSelection), 0);
    } else {
      stage.Frames(3);
      EXPECT_NE(stage.player->State(), kStateButtonSelection);
    }
    EXPECT_EQ(stage.player->Menus().AnyOpen(), c.opens);
    // The base picture lies over the scene, which stays around it.
    EXPECT_EQ(stage.ShowsBackground(220, 170, 580, 410), !c.opens);
    EXPECT_TRUE(stage.ShowsBackground(0, 0, 800, 160));
    EXPECT_TRUE(stage.messages.messages.empty());
  }
}

TEST_F(ScriptMenusTest, ChoosingAnItemJumpsToItsNameAndClosingRestoresTheScene) {
  Start(MenuScenario("@menu.value 7\n"));
  ASSERT_GE(FramesUntil(kStateButtonSelection), 0);
  ASSERT_EQ(Menu1().ItemCount(), 5);
  EXPECT_EQ(player->Menus().selected_item, 7);
  EXPECT_FALSE(player->Windows().Visible());
  ClickAt(ItemCentre(3));
  EXPECT_EQ(player->Register(3), 4);
  EXPECT_FALSE(player->Menus().AnyOpen());
  EXPECT_EQ(player->Menus().selected_item, 0);
  EXPECT_TRUE(MenuGone());
  EXPECT_EQ(sound.CallsStartingWith("PlayStaticWav"),
            (std::vector<std::string>{"PlayStaticWav focus 50", "PlayStaticWav click 50"}));
}

TEST_F(ScriptMenusTest, ItemsAreDisabledByNameAllOrPrefixHiddenAndSelected) {
  struct Case {
    std::string records;
    std::vector<bool> enabled;
    std::vector<bool> shown;
    int selected;  // -1 none
  };
  const std::vector<Case> cases = {
      {"@menu.disable \"\"\n", {true, true, true, true, true}, {true, true, true, true, true}, -1},
      {"@menu.disable \"ALL\"\n", {false, false, false, false, false}, {true, true, true, true, true}, -1},
      {"@menu.disable \"*x\"\n", {true, true, false, false, false}, {true, true, true, true, true}, -1},
      {"@menu.disable \"Other\"\n", {true, false, true, true, true}, {true, true, true, true, true}, -1},
      {"@menu.disable \"ALL\"\n@menu.enable \"xb\"\n",
       {false, false, false, true, false},
       {true, true, true, true, true},
       -1},
      {"@menu.hide \"xa\"\n", {true, true, true, true, true}, {true, true, false, true, true}, -1},
      {"@menu.select \"xc\"\n", {true, true, true, true, true}, {true, true, true, true, true}, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.records);
    MessageStage stage;
    stage.resources = resources;
    stage.Start(MenuScenario(c.records));
    ASSERT_GE(stage.FramesUntil(kStateButtonSelection), 0);
    TMenuMan& menu = *stage.player->Menus().Menu1();
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(menu.GetEnabled(i), c.enabled[i]) << kItems[i];
      EXPECT_EQ(menu.Item(i)->shown != 0, c.shown[i]) << kItems[i];
      EXPECT_EQ(menu.Item(i)->selected != 0, i == c.selected) << kItems[i];
      // A disabled or hidden item takes no click: the scenario keeps waiting.
      const Point at = ItemCentre(i);
      EXPECT_EQ(menu.HitTest(at.x, at.y) == i, c.enabled[i] && c.shown[i]) << kItems[i];
    }
  }
}

TEST_F(ScriptMenusTest, SeenFiltersDisableItemsNotYetSeen) {
  struct Case {
    const char* records;
    std::vector<bool> enabled;
  };
  // "Main" was loaded (seen), "Other" never; the picture "XA" is marked seen below.
  const std::vector<Case> cases = {
      {"@menu.seenfiles on\n", {true, false, false, false, false}},
      {"@menu.seenpictures on\n", {false, false, true, false, false}},
      {"@menu.seenfiles off\n", {true, true, true, true, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.records);
    MessageStage stage;
    stage.resources = resources;
    stage.sources = sources;
    ScenarioMarks::Mark(stage.player->Marks().pictures, "XA", 0);
    // The filter is set before the menu opens.
    const std::string open = std::string(c.records) + "@menu.open \"album.mbf\"\n";
    stage.Start(MenuScenario("", open.c_str()));
    ASSERT_GE(stage.FramesUntil(kStateButtonSelection), 0);
    ASSERT_NE(stage.player->Menus().Menu1(), nullptr);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(stage.player->Menus().Menu1()->GetEnabled(i), c.enabled[i]) << kItems[i];
  }
}

// The seen-filters belong to the game that set them: a new game, Stop and a restore clear them,
// so that a menu opened afterwards has every item enabled (and transitions do not wait for a click).
TEST_F(ScriptMenusTest, TheSeenFiltersEndWithTheirGame) {
  enum class End { kNewGame, kStop, kRestore };
  struct Case {
    const char* name;
    End end;
  };
  for (const Case& c : {Case{"new game", End::kNewGame}, Case{"stop", End::kStop}, Case{"restore", End::kRestore}}) {
    SCOPED_TRACE(c.name);
    MessageStage stage;
    MessageStage other;
    for (MessageStage* s : {&stage, &other}) {
      s->resources = resources;
      s->sources = sources;
      s->sources["Album"] = MenuScenario("");
    }
    stage.Start("@menu.seenpictures on\n@menu.seenfiles on\n#1 一ページ目。\n");
    ASSERT_GE(stage.FramesUntil(kStatePageWait), 0);
    ASSERT_TRUE(stage.player->Menus().picture_filter && stage.player->Menus().scenario_filter);
    switch (c.end) {
      case End::kNewGame:
        ASSERT_TRUE(stage.player->StartFile("Album"));
        break;
      case End::kStop:
        stage.player->Stop();
        break;
      case End::kRestore: {
        other.Start("@jump \"@Album\"\n");
        ASSERT_GE(other.FramesUntil(kStateButtonSelection), 0);
        other.player->BuildSaveImage();
        const std::vector<uint8_t> image(other.player->SaveImage().begin(), other.player->SaveImage().end());
        ASSERT_TRUE(stage.player->RestoreImage(image)) << stage.player->LastRestoreError();
        break;
      }
    }
    EXPECT_FALSE(stage.player->Menus().picture_filter);
    EXPECT_FALSE(stage.player->Menus().scenario_filter);
    if (c.end == End::kStop) continue;
    ASSERT_GE(stage.FramesUntil(kStateButtonSelection), 0);
    ASSERT_NE(stage.player->Menus().Menu1(), nullptr);
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(stage.player->Menus().Menu1()->GetEnabled(i)) << kItems[i];
  }
}

TEST_F(ScriptMenusTest, FocusAndCloseAreReportedToTheScenario) {
  Start(MenuScenario(""));
  ASSERT_GE(FramesUntil(kStateButtonSelection), 0);
  Move(ItemCentre(1));
  Move(ItemCentre(2));  // straight onto another item: no unfocus
  Move(Point{10, 10});
  EXPECT_EQ(reports, (std::vector<std::string>{"MenuFocus", "MenuFocus", "MenuUnFocus"}));
  EXPECT_EQ(sound.CallsStartingWith("PlayStaticWav"),
            (std::vector<std::string>{"PlayStaticWav focus 50", "PlayStaticWav focus 50"}));
  reports.clear();
  ClickAt(ItemCentre(0));
  EXPECT_EQ(reports, (std::vector<std::string>{"MenuFocus", "MenuClose"}));
}

TEST_F(ScriptMenusTest, ANewBackgroundAndStopDestroyTheMenus) {
  struct Case {
    const char* name;
    std::string after_open;  // what ends the menus
    bool by_stop;
  };
  for (const Case& c :
       {Case{"new background", std::string(kShowRoom) + "#1 一ページ目。\n", false}, Case{"stop", "@select\n", true}}) {
    SCOPED_TRACE(c.name);
    MessageStage stage;
    stage.resources = resources;
    std::vector<std::string> closes;
    stage.player->hooks.ExternalCommand = [&closes](std::string_view text) {
      closes.emplace_back(text);
      return true;
    };
    stage.Start(std::string(kShowRoom) + "@menu.open \"album.mbf\"\n@menu2.open \"album.mbf\"\n@menu.value 3\n" +
                c.after_open);
    ASSERT_GE(stage.FramesUntil(c.by_stop ? kStateButtonSelection : kStatePageWait), 0);
    if (c.by_stop) stage.player->Stop();
    EXPECT_FALSE(stage.player->Menus().AnyOpen());
    EXPECT_EQ(closes, (std::vector<std::string>{"MenuClose", "MenuClose"}));
    EXPECT_EQ(stage.player->Menus().selected_item, c.by_stop ? 0 : 3);
    stage.player.reset();  // before the recorder goes
  }
}

TEST_F(ScriptMenusTest, ChoosingInMenu2CopiesTheBackgroundFirst) {
  Start(MenuScenario("", "@menu2.open \"album.mbf\"\n"));
  ASSERT_GE(FramesUntil(kStateButtonSelection), 0);
  ASSERT_NE(player->Menus().Menu2(), nullptr);
  EXPECT_FALSE(MenuGone());
  // Menu 2 stays open (the labels close menu 1), but the choice has put the background back.
  ClickAt(ItemCentre(2));
  EXPECT_EQ(player->Register(3), 3);
  EXPECT_NE(player->Menus().Menu2(), nullptr);
  EXPECT_TRUE(MenuGone());
}

TEST_F(ScriptMenusTest, ARightClickOrAHideKeyHidesTheWindowOnlyWithoutMenuAndPictureFilter) {
  struct Case {
    const char* records;
    bool hides;
  };
  struct Way {
    const char* name;
    std::function<void(MessageStage&)> press;
  };
  const Way ways[] = {
      {"right click", [](MessageStage& stage) { stage.Click(1, 700, 20); }},
      {"H", [](MessageStage& stage) { stage.player->KeyDown(kHideWindowKey, 0); }},
      {"Delete", [](MessageStage& stage) { stage.player->KeyDown(platform::vk::kDelete, 0); }},
  };
  for (const Way& way : ways) {
    for (const Case& c :
         {Case{"", true}, Case{"@menu.open \"album.mbf\"\n", false}, Case{"@menu.seenpictures on\n", false}}) {
      SCOPED_TRACE(std::string(way.name) + ": " + c.records);
      MessageStage stage;
      stage.resources = resources;
      stage.Start(std::string(kShowRoom) + c.records + "#1 一ページ目。\n#2 二ページ目。\n");
      ASSERT_GE(stage.FramesUntil(kStatePageWait), 0);
      way.press(stage);
      stage.Frame();
      EXPECT_EQ(stage.player->WindowHidden(), c.hides);
    }
  }
}

// Keys reach the open menus as clicks do: menu 2 first, then menu 1; Up and Down (and the pad's 8
// and 2) step over the items that take hits, wrapping, and Enter (or the pad's 0) chooses.
TEST_F(ScriptMenusTest, KeysChooseAnItemAsAClickDoes) {
  namespace vk = platform::vk;
  struct Case {
    const char* name;
    std::string open;
    std::vector<int> keys;
    int picked;  // register 3 afterwards: the item's number, 0 for none chosen
  };
  const std::string menu1 = "@menu.open \"album.mbf\"\n";
  const std::string both = menu1 + "@menu2.open \"album.mbf\"\n";
  const std::vector<Case> cases = {
      {"down from none is the first item", menu1, {vk::kDown, vk::kEnter}, 1},
      {"pad 2 and pad 0", menu1, {vk::kNumpad0 + 2, vk::kNumpad0 + 2, vk::kNumpad0}, 2},
      {"up from none wraps to the last", menu1, {vk::kUp, vk::kEnter}, 5},
      {"pad 8 past the first wraps", menu1, {vk::kDown, vk::kNumpad0 + 8, vk::kNumpad0 + 8, vk::kEnter}, 4},
      {"disabled and hidden items are passed over",
       menu1 + "@menu.disable \"Other\"\n@menu.hide \"xa\"\n",
       {vk::kDown, vk::kDown, vk::kEnter},
       4},
      {"enter without a focus chooses nothing", menu1, {vk::kEnter, vk::kSpace, vk::kHome}, 0},
      {"menu 2 takes the keys first", both, {vk::kDown, vk::kDown, vk::kDown, vk::kEnter}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MessageStage stage;
    stage.resources = resources;
    RecordingSoundLibrary stage_sound;
    stage.player->Sound().Attach(&stage_sound, nullptr);
    std::vector<std::string> stage_reports;
    stage.player->hooks.ExternalCommand = [&stage_reports](std::string_view text) {
      stage_reports.emplace_back(text);
      return true;
    };
    stage.Start(MenuScenario("", c.open.c_str()));
    ASSERT_GE(stage.FramesUntil(kStateButtonSelection), 0);
    const size_t focus_moves = std::count_if(c.keys.begin(), c.keys.end(), [](int key) {
      return key != vk::kEnter && key != vk::kNumpad0 && key != vk::kSpace && key != vk::kHome;
    });
    for (int key : c.keys) {
      stage.player->KeyDown(key, 0);
      stage.Frame();
    }
    stage.Frames(3);
    EXPECT_EQ(stage.player->Register(3), c.picked);
    // The sounds and reports of the mouse: "focus" per focus change, "click" for the choice.
    std::vector<std::string> sounds(focus_moves, "PlayStaticWav focus 50");
    if (c.picked != 0) sounds.push_back("PlayStaticWav click 50");
    EXPECT_EQ(stage_sound.CallsStartingWith("PlayStaticWav"), sounds);
    EXPECT_EQ(std::count(stage_reports.begin(), stage_reports.end(), "MenuFocus"), static_cast<long>(focus_moves));
    EXPECT_EQ(stage.player->State(), c.picked != 0 ? kStateWaitPlayer : kStateButtonSelection);
    stage.player.reset();  // before the recorders go
  }
}

TEST_F(ScriptMenusTest, TheMouseTakesTheFocusBackFromTheKeys) {
  namespace vk = platform::vk;
  Start(MenuScenario(""));
  ASSERT_GE(FramesUntil(kStateButtonSelection), 0);
  player->KeyDown(vk::kDown, 0);
  EXPECT_EQ(Menu1().Focus(), 0);
  Move(ItemCentre(3));
  EXPECT_EQ(Menu1().Focus(), 3);
  // The keys go on from where the pointer left the focus.
  player->KeyDown(vk::kDown, 0);
  EXPECT_EQ(Menu1().Focus(), 4);
  player->KeyDown(vk::kEnter, 0);
  Frames(3);
  EXPECT_EQ(player->Register(3), 5);
}

TEST_F(ScriptMenusTest, AMenuWithADisabledAndAHiddenItem) {
  Start(MenuScenario("@menu.disable \"Other\"\n@menu.hide \"xb\"\n"));
  ASSERT_GE(FramesUntil(kStateButtonSelection), 0);
  Move(ItemCentre(2));
  EXPECT_EQ(Menu1().Focus(), 2);
  EXPECT_TRUE(MatchesGolden(*Crop(200, 150, 600, 430), "script_menus/disabled_and_hidden_item"));
  // The hidden item's place shows the base picture: it was never drawn over it.
  Move(ItemCentre(3));
  EXPECT_EQ(Menu1().Focus(), -1);
}

// ---- saved games

bool SameScreens(const MessageStage& a, const MessageStage& b) {
  const TDIBUnit& x = *a.box.Screen;
  const TDIBUnit& y = *b.box.Screen;
  const size_t row = static_cast<size_t>(x.Width) * x.BytesPerPixel;
  for (int line = 0; line < x.Height; ++line)
    if (std::memcmp(x.RowStart(line), y.RowStart(line), row) != 0) return false;
  return true;
}

struct SaveCase {
  const char* name;
  bool hidden;
};

class ScriptMenuSaves : public ::testing::TestWithParam<SaveCase> {};

TEST_P(ScriptMenuSaves, AGameSavedWithMenu1OpenRestoresToTheSameScreens) {
  const SaveCase& c = GetParam();
  MessageStage saved;
  MessageStage restored;
  for (MessageStage* s : {&saved, &restored}) {
    s->resources[kRoomEntry] = RoomPicture();
    s->resources["Data\\album.mbf"] = AlbumSet();
    s->sources["Other"] = "@end\n";
  }
  // The filter record stands before the menu's opening; the second game never reads it itself.
  const std::string source =
      MenuScenario("@menu.enable \"xa\"\n@menu.enable \"xc\"\n@menu.disable \"*xc\"\n@menu.hide \"xb\"\n",
                   "@menu.seenfiles on\n@menu.open \"album.mbf\"\n") +
      "*Elsewhere\n#1 別の場面。\n#2 二ページ目。\n";
  saved.Start(source);
  ASSERT_GE(saved.FramesUntil(kStateButtonSelection), 0);
  saved.player->MouseMove(0, ItemCentre(2).x, ItemCentre(2).y);
  saved.Frame();
  if (c.hidden) saved.player->Menus().SetMenu1Shown(false);
  // The second game is elsewhere in the story: a page of text, no menu.
  restored.Start(source);
  restored.player->Jump("Elsewhere");
  ASSERT_GE(restored.FramesUntil(kStatePageWait), 0);

  saved.player->BuildSaveImage();
  const std::vector<uint8_t> image(saved.player->SaveImage().begin(), saved.player->SaveImage().end());
  ASSERT_TRUE(restored.player->RestoreImage(image)) << restored.player->LastRestoreError();
  restored.Click();  // the first press after a restore is dropped
  restored.player->MouseMove(0, ItemCentre(2).x, ItemCentre(2).y);
  restored.Frame();
  saved.Frame();

  ASSERT_TRUE(restored.player->Menus().Open1IsOpen());
  EXPECT_EQ(restored.player->Menus().Menu1Shown(), !c.hidden);
  EXPECT_EQ(restored.player->State(), kStateButtonSelection);
  // The file holds the menu's name and shown flag; the filter, the disabled and the hidden item come
  // back from the scenario's records between the menu's opening and the saved position.
  TMenuMan& menu = *restored.player->Menus().Menu1();
  for (int i = 0; i < 5; ++i) EXPECT_EQ(menu.GetEnabled(i), i == 0 || i == 2) << kItems[i];
  EXPECT_FALSE(menu.Item(3)->shown);
  EXPECT_TRUE(restored.player->Menus().scenario_filter);
  EXPECT_TRUE(SameScreens(saved, restored));
  if (c.hidden) return;
  // The same clicks give the same frames.
  for (MessageStage* s : {&saved, &restored}) {
    s->player->MouseMove(0, ItemCentre(0).x, ItemCentre(0).y);
    s->Frame();
  }
  EXPECT_TRUE(SameScreens(saved, restored));
  for (MessageStage* s : {&saved, &restored}) {
    s->Click(0, ItemCentre(0).x, ItemCentre(0).y);
    s->Frames(3);
  }
  EXPECT_EQ(restored.player->Register(3), 1);
  EXPECT_EQ(saved.player->Register(3), 1);
  EXPECT_TRUE(SameScreens(saved, restored));
}

INSTANTIATE_TEST_SUITE_P(ShownOrHidden, ScriptMenuSaves,
                         ::testing::Values(SaveCase{"shown", false}, SaveCase{"hidden", true}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace tessel::test
