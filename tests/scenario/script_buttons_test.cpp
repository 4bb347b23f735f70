// Choices and script buttons: the looks of every kind normal and focused, focus by mouse and keys,
// clicks and Enter that end the selection and jump, region registers, and buttons whose resources
// are missing.
#include "scenario/buttons/script_buttons.h"

#include <gtest/gtest.h>

#include <tuple>

#include "common/text.h"
#include "formats/animation.h"
#include "formats/picture_set.h"
#include "picture_stage.h"
#include "platform/input.h"
#include "scenario/pictures/picture_commands.h"
#include "support/golden.h"

namespace tessel::test {
namespace {

std::string Cp932(const char* utf8) { return Utf8ToCp932(utf8).value_or(""); }

// A panel: an opaque border in `edge` around a half-transparent fill.
std::unique_ptr<TDIBUnit> Panel(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
  auto unit = std::make_unique<TDIBUnit>();
  unit->CreateBlank(w, h, 32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const bool edge = x < 2 || y < 2 || x >= w - 2 || y >= h - 2;
      PutPixel(*unit, x, y, edge ? 230 : r, edge ? 230 : g, edge ? 230 : b, edge ? 255 : 160);
    }
  unit->FileAlpha = 1;
  unit->HasImage = true;
  return unit;
}

AnimCommand Show(uint16_t pattern, uint16_t wait) {
  AnimCommand c;
  c.W[0] = 2;
  c.W[1] = pattern;
  c.W[2] = wait;
  return c;
}

// "knob.bal": pattern 0 two blue squares 50 pixels apart (regions 0 and 1), pattern 1 green, 2 red;
// sequences 0, 1 and 2 show patterns 0, 1 and 2.
std::vector<uint8_t> KnobFile() {
  AnimFileContent content;
  content.Cells = {SolidCell(40, 30, 40, 60, 220), SolidCell(40, 30, 40, 200, 60), SolidCell(40, 30, 220, 40, 40)};
  content.Patterns = {AnimPattern{"n", {AnimPatternItem{0, 0, 0}, AnimPatternItem{0, 50, 0}}},
                      AnimPattern{"f", {AnimPatternItem{1, 0, 0}}}, AnimPattern{"c", {AnimPatternItem{2, 0, 0}}}};
  AnimCommand loop;
  loop.W[0] = 3;
  content.Sequences = {AnimSequence{"0", {Show(0, 10), loop}}, AnimSequence{"1", {Show(1, 10), loop}},
                       AnimSequence{"2", {Show(2, 10), loop}}};
  return WriteBal(content, 4, 1);
}

// "glass.mbf": part 0 (focused) yellow, part 1 (normal) purple, both placed at (5, 5).
std::vector<uint8_t> GlassSet() {
  std::unique_ptr<TDIBUnit> focus = Panel(60, 30, 230, 210, 40), normal = Panel(60, 30, 120, 40, 160);
  focus->PosX = focus->PosY = normal->PosX = normal->PosY = 5;
  return WritePictureSet(std::nullopt, {PictureSetEntry{"f", focus.get(), PictureFormat::BM, {}},
                                        PictureSetEntry{"n", normal.get(), PictureFormat::BM, {}}});
}

class ScriptButtonsTest : public MessageTest {
 protected:
  ScriptButtonsTest() {
    resources["DATA\\knob.bal"] = KnobFile();
    resources["glass.mbf"] = GlassSet();
    SetFrame(Cp932("選択パネル"), Panel(300, 40, 40, 50, 90));
    SetFrame(Cp932("選択パネルF"), Panel(300, 40, 150, 120, 30));
    // The composed scene is the background, as after a shown picture.
    box.CopyAll(player->Pictures().WorkUnit(), background);
  }
  void SetFrame(const std::string& name, std::unique_ptr<TDIBUnit> frame) {
    tagTXTLAYOUT* layout = box.FindLayout(name);
    ASSERT_NE(layout, nullptr);
    layout->Frame = frame.get();
    frames_.push_back(std::move(frame));
  }
  // A choice box "SELECTn" like the choice panel, its frame at (x, y).
  void AddChoiceBox(int n, int x, int y) {
    const tagTXTLAYOUT* panel = box.FindLayout(Cp932("選択パネル"));
    tagTXTLAYOUT* layout = box.NewLayout();
    layout->Name = "SELECT" + std::to_string(n);
    layout->Font = panel->Font;
    layout->X = 10;
    layout->Y = 8;
    layout->Columns = panel->Columns;
    layout->Rows = 1;
    layout->Frame = frames_[0].get();
    layout->FrameX = x;
    layout->FrameY = y;
    box.ComputeLayoutRect(layout);
  }
  void Move(int x, int y) {
    player->MouseMove(0, x, y);
    Frame();
  }
  void Key(int key) {
    player->KeyDown(key, 0);
    Frame();
  }
  int Pick() const { return player->Register(3); }

