// Message windows drawn into the compositor: the reveal at each speed, the window's frame, name
// and face, the click, page and corner cursors, markup with link words and readings, frameless
// windows, redrawing, hiding and showing, auto mode, closing and the page buffer's limit.
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>

#include "common/text.h"
#include "graphics/text_layout.h"
#include "message_fixture.h"
#include "platform/input.h"
#include "platform/input_script.h"
#include "scenario/buttons/script_buttons.h"
#include "scenario/windows/message_windows.h"
#include "support/golden.h"

namespace tessel::test {
namespace {

std::string Cp932(const char* utf8) { return Utf8ToCp932(utf8).value_or(""); }

// Pixel-exact equality of two units of the same size.
bool SamePixels(const TDIBUnit& a, const TDIBUnit& b) {
  if (a.Width != b.Width || a.Height != b.Height || a.BytesPerPixel != b.BytesPerPixel) return false;
  for (int y = 0; y < a.Height; ++y)
    if (std::memcmp(a.PixelAt(0, y), b.PixelAt(0, y), static_cast<size_t>(a.Width) * a.BytesPerPixel) != 0)
      return false;
  return true;
}

constexpr const char* kOpening = "@window \"イベント\"\n";

// ---- the reveal at each speed

struct SpeedCase {
  int speed;
  std::vector<size_t> lengths;  // characters shown after each frame following the text record's
};

class RevealSpeed : public MessageTest, public ::testing::WithParamInterface<SpeedCase> {};

TEST_P(RevealSpeed, CharactersAppearAtTheSpeedsRate) {
  const SpeedCase& c = GetParam();
  Start(std::string(kOpening) + "#1 あいう\n", c.speed);
  Frame();  // the text record
  ASSERT_EQ(player->State(), kStateRevealing);
  std::vector<size_t> lengths;
  std::vector<bool> drawn;
  auto before = WindowArea();
  for (size_t i = 0; i < c.lengths.size(); ++i) {
    Frame();
    lengths.push_back(player->Windows().ShownText().size() / 2);
    auto now = WindowArea();
    drawn.push_back(!SamePixels(*before, *now));
    before = std::move(now);
  }
  EXPECT_EQ(lengths, c.lengths);
  // The screen changes exactly on the frames that show a character.
  for (size_t i = 0; i < lengths.size(); ++i) {
    const size_t previous = i == 0 ? 0 : lengths[i - 1];
    if (lengths[i] != previous) {
      EXPECT_TRUE(drawn[i]) << "frame " << i;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Speeds, RevealSpeed,
                         ::testing::Values(SpeedCase{-1, {1, 2, 3, 3}}, SpeedCase{0, {3, 3}},
                                           SpeedCase{1, {0, 1, 1, 2, 2, 3}},
                                           SpeedCase{3, {0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3}}));

// ---- framed window: frame, name, face, page cursor

TEST_F(MessageTest, FramedWindowShowsFrameNameFaceTextAndPageCursor) {
  Start(std::string(kOpening) + "#1 【美咲|misaki】「おはよう」\n今日も晴れ。\n");
  ASSERT_GT(FramesUntil(kStatePageWait), 0);
  EXPECT_EQ(drawn_calls, 1);
  EXPECT_EQ(Box()->NameText, Cp932("【美咲】"));
  ASSERT_TRUE(Box()->FaceUnit);
  EXPECT_EQ(Shown(), "「おはよう」今日も晴れ。");
  EXPECT_EQ(player->Windows().LineCount(), 0);  // a page wait resets the line count
  EXPECT_EQ(Box()->Row, 1);                     // the second text record went to the second line
  EXPECT_TRUE(player->Windows().PageCursorRunning());
  // The page cursor stands left of and above the end of the text area.
  const Point at = player->Windows().PageCursorPosition();
  EXPECT_EQ(at.x, box.ColumnX(Box(), Box()->Columns) - 32);
  EXPECT_EQ(at.y, box.RowY(Box(), Box()->Rows) - 16);
  EXPECT_EQ(CountColour(at.x, at.y, at.x + 12, at.y + 12, 0, 255, 255), 144);
  EXPECT_TRUE(MatchesGolden(*WindowArea(), "message/framed_page_wait"));
  // The page cursor blinks on frames that animate: three frames on its first picture, then the second.
  Frames(3);
  EXPECT_EQ(CountColour(at.x, at.y, at.x + 12, at.y + 12, 255, 0, 255), 144);
}

TEST_F(MessageTest, AClickOnThePageWaitStartsTheNextPageOnAFreshWindow) {
  Start(std::string(kOpening) + "#1 【美咲|misaki】一枚目のページ。\n#2 二枚目。\n");
  ASSERT_GT(FramesUntil(kStatePageWait), 0);
  Click();
  ASSERT_GT(FramesUntil(kStatePageWait), 0);
  EXPECT_EQ(Shown(), "二枚目。");
  EXPECT_FALSE(Box()->FaceUnit);  // the second message has no speaker
  EXPECT_TRUE(Box()->NameText.empty());
  EXPECT_EQ(drawn_calls, 1);  // the frame was drawn once and then put back from its saved picture
  // The same page shown by itself gives the same picture.
  MessageStage alone;
  alone.Start(std::string(kOpening) + "#2 二枚目。\n");
  ASSERT_GT(alone.FramesUntil(kStatePageWait), 0);
  EXPECT_TRUE(SamePixels(*WindowArea(), *alone.WindowArea()));
}

// Whatever was drawn over the window between two pages (marked by a drawing operation, written by
// one that marks nothing, or written directly and marked) is gone when the next page starts.
TEST(MessageWindowPutBack, DrawingOverTheWindowBetweenPagesIsPutBack) {
  MessageStage alone;
  alone.Start(std::string(kOpening) + "#2 二枚目。\n");
  ASSERT_GT(alone.FramesUntil(kStatePageWait), 0);
  const std::vector<std::pair<const char*, std::function<void(TDIBBox&)>>> cases = {
      {"marked", [](TDIBBox& box) { box.Draw(nullptr, box.Screen->Clone().get(), 37, -300); }},
      {"unmarked", [](TDIBBox& box) { box.Invert(nullptr); }},
      {"direct",
       [](TDIBBox& box) {
         for (int x = 500; x < 520; ++x) box.Screen->PixelAt(x, 590)[1] ^= 0x55;
         box.Screen->AddDirtyEdges(500, 590, 519, 590);
       }},
  };
  for (const auto& [name, draw] : cases) {
    MessageStage stage;
    stage.Start(std::string(kOpening) + "#1 一枚目のページ。\n#2 二枚目。\n");
    ASSERT_GT(stage.FramesUntil(kStatePageWait), 0) << name;
    draw(stage.box);
    stage.Click();
    ASSERT_GT(stage.FramesUntil(kStatePageWait), 0) << name;
    EXPECT_TRUE(SamePixels(*stage.WindowArea(), *alone.WindowArea())) << name;
  }
}

TEST_F(MessageTest, NamePictureFromTheNamesSetReplacesTheNameText) {
  LoadNames({"美咲"});
  Start(std::string(kOpening) + "#1 【美咲】名前は絵で。\n#2 【先生】名前は文字で。\n");
  ASSERT_GT(FramesUntil(kStatePageWait), 0);
  ASSERT_NE(Box()->NamePicture, nullptr);
  EXPECT_TRUE(Box()->NameText.empty());
  tagTXTLAYOUT* name_box = box.FindLayout(Cp932("イベント名前"));
  ASSERT_NE(name_box, nullptr);
  // The picture (96x22, white edge) is drawn at the name box's origin.
  EXPECT_EQ(CountColour(name_box->X, name_box->Y, name_box->X + 96, name_box->Y + 22, 250, 250, 250), 2 * 96 + 2 * 20);
  Click();
  ASSERT_GT(FramesUntil(kStatePageWait), 0);
  EXPECT_EQ(Box()->NamePicture, nullptr);
  EXPECT_EQ(Box()->NameText, Cp932("【先生】"));
  EXPECT_EQ(CountColour(name_box->X, name_box->Y, name_box->X + 96, name_box->Y + 22, 250, 250, 250), 0);
}

TEST_F(MessageTest, SpeakerWithoutNameButWithFaceKeepsNoFace) {
  Start(std::string(kOpening) + "#1 【美咲|misaki】一つ目。\n@speaker \"\" \"misaki\"\n@text \"二つ目。\"\n@lineend\n");
  ASSERT_GT(FramesUntil(kStatePageWait), 0);
  ASSERT_TRUE(Box()->FaceUnit);
  Click();
  ASSERT_GT(FramesUntil(kStatePageWait), 0);
  EXPECT_FALSE(Box()->FaceUnit);
  EXPECT_TRUE(Box()->NameText.empty());
  EXPECT_TRUE(player->Windows().CurrentSpeaker().empty());
  EXPECT_EQ(player->Windows().Record(0).face[0], 0);
  // The face's place shows the window again (the face was 48x40 at 30, 30 in the frame).
  EXPECT_EQ(CountColour(30, 455, 78, 495, 220, 120, 140), 0);
}

TEST_F(MessageTest, MissingFaceIsReportedAndLeftOut) {
  Start(std::string(kOpening) + "#1 【美咲|nobody】顔がない。\n");
  ASSERT_GT(FramesUntil(kStatePageWait), 0);
  EXPECT_FALSE(Box()->FaceUnit);
  ASSERT_EQ(messages.messages.size(), 1u);
  EXPECT_NE(messages.messages[0].find("FACE\\nobody.bmp"), std::string::npos);
}

// ---- click wait and markup

TEST_F(MessageTest, ClickCursorStandsRightOfTheTextAndTheRestGoesToTheNextLine) {
  Start(std::string(kOpening) + "#1 一行目/c二行目\n");
  ASSERT_GT(FramesUntil(kStateClickWait), 0);
  Frame();  // the wait starts its cursor
  const tagTXTLAYOUT* layout = Box();
  const Point at = player->Windows().ClickCursorPosition();
  EXPECT_EQ(at.x, layout->PenX + 8);
  EXPECT_EQ(at.y, layout->PenY + layout->CellHeight - layout->Descent);
  // The 8x8 mark stands on the baseline.
  EXPECT_EQ(CountColour(at.x, at.y - 8, at.x + 8, at.y, 255, 255, 0), 64);
  EXPECT_EQ(wait_calls, 1);
  const int first_line_y = layout->PenY;
  Click();
  ASSERT_GT(FramesUntil(kStatePageWait), 0);
  EXPECT_EQ(CountColour(at.x, at.y - 8, at.x + 8, at.y, 255, 255, 0), 0);
  EXPECT_EQ(Shown(), "一行目二行目");
  EXPECT_EQ(Box()->Row, 1);
  EXPECT_EQ(Box()->PenY, first_line_y + Box()->LineGap + Box()->Font.CharHeight());
}

TEST_F(MessageTest, PageMarkupInTheMiddleClearsTheWindowForTheRest) {
  Start(std::string(kOpening) + "#1 前のページ/p次のページ\n");
  ASSERT_GT(FramesUntil(kStatePageWait), 0);
  EXPECT_EQ(Shown(), "前のページ");
  Click();
  ASSERT_GT(FramesUntil(kStatePageWait), 0);
  EXPECT_EQ(Shown(), "次のページ");
  MessageStage alone;
  alone.Start(std::string(kOpening) + "#1 次のページ\n");
  ASSERT_GT(alone.FramesUntil(kStatePageWait), 0);
  EXPECT_TRUE(SamePixels(*WindowArea(), *alone.WindowArea()));
}

TEST_F(MessageTest, NameMarkupWaitsAndClearsTheName) {
  Start(std::string(kOpening) + "#1 【美咲】言った。/r次へ\n");
  ASSERT_GT(FramesUntil(kStatePageWait), 0);
  EXPECT_TRUE(Box()->NameText.empty());
  tagTXTLAYOUT* name_box = box.FindLayout(Cp932("イベント名前"));
  MessageStage nameless;
  nameless.Start(std::string(kOpening) + "#1 言った。\n");
  ASSERT_GT(nameless.FramesUntil(kStatePageWait), 0);
  // The name box shows the bare window: the same as a message that never had a name.
  auto named = Crop(name_box->Rect.left, name_box->Rect.top - 2, name_box->Rect.right, name_box->Rect.top + 20);
  auto bare = nameless.Crop(name_box->Rect.left, name_box->Rect.top - 2, name_box->Rect.right, name_box->Rect.top + 20);
  EXPECT_TRUE(SamePixels(*named, *bare));
  Click();
  ASSERT_GT(FramesUntil(kStatePageWait), 0);
  EXPECT_EQ(Shown(), "次へ");
}

TEST_F(MessageTest, NoWaitMarkupLetsTheLineEndGoOn) {
  Start(std::string(kOpening) + "#1 待たない/n\n#2 ここで待つ\n");
  ASSERT_GT(FramesUntil(kStatePageWait), 0);
  EXPECT_EQ(Shown(), "ここで待つ");
  EXPECT_EQ(player->Windows().Record(0).no_wait, 0);
}

TEST_F(MessageTest, LinkWordWithReadingBecomesAHotZoneOverItsCharacters) {
  Start(std::string(kOpening) + "#1 あ[24ほしぞら]星空を見た\n#2 次のページ\n");
  ASSERT_GT(FramesUntil(kStatePageWait), 0);
  EXPECT_EQ(Shown(), "あ星空を見た");
  const auto& zones = player->Buttons().HotZones();
  ASSERT_EQ(zones.size(), 1u);
  const LINKWORDS& zone = zones[0];
  EXPECT_EQ(zone.word, Cp932("星空"));
  const tagTXTLAYOUT* layout = Box();
  const int advance = layout->CellWidth + layout->CharGap;
  EXPECT_EQ(zone.left, box.ColumnX(layout, 1));
  EXPECT_EQ(zone.right - zone.left, 2 * advance);
  EXPECT_EQ(zone.top, box.RowY(layout, 0));
  EXPECT_EQ(zone.bottom, zone.top + layout->CellHeight + 2);
  // The word is drawn in the link colour (cyan), the text around it is not.
  EXPECT_GT(CountNear(zone.left, zone.top, zone.right, zone.bottom, 0, 255, 255), 20);
  EXPECT_EQ(CountNear(zone.right, zone.top, zone.right + 3 * advance, zone.bottom, 0, 255, 255), 0);
  // The hot zone reacts to the mouse.
  player->MouseMove(0, (zone.left + zone.right) / 2, (zone.top + zone.bottom) / 2);
  Frame();
  EXPECT_NE(player->Buttons().HoveredHotZone(), nullptr);
  // A click on the link word goes to the hot-zone hook (none here), not to the text.
  Click(0, (zone.left + zone.right) / 2, (zone.top + zone.bottom) / 2);
  Frame();
  EXPECT_EQ(player->State(), kStatePageWait);
  // Elsewhere the click turns the page, and the new page releases the link words.
  player->MouseMove(0, 10, 10);
  Click(0, 10, 10);
  ASSERT_GT(FramesUntil(kStatePageWait), 0);
  EXPECT_EQ(Shown(), "次のページ");
  EXPECT_TRUE(player->Buttons().HotZones().empty());
}

TEST_F(MessageTest, ReadingsAndUnfinishedBracketsDoNotBreakTheText) {
  Start(std::string(kOpening) + "#1 <13ひかり>光と[x]と<9\n");
  ASSERT_GT(FramesUntil(kStatePageWait), 0);
  // The reading is not part of the text; brackets without their digits are characters.
  EXPECT_EQ(Shown(), "光と[x]と<9");
  EXPECT_TRUE(player->Buttons().HotZones().empty());
}

// ---- frameless windows and redrawing

TEST_F(MessageTest, FramelessWindowWritesSpeakerAndTextOverThePicture) {
  Start("@window \"History\"\n#1 【美咲】「夜だね」/c\n#2 星が見える。/p\n");
  ASSERT_GT(FramesUntil(kStateClickWait), 0);
  EXPECT_TRUE(player->Windows().Frameless());
  const tagTXTLAYOUT* layout = Box();
  // The speaker line is written in yellow (colour 9) at the start of the first line.
  EXPECT_GT(CountNear(layout->Rect.left, layout->Rect.top, layout->Rect.right, layout->Rect.top + 30, 255, 255, 0), 20);
  // Outside the text the picture is untouched.
  EXPECT_TRUE(ShowsBackground(0, 500, 800, 600));
  const MessageWindowRecord& rec = player->Windows().Record(0);
  EXPECT_EQ(rec.text_records, 2);  // the speaker and the first text are stored for redrawing
  EXPECT_EQ(rec.page[1], '%');
  Click();
  ASSERT_GT(FramesUntil(kStatePageWait), 0);
  EXPECT_TRUE(MatchesGolden(*Crop(0, 0, 800, 120), "message/frameless_page"));
  Click();
  Frames(2);
  EXPECT_EQ(player->State(), kStateEnded);
}

TEST_F(MessageTest, ARestoredNovelPassageComesBackInTheNovelBox) {
  const std::string path =
      (std::filesystem::temp_directory_path() / ("tessel_novel_" + std::to_string(::getpid()) + ".Sav")).string();
  Start("@window \"ノベル\"\n#1 丘の上で、風の音を聞いていた。/p\n@window \"イベント\"\n#2 工房の朝\n");
  ASSERT_GT(FramesUntil(kStatePageWait), 0);
  ASSERT_TRUE(player->SaveState(path));
  // On to a page of the framed window, then the saved one again.
  Click();
  Frame();
  ASSERT_GT(FramesUntil(kStatePageWait), 0);
  ASSERT_EQ(Shown(), "工房の朝");
  ASSERT_TRUE(player->RestoreState(path));
  std::filesystem::remove(path);
  ASSERT_NE(Box(), nullptr);
  EXPECT_EQ(Box()->Name, Cp932("ノベル"));
  EXPECT_TRUE(player->Windows().Frameless());
  EXPECT_EQ(Shown(), "丘の上で、風の音を聞いていた。");
  // The page is written again near the top of the screen, over the picture, with no frame below.
  const Rect& text = Box()->Rect;
  EXPECT_LT(text.top, 100);
  EXPECT_FALSE(ShowsBackground(text.left, text.top, text.right, text.top + 40));
  EXPECT_TRUE(ShowsBackground(0, 300, 800, 600));
}

TEST_F(MessageTest, LineEndInAFramelessWindowDoesNotWait) {
  Start("@window \"History\"\n#1 一つ目\n#2 二つ目/p\n");
  ASSERT_GT(FramesUntil(kStatePageWait), 0);
  EXPECT_EQ(Shown(), "一つ目二つ目");
  EXPECT_EQ(Box()->Row, 1);
}

struct RedrawCase {
  const char* name;
  const char* source;
  int speed;
  bool click_first;  // run to a click wait and click before going on
  int state;         // the state to run to
  int extra_frames;  // frames after reaching it
};

class Redraw : public MessageTest, public ::testing::WithParamInterface<RedrawCase> {};

// Laying a window out again from its stored page gives the picture the reveal drew, at any point.
TEST_P(Redraw, GivesThePictureTheRevealDrew) {
  const RedrawCase& c = GetParam();
  Start(c.source, c.speed);
  if (c.click_first) {
    ASSERT_GT(FramesUntil(kStateClickWait), 0);
    Click();
  }
  ASSERT_GT(FramesUntil(c.state), 0);
  Frames(c.extra_frames);
  player->Windows().StopClickCursor();
  player->Windows().StopPageCursor();
  auto before = Crop(0, 0, 800, 600);
  const auto zones = player->Buttons().HotZones().size();
  box.Draw(nullptr, background, 0, 0);  // the screen is recomposed, the text is gone
  player->Windows().RedrawAll();
  EXPECT_TRUE(SamePixels(*before, *Crop(0, 0, 800, 600)));
  EXPECT_EQ(player->Buttons().HotZones().size(), zones);
  // The reveal goes on where it was.
  const size_t shown = player->Windows().ShownText().size();
  Frames(10);
  EXPECT_GE(player->Windows().ShownText().size(), shown);
}

INSTANTIATE_TEST_SUITE_P(
    Pages, Redraw,
    ::testing::Values(
        RedrawCase{"FramedComplete", "@window \"イベント\"\n#1 【美咲|misaki】一行目\n[22ほし]星の二行目\n", 0, false,
                   kStatePageWait, 0},
        RedrawCase{"FramedHalfway", "@window \"イベント\"\n#1 【美咲】ゆっくり表示される文\n", 3, false,
                   kStateRevealing, 21},
        RedrawCase{"FramedAfterClickWait", "@window \"イベント\"\n#1 待って/cから続く\n", 1, true, kStateRevealing, 3},
        RedrawCase{"FramedLinkHalfway", "@window \"イベント\"\n#1 あ[33ほしぞ]星空だ\n", 1, false, kStateRevealing, 6},
        RedrawCase{"Frameless",
                   "@window \"History\"\n#1 【美咲】「夜」/c\n#2 "
                   "長い行は折り返されて次の行に続いていくのが見えるはずです。/p\n",
                   0, true, kStatePageWait, 0}),
    [](const ::testing::TestParamInfo<RedrawCase>& param_info) { return std::string(param_info.param.name); });

// ---- hiding and showing

// Ways to hide the window and to bring it back: the mouse, or the keys.
struct HideCase {
  const char* name;
  std::function<void(MessageStage&)> hide;
  std::function<void(MessageStage&)> show;
};

std::function<void(MessageStage&)> Press(int key) {
  return [key](MessageStage& stage) { stage.player->KeyDown(key, 0); };
}
std::function<void(MessageStage&)> ClickWith(int button) {
  return [button](MessageStage& stage) { stage.Click(button); };
}

class HideWindowTest : public MessageTest, public ::testing::WithParamInterface<HideCase> {};

TEST_P(HideWindowTest, HidesTheWindowAndShowsItAgainWithoutAdvancing) {
  MessageStage& test = *this;
  test.Start(std::string(kOpening) + "#1 隠れる窓\n");
  ASSERT_GT(test.FramesUntil(kStatePageWait), 0);
  test.Frame();
  auto shown = test.Crop(0, 0, 800, 600);
  GetParam().hide(test);
  test.Frame();
  EXPECT_TRUE(test.player->WindowHidden());
  EXPECT_TRUE(test.ShowsBackground(0, 0, 800, 600));
  EXPECT_EQ(test.shown_by_player.back(), 0);
  EXPECT_FALSE(test.visibility.back());
  test.Frames(5);
  EXPECT_EQ(test.player->State(), kStatePageWait);  // nothing goes on while hidden
  // Keys that do something else on a shown window do nothing while it is hidden.
  test.player->KeyDown(platform::vk::kDown, 0);
  test.Frame();
  EXPECT_TRUE(test.player->WindowHidden());
  GetParam().show(test);
  test.Frame();
  EXPECT_FALSE(test.player->WindowHidden());
  EXPECT_EQ(test.player->State(), kStatePageWait);  // the input only showed the window
  EXPECT_EQ(test.shown_by_player.back(), 1);
  EXPECT_TRUE(test.visibility.back());
  EXPECT_TRUE(SamePixels(*shown, *test.Crop(0, 0, 800, 600)));
  test.Click(0);
  test.Frame();
  EXPECT_EQ(test.player->State(), kStateEnded);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, HideWindowTest,
    ::testing::Values(HideCase{"RightClickThenLeftClick", ClickWith(1), ClickWith(0)},
                      HideCase{"HTwice", Press(kHideWindowKey), Press(kHideWindowKey)},
                      HideCase{"DeleteTwice", Press(platform::vk::kDelete), Press(platform::vk::kDelete)},
                      HideCase{"HThenEnter", Press(kHideWindowKey), Press(platform::vk::kEnter)},
                      HideCase{"DeleteThenSpace", Press(platform::vk::kDelete), Press(platform::vk::kSpace)}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(MessageTest, NothingToHideBeforeAnyText) {
  Start(std::string(kOpening) + "@wait 0\n#1 後から\n");
  Frame();
  ASSERT_EQ(player->State(), kStateWaitPlayer);
  Click(1);
  Frame();
  EXPECT_FALSE(player->WindowHidden());
  EXPECT_TRUE(shown_by_player.empty() || shown_by_player.back() == 0);
}

// ---- auto mode, skipping, corner wait

TEST_F(MessageTest, AutoModeTurnsThePageAndStopsTheCursor) {
  Start(std::string(kOpening) + "#1 自動/c続き\n#2 次\n");
  player->SetAutoMode(true);
  player->SetAutoWait(3);
  ASSERT_GT(FramesUntil(kStateClickWait), 0);
  Frame();
  EXPECT_TRUE(player->Windows().ClickCursorRunning());
  // The click wait ends by itself: a countdown of 15 moving two steps a frame.
  const int frames = FramesUntil(kStateReading, 20);
  EXPECT_GE(frames, 6);
  EXPECT_LE(frames, 8);
  EXPECT_FALSE(player->Windows().ClickCursorRunning());
  ASSERT_GT(FramesUntil(kStatePageWait), 0);
  // The page wait: twice the auto wait, two steps a frame.
  const int turn = FramesUntil(kStateReading, 20);
  EXPECT_GE(turn, 2);
  EXPECT_LE(turn, 4);
  EXPECT_FALSE(player->Windows().PageCursorRunning());
  ASSERT_GT(FramesUntil(kStatePageWait), 0);
  EXPECT_EQ(Shown(), "次");
}

TEST_F(MessageTest, SkippingTurnsAPageInTheMiddleOfATextWithoutWaiting) {
  Start("@window \"History\"\n#1 前/p後\n@wait 0\n");
  player->KeyDown(platform::vk::kCtrl, 0);
  ASSERT_GT(FramesUntil(kStateEnded, 10), 0);
  EXPECT_EQ(wait_calls, 0);  // no cursor ever started
  EXPECT_EQ(Shown(), "後");
  MessageStage alone;
  alone.Start("@window \"History\"\n#1 後\n@wait 0\n");
  ASSERT_GT(alone.FramesUntil(kStateWaitPlayer), 0);
  EXPECT_TRUE(SamePixels(*Crop(0, 0, 800, 120), *alone.Crop(0, 0, 800, 120)));
}

TEST_F(MessageTest, CornerWaitShowsThePageCursorInTheCorner) {
  Start(std::string(kOpening) + "#1 文\n@cornerwait\n");
  ASSERT_GT(FramesUntil(kStatePageWait), 0);
  Click();
  ASSERT_GT(FramesUntil(kStateCornerWait), 0);
  Frame();
  EXPECT_EQ(player->Windows().PageCursorPosition(), (Point{752, 552}));
  EXPECT_EQ(CountColour(752, 552, 764, 564, 0, 255, 255), 144);
  Click();
  Frame();
  EXPECT_FALSE(player->Windows().PageCursorRunning());
  EXPECT_EQ(CountColour(752, 552, 764, 564, 0, 255, 255), 0);
}

TEST_F(MessageTest, WaitsGoOnWithoutTheCursorFile) {
  with_cursor_file = false;
  Start(std::string(kOpening) + "#1 カーソルなし/c\n#2 次\n");
  ASSERT_GT(FramesUntil(kStateClickWait), 0);
  Frame();
  Click();
  ASSERT_GT(FramesUntil(kStatePageWait), 0);
  EXPECT_EQ(Shown(), "カーソルなし");
  Click();
  ASSERT_GT(FramesUntil(kStatePageWait), 0);
  EXPECT_EQ(Shown(), "次");
  // The missing file is reported once for the game.
  EXPECT_EQ(messages.messages.size(), 1u);
}

// ---- text filter, selecting and closing, the page buffer

TEST_F(MessageTest, TextFilterRewritesTextAndSpeakerNames) {
  player->hooks.TextFilter = [](std::string& text) {
    const std::string placeholder = Cp932("％名％");
    for (size_t at; (at = text.find(placeholder)) != std::string::npos;)
      text.replace(at, placeholder.size(), Cp932("ひかり"));
  };
  Start(std::string(kOpening) + "#1 【％名％】おはよう、％名％。\n");
  ASSERT_GT(FramesUntil(kStatePageWait), 0);
  EXPECT_EQ(Shown(), "おはよう、ひかり。");
  EXPECT_EQ(Box()->NameText, Cp932("【ひかり】"));
}

TEST_F(MessageTest, UnknownWindowNameFallsBackToTheFirstTextBox) {
  Start("@window \"どこにもない窓\"\n#1 どこに\n");
  ASSERT_GT(FramesUntil(kStatePageWait), 0);
  EXPECT_EQ(Box(), box.LayoutAt(0));
  EXPECT_FALSE(player->Windows().Frameless());
}

TEST_F(MessageTest, ClosingAWindowErasesItsFrame) {
  Start(std::string(kOpening) + "#1 閉じる窓\n@window.close \"イベント\"\n@wait 0\n");
  ASSERT_GT(FramesUntil(kStatePageWait), 0);
  EXPECT_FALSE(ShowsBackground(0, 425, 800, 600));
  Click();
  ASSERT_GT(FramesUntil(kStateWaitPlayer), 0);
  EXPECT_EQ(player->Windows().Count(), 0);
  EXPECT_TRUE(ShowsBackground(0, 425, 800, 600));
}

TEST_F(MessageTest, TextBeyondThePageBufferIsShownButNotStored) {
  // Sixty lines of 40 bytes in one frameless page: more than the 2051 bytes of the page buffer.
  std::string source = "@window \"History\"\n#1 ";
  for (int i = 0; i < 60; ++i) source += "abcdefghijklmnopqrstuvwxyz0123456789ABC\n";
  Start(source);
  ASSERT_GT(FramesUntil(kStateEnded), 0);
  const MessageWindowRecord& rec = player->Windows().Record(0);
  EXPECT_EQ(rec.text_records, 60);
  EXPECT_LE(rec.page_end, kPageBufferSize);
  EXPECT_EQ(rec.page_end, 2051u / 42u * 42u);
  EXPECT_EQ(player->Windows().ShownText().size(), 60u * 39u);
}

}  // namespace
}  // namespace tessel::test