  std::vector<std::unique_ptr<TDIBUnit>> frames_;
};

constexpr const char* kChoices =
    "@defreg $.Pick 3\n"
    "@choice \"琥珀色\" \"a\"\n@choice \"土色\" \"b\"\n@choice \"三つ目\" \"a\"\n@select\n"
    "*a\n@reg $.Pick += 1\n@wait 0\n*b\n@reg $.Pick += 2\n@wait 0\n";

TEST_F(ScriptButtonsTest, ChoicesUseTheirBoxesAndFocusByMouseAndByKeysAlike) {
  AddChoiceBox(1, 250, 150);
  AddChoiceBox(2, 250, 200);  // no "SELECT3": the third choice makes nothing
  Start(kChoices);
  ASSERT_GE(FramesUntil(kStateButtonSelection), 0);
  ASSERT_EQ(player->Buttons().List().size(), 2u);
  EXPECT_TRUE(MatchesGolden(*Crop(240, 140, 560, 250), "choices/choice_normal"));
  Move(400, 220);
  EXPECT_EQ(player->Buttons().Focused(), 1);
  EXPECT_TRUE(MatchesGolden(*Crop(240, 140, 560, 250), "choices/choice_second_focused"));
  Move(10, 10);
  EXPECT_FALSE(player->Buttons().HasFocus());
  EXPECT_TRUE(MatchesGolden(*Crop(240, 140, 560, 250), "choices/choice_normal", GoldenUpdate::kCompareOnly));
  Key(platform::vk::kEnter);  // nothing focused: nothing happens
  EXPECT_EQ(player->State(), kStateButtonSelection);
  Key(platform::vk::kUp);  // none focused: the last one
  Key(platform::vk::kDown);
  Key(platform::vk::kDown);  // wraps round to the second
  EXPECT_EQ(player->Buttons().Focused(), 1);
  EXPECT_TRUE(MatchesGolden(*Crop(240, 140, 560, 250), "choices/choice_second_focused", GoldenUpdate::kCompareOnly));
}

// A selection with nothing to choose never waits: choices without their "SELECT" boxes make no
// button, and the scenario reads on behind the selection, with a line in the log naming the file
// and the position.
TEST_F(ScriptButtonsTest, ASelectionWithNothingToChooseReadsOnAndSaysWhere) {
  struct Case {
    const char* name;
    const char* records;
  };
  for (const Case& c : {Case{"choices without boxes", "@choice \"琥珀色\" \"a\"\n@choice \"土色\" \"a\"\n@select\n"},
                        Case{"nothing defined", "@select\n"}}) {
    SCOPED_TRACE(c.name);
    MessageStage stage;
    stage.resources = resources;
    std::vector<std::string> notices;
    stage.player->hooks.Notice = [&notices](std::string_view line) { notices.emplace_back(line); };
    stage.Start(std::string(c.records) + "#1 選ばずに続く。\n*a\n#2 選んだ。\n");
    ASSERT_GE(stage.FramesUntil(kStatePageWait, 20), 0);
    EXPECT_EQ(stage.Shown(), "選ばずに続く。");
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_TRUE(notices[0].starts_with("Main, offset ")) << notices[0];
    EXPECT_NE(notices[0].find("button selection"), std::string::npos) << notices[0];
  }
}

TEST_F(ScriptButtonsTest, AClickOrEnterEndsTheSelectionAndJumpsToTheTarget) {
  struct Case {
    bool by_keys;
    int which;  // 0 or 1
    int pick;
  };
  for (const Case& c : {Case{false, 0, 1}, Case{false, 1, 2}, Case{true, 0, 1}, Case{true, 1, 2}}) {
    SCOPED_TRACE(c.by_keys ? "keys" : "mouse");
    MessageStage stage;
    stage.resources = resources;
    // The stage's own boxes get this fixture's frames.
    for (const char* name : {"選択パネル", "選択パネルF"}) stage.box.FindLayout(Cp932(name))->Frame = frames_[0].get();
    stage.Start(
        "@defreg $.Pick 3\n@buttons.layout 100 100 0 50\n"
        "@button 0 0 \"一\" \"a\" \"選択パネル\"\n@button 0 0 \"二\" \"b\" \"選択パネル\"\n@select\n"
        "*a\n@reg $.Pick += 1\n@wait 0\n*b\n@reg $.Pick += 2\n@wait 0\n");
    ASSERT_GE(stage.FramesUntil(kStateButtonSelection), 0);
    ASSERT_EQ(stage.player->Buttons().List().size(), 2u);
    if (c.by_keys) {
      for (int i = 0; i <= c.which; ++i) stage.player->KeyDown(platform::vk::kDown, 0);
      stage.player->KeyDown(platform::vk::kEnter, 0);
    } else {
      stage.player->MouseMove(0, 200, 120 + 50 * c.which);
      stage.Frame();
      stage.Click(0, 200, 120 + 50 * c.which);
    }
    stage.Frames(3);
    EXPECT_NE(stage.player->State(), kStateButtonSelection);
    EXPECT_TRUE(stage.player->Buttons().List().empty());
    EXPECT_EQ(stage.player->Register(3), c.pick);
  }
}

TEST_F(ScriptButtonsTest, EveryKindOfButtonDrawsItsNormalAndFocusedLook) {
  Start(
      "@defreg $.Region 7\n@buttons.layout 20 20 0 0\n"
      "@button 0 0 \"text\" \".t\" \"選択パネル\"\n"
      "@button 100 300 \"anim\" \".a\" \"Aknob.bal\"\n"
      "@button 200 200 \"still\" \".s\" \"Oknob.bal\"\n"
      "@button 350 300 \"set\" \".m\" \"Mglass.mbf\"\n"
      "@regionbutton $.Region \"knob.bal\" \"region\" \".r\"\n@select\n");
  ASSERT_GE(FramesUntil(kStateButtonSelection), 0);
  Frames(2);
  ASSERT_EQ(player->Buttons().List().size(), 5u);
  EXPECT_TRUE(MatchesGolden(*Crop(0, 0, 480, 360), "choices/buttons_normal"));
  struct Case {
    const char* name;
    int x, y;
  };
  for (const Case& c : {Case{"text", 100, 40}, Case{"anim", 110, 310}, Case{"still", 210, 210}, Case{"set", 370, 315},
                        Case{"region", 60, 10}}) {
    SCOPED_TRACE(c.name);
    Move(c.x, c.y);
    Frames(2);
    ASSERT_TRUE(player->Buttons().HasFocus());
    EXPECT_EQ(player->Buttons().List()[player->Buttons().Focused()].label, c.name);
    EXPECT_TRUE(MatchesGolden(*Crop(0, 0, 480, 360), std::string("choices/focused_") + c.name));
  }
  // The region button wrote the region under the pointer (the second square) into its register.
  EXPECT_EQ(player->Register(7), 1);
  Move(20, 10);
  EXPECT_EQ(player->Register(7), 0);
  // A target starting with "." leaves the selection waiting.
  Click(0, 20, 10);
  Frame();
  EXPECT_EQ(player->State(), kStateButtonSelection);
}

// Hovering a region writes it into the register again after the scenario changed the register,
// also when the pointer has not left that region.
TEST_F(ScriptButtonsTest, ARegionButtonRewritesItsRegisterOnTheSameRegion) {
  Start(
      "@defreg $.Region 7\n@button 100 300 \"anim\" \".a\" \"Aknob.bal\"\n"
      "@regionbutton $.Region \"knob.bal\" \"region\" \".r\"\n@select\n");
  ASSERT_GE(FramesUntil(kStateButtonSelection), 0);
  Move(60, 10);
  EXPECT_EQ(player->Register(7), 1);
  player->SetRegister(7, 5);  // as an 'R' record of the scenario would
  Move(61, 11);
  EXPECT_EQ(player->Register(7), 1);
}

// The keys never focus a region button (invisible) nor an animated button once one was clicked.
TEST_F(ScriptButtonsTest, KeysSkipRegionButtonsAndClickedAnimatedButtons) {
  Start(
      "@defreg $.Region 7\n@buttons.layout 20 20 0 0\n@button 0 0 \"text\" \".t\" \"選択パネル\"\n"
      "@button 100 300 \"anim\" \".a\" \"Aknob.bal\"\n"
      "@regionbutton $.Region \"knob.bal\" \"region\" \".r\"\n@select\n");
  ASSERT_GE(FramesUntil(kStateButtonSelection), 0);
  ASSERT_EQ(player->Buttons().List().size(), 3u);
  auto focused_after = [this](int key, int presses) {
    std::vector<std::string> labels;
    for (int i = 0; i < presses; ++i) {
      Key(key);
      labels.push_back(player->Buttons().HasFocus() ? player->Buttons().List()[player->Buttons().Focused()].label : "");
    }
    return labels;
  };
  EXPECT_EQ(focused_after(platform::vk::kDown, 4), (std::vector<std::string>{"text", "anim", "text", "anim"}));
  EXPECT_EQ(focused_after(platform::vk::kUp, 2), (std::vector<std::string>{"text", "anim"}));
  Key(platform::vk::kEnter);  // clicks "anim", whose target keeps the selection
  ASSERT_EQ(player->State(), kStateButtonSelection);
  EXPECT_EQ(focused_after(platform::vk::kDown, 3), (std::vector<std::string>{"text", "text", "text"}));
  EXPECT_EQ(focused_after(platform::vk::kUp, 2), (std::vector<std::string>{"text", "text"}));
}

TEST_F(ScriptButtonsTest, ARegionButtonWritesOnlyThroughTheRegisterStore) {
  Start("@button 0 0 \"anim\" \".a\" \"Aknob.bal\"\n@select\n");
  ASSERT_GE(FramesUntil(kStateButtonSelection), 0);
  const ScenarioVariables before = player->Variables();
  player->Buttons().ClearAll();
  for (int slot : {-1, 1 << 20}) player->Buttons().RegionButton(slot, "knob.bal", "r", ".r");
  Move(60, 10);
  EXPECT_TRUE(player->Buttons().HasFocus());
  EXPECT_EQ(0, std::memcmp(before.Registers.data(), player->Variables().Registers.data(),
                           sizeof(player->Variables().Registers)));
}

TEST_F(ScriptButtonsTest, ButtonsNamingMissingThingsDrawNothingAndCannotBeClicked) {
  Start(
      "@button 10 10 \"m\" \"x\" \"Mnothere.mbf\"\n@button 10 10 \"a\" \"x\" \"Anothere.bal\"\n"
      "@button 10 10 \"o\" \"x\" \"Oknob.bal\"\n"  // not loaded yet
      "@button 10 10 \"t\" \"x\" \"NoSuchBox\"\n@regionbutton #0 \"nothere.bal\" \"r\" \"x\"\n"
      "@choice \"c\" \"x\"\n@select\n#1 続き。\n*x\n@wait 0\n");
  // Nothing was made, so the selection read on.
  ASSERT_GE(FramesUntil(kStatePageWait), 0);
  EXPECT_TRUE(player->Buttons().List().empty());
  EXPECT_TRUE(ShowsBackground(0, 0, 800, 400));
  // Restored records whose resources are gone: kept for the save, never focused, and a selection
  // with only them reads on.
  std::vector<tagSBUTTON> saved(2);
  saved[0].resource = "gone.bal";
  saved[0].kind = 1;
  saved[1].resource = "NoSuchBox";
  saved[1].left = 0;
  saved[1].right = 800;
  saved[1].bottom = 600;
  player->Buttons().Restore(saved);
  ASSERT_EQ(player->Buttons().List().size(), 2u);
  player->SetState(kStateButtonSelection);
  player->MouseMove(0, 400, 300);
  player->KeyDown(platform::vk::kDown, 0);
  player->KeyDown(platform::vk::kEnter, 0);
  EXPECT_FALSE(player->Buttons().HasFocus());
  Frame();
  EXPECT_FALSE(player->Buttons().HasFocus());
  EXPECT_NE(player->State(), kStateButtonSelection);
  EXPECT_TRUE(ShowsBackground(0, 0, 800, 400));
}

TEST_F(ScriptButtonsTest, ARestoredTextButtonIsDrawnAgainAndWorks) {
  Start("@button 0 0 \"one\" \"a\" \"選択パネル\"\n@select\n*a\n@wait 0\n");
  ASSERT_GE(FramesUntil(kStateButtonSelection), 0);
  const std::vector<tagSBUTTON> saved = player->Buttons().List();
  const std::unique_ptr<TDIBUnit> drawn = Crop(0, 0, 800, 300);
  player->Buttons().ClearAll();
  EXPECT_TRUE(ShowsBackground(0, 0, 800, 300));
  player->Buttons().Restore(saved);
  EXPECT_TRUE(ScreenMatches(*this, *drawn, 0, 0, 800, 300));
  Move(200, 20);
  EXPECT_TRUE(player->Buttons().HasFocus());
}

// A game restored in a run that never defined these buttons: the set and the animation are loaded
// as their defining records load them.
TEST_F(ScriptButtonsTest, RestoredSetAndAnimatedButtonsLoadWhatTheyDrawFrom) {
  Start("#1 一ページ目。\n");
  ASSERT_GE(FramesUntil(kStatePageWait), 0);
  ASSERT_EQ(box.FindBalloon("knob.bal"), nullptr);
  std::vector<tagSBUTTON> saved(2);
  saved[0].resource = "glass.mbf";
  saved[0].kind = 4;
  saved[0].x = 350;
  saved[0].y = 300;
  saved[0].left = 355;
  saved[0].top = 305;
  saved[0].right = 415;
  saved[0].bottom = 335;
  saved[1].resource = "knob.bal";
  saved[1].kind = 2;
  saved[1].x = 100;
  saved[1].y = 300;
  player->Buttons().Restore(saved);
  Frames(2);
  for (const auto& [x, y, focused] : {std::tuple{370, 315, 0}, std::tuple{110, 310, 1}}) {
    EXPECT_TRUE(player->Buttons().Usable(focused));
    Move(x, y);
    EXPECT_EQ(player->Buttons().Focused(), focused);
  }
}

TEST_F(ScriptButtonsTest, AGameSavedWhileAChoiceIsShownComesBackWithItsButtons) {
  // A page shown first: the layout record's copy of the scene takes its window off the screen,
  // and the restored game must not draw it back.
  Start(
      "@defreg $.Pick 3\n@window \"イベント\"\n#1 どちらにする？\n@buttons.layout 100 100 0 50\n"
      "@button 0 0 \"一\" \"a\" \"選択パネル\"\n@button 0 0 \"二\" \"b\" \"選択パネル\"\n@select\n"
      "*a\n@reg $.Pick += 1\n@wait 0\n*b\n@reg $.Pick += 2\n@wait 0\n");
  ASSERT_GT(FramesUntil(kStatePageWait), 0);
  Click(0, 700, 580);
  ASSERT_GE(FramesUntil(kStateButtonSelection), 0);
  const std::unique_ptr<TDIBUnit> shown = Crop(0, 0, 800, 600);
  player->BuildSaveImage();
  const std::vector<uint8_t> image(player->SaveImage().begin(), player->SaveImage().end());
  Move(200, 170);  // the second button focused, then the game restored
  ASSERT_TRUE(player->RestoreImage(image)) << player->LastRestoreError();
  Frame();
  ASSERT_EQ(player->Buttons().List().size(), 2u);
  EXPECT_EQ(player->State(), kStateButtonSelection);
  EXPECT_FALSE(player->Buttons().HasFocus());
  EXPECT_TRUE(ScreenMatches(*this, *shown, 0, 0, 800, 600));
  // The restore swallows the next click (the one that chose the load): Enter picks.
  Move(200, 170);
  Key(platform::vk::kEnter);
  Frames(3);
  EXPECT_EQ(Pick(), 2);
}

TEST_F(ScriptButtonsTest, ALinkWordIsUnderlinedInYellowWhileTheMouseIsOverIt) {
  Start("@window \"イベント\"\n#1 あ[24ほしぞら]星空を見た\n");
  ASSERT_GT(FramesUntil(kStatePageWait), 0);
  ASSERT_EQ(player->Buttons().HotZones().size(), 1u);
  const LINKWORDS zone = player->Buttons().HotZones()[0];
  const std::unique_ptr<TDIBUnit> before = Crop(0, 0, 800, 600);
  Move((zone.left + zone.right) / 2, (zone.top + zone.bottom) / 2);
  ASSERT_NE(player->Buttons().HoveredHotZone(), nullptr);
  const int width = zone.right - zone.left;
  EXPECT_EQ(CountColour(zone.left, zone.bottom - 2, zone.right, zone.bottom - 1, 255, 255, 0), width);
  EXPECT_EQ(CountColour(0, 0, 800, 600, 255, 255, 0), width);
  Move(zone.right + 40, zone.bottom + 40);
  EXPECT_EQ(player->Buttons().HoveredHotZone(), nullptr);
  EXPECT_TRUE(ScreenMatches(*this, *before, 0, 0, 800, 600));
}

}  // namespace
}  // namespace tessel::test
