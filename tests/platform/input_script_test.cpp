// Scripted input: parsing of every event form, key names, ordering by frame and line-numbered errors.
#include "platform/input_script.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace tessel::platform {
namespace {

// The script mixes a comment line, a blank line and events out of frame order: the down and up at
// frame 3 follow the frame-5 move in the text, so the sort must move them ahead while keeping
// their order relative to each other.
TEST(InputScript, ParsesEveryEventForm) {
  std::string error;
  auto script = ParseInputScript(
      "# a comment\n"
      "\n"
      "5 move 10 20\n"
      "3 down right 1 2   # trailing comment\n"
      "3 up middle 3 4\n"
      "7 click left 400 300\n"
      "8 key Enter\n"
      "9 keydown Ctrl\n"
      "12 keyup ctrl\n"
      "13 wheel up\n"
      "13 wheel down\n"
      "14 text 花子 # kept\n"
      "15 shot out/a.png\n"
      "15 state s.json\n"
      "16 quit\n",
      &error);
  ASSERT_TRUE(script) << error;
  const auto& e = script->events;
  // Thirteen event lines give fifteen events, because click and key each become a down and an up
  // on consecutive frames.
  ASSERT_EQ(e.size(), 15u);
  // Sorted by frame, script order kept inside a frame.
  EXPECT_EQ(e[0].kind, InputEventKind::kDown);
  // Right is button 1 and middle is button 2, judging by these two events.
  EXPECT_EQ(e[0].button, 1);
  EXPECT_EQ(e[0].line, 4);
  EXPECT_EQ(e[1].kind, InputEventKind::kUp);
  EXPECT_EQ(e[1].button, 2);
  EXPECT_EQ(e[2].kind, InputEventKind::kMove);
  EXPECT_EQ(e[2].x, 10);
  EXPECT_EQ(e[2].y, 20);
  // click: down at 7, up at 8; key: down at 8, up at 9.
  EXPECT_EQ(e[3].kind, InputEventKind::kDown);
  EXPECT_EQ(e[3].frame, 7u);
  // The click's up lands one frame after its down and keeps the click's position.
  EXPECT_EQ(e[4].kind, InputEventKind::kUp);
  EXPECT_EQ(e[4].frame, 8u);
  EXPECT_EQ(e[4].x, 400);
  EXPECT_EQ(e[5].kind, InputEventKind::kKeyDown);
  EXPECT_EQ(e[5].key, vk::kEnter);
  // Key Enter at frame 8 likewise gives a key up at frame 9.
  EXPECT_EQ(e[6].kind, InputEventKind::kKeyUp);
  EXPECT_EQ(e[6].frame, 9u);
  EXPECT_EQ(e[7].kind, InputEventKind::kKeyDown);
  EXPECT_EQ(e[7].key, vk::kCtrl);
  // The up comes from "keyup ctrl", so key names match without regard to case.
  EXPECT_EQ(e[8].kind, InputEventKind::kKeyUp);
  EXPECT_EQ(e[9].kind, InputEventKind::kWheelUp);
  EXPECT_EQ(e[10].kind, InputEventKind::kWheelDown);
  EXPECT_EQ(e[11].kind, InputEventKind::kText);
  // Text keeps the rest of its line as written, so a "#" there does not start a comment, unlike
  // the trailing comment on the down line.
  EXPECT_EQ(e[11].text, "花子 # kept");
  EXPECT_EQ(e[12].kind, InputEventKind::kShot);
  EXPECT_EQ(e[12].text, "out/a.png");
  EXPECT_EQ(e[13].kind, InputEventKind::kState);
  // quit comes out as kCloseNow.
  EXPECT_EQ(e[14].kind, InputEventKind::kCloseNow);
  // LastFrame is the highest frame of any event, here the quit's.
  EXPECT_EQ(script->LastFrame(), 16u);
}

// A key name, the virtual key it should give and the shift bits expected with it.
struct KeyCase {
  const char* name;
  int key;
  uint8_t shift;
};

class KeyNames : public testing::TestWithParam<KeyCase> {};

TEST_P(KeyNames, MapToVirtualKeys) {
  auto code = KeyFromName(GetParam().name);
  ASSERT_TRUE(code);
  EXPECT_EQ(code->key, GetParam().key);
  EXPECT_EQ(code->shift, GetParam().shift);
}

// Letters of either case give the upper-case code, Numpad0 to Numpad9 run from 96 to 105, and an
// "Alt+" or "Shift+" prefix sets its shift bit while keeping the base key.
INSTANTIATE_TEST_SUITE_P(All, KeyNames,
                         testing::Values(KeyCase{"Enter", 13, 0}, KeyCase{"Escape", 27, 0}, KeyCase{"Space", 32, 0},
                                         KeyCase{"Ctrl", 17, 0}, KeyCase{"Left", 37, 0}, KeyCase{"Up", 38, 0},
                                         KeyCase{"Right", 39, 0}, KeyCase{"Down", 40, 0}, KeyCase{"Numpad0", 96, 0},
                                         KeyCase{"Numpad9", 105, 0}, KeyCase{"a", 'A', 0}, KeyCase{"Z", 'Z', 0},
                                         KeyCase{"Alt+Enter", 13, shift::kAlt}, KeyCase{"Tab", 9, 0},
                                         KeyCase{"Shift+Tab", 9, shift::kShift}, KeyCase{"Backspace", 8, 0},
                                         KeyCase{"Delete", 46, 0}, KeyCase{"Home", 36, 0}, KeyCase{"End", 35, 0}));

TEST(InputScript, EditingCarriesTheCompositionWithItsCursorAtTheEnd) {
  std::string error;
  auto script = ParseInputScript("2 editing はな # 花\n3 editing\n", &error);
  ASSERT_TRUE(script) << error;
  ASSERT_EQ(script->events.size(), 2u);
  EXPECT_EQ(script->events[0].kind, InputEventKind::kTextEditing);
  EXPECT_EQ(script->events[0].text, "はな # 花");
  // "はな # 花" has six characters, spaces and "#" included, but twelve bytes in UTF-8, so the cursor
  // counts characters.
  EXPECT_EQ(script->events[0].key, 6);  // characters, not bytes
  EXPECT_EQ(script->events[1].kind, InputEventKind::kTextEditing);
  // A bare "editing" gives an empty composition with its cursor at 0.
  EXPECT_EQ(script->events[1].text, "");
  EXPECT_EQ(script->events[1].key, 0);
}

struct BadCase {
  const char* text;
  const char* message;
};

class BadScripts : public testing::TestWithParam<BadCase> {};

// The whole message must match, "line N: " prefix included.
TEST_P(BadScripts, ErrorsNameTheLine) {
  std::string error;
  EXPECT_FALSE(ParseInputScript(GetParam().text, &error));
  EXPECT_EQ(error, GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    All, BadScripts,
    testing::Values(BadCase{"1 move 1 2\nx move 1 2\n", "line 2: expected a frame number, found \"x\""},
                    BadCase{"\n\n4 jump\n", "line 3: unknown event \"jump\""},
                    BadCase{"1 click up 3 4", "line 1: unknown button \"up\" (left, right or middle)"},
                    BadCase{"1 key Tabulator", "line 1: unknown key \"Tabulator\""},
                    BadCase{"1 move 3", "line 1: move needs X Y"}, BadCase{"1 move 3 y", "line 1: move needs X Y"},
                    BadCase{"1 wheel sideways", "line 1: wheel needs up or down"},
                    BadCase{"1 shot", "line 1: shot needs one file name"},
                    BadCase{"-1 quit", "line 1: expected a frame number, found \"-1\""},
                    BadCase{"7", "line 1: missing event after the frame number"},
                    BadCase{"4294967295 click left 1 1", "line 1: frame number too large for click"},
                    BadCase{"1 button Guide", "line 1: unknown controller button \"Guide\""},
                    BadCase{"1 waitfor 0 mode=2", "line 1: waitfor needs LIMIT COND..."},
                    BadCase{"1 waitfor 10", "line 1: waitfor needs LIMIT COND..."},
                    BadCase{"1 pages 10 feet mode=2", "line 1: unknown hand \"feet\" (keys, pad or mouse)"},
                    BadCase{"1 skim 10 keys", "line 1: skim needs LIMIT HAND COND..."},
                    BadCase{"1 waitfor 10 mode",
                            "line 1: a condition is MEMBER=VALUE or MEMBER!=VALUE, found \"mode\""}));

// An event as the fields the controller and wait verbs fill in.
struct Parsed {
  InputEventKind kind;
  uint32_t frame;
  int button;  // the controller button, or the hand of a wait
  int key;     // a wait's frame limit
  int x;       // 1 for skim
  std::string text;
  // The defaulted comparison lets whole vectors of these be compared in one assertion.
  bool operator==(const Parsed&) const = default;
};

// "button a" expands like click, down on its frame and up on the next; "a" matches the A button
// without regard to case.
TEST(InputScript, ParsesControllerButtonsAndWaits) {
  std::string error;
  auto script = ParseInputScript(
      "1 button a\n"
      "3 buttondown RightShoulder\n"
      "4 buttonup RightShoulder\n"
      "5 waitfor 300 mode=4 state=11|12 file!=\"end01\"\n"
      "6 pages 900 pad mode=2\n"
      "7 skim 900 mouse mode=5\n",
      &error);
  ASSERT_TRUE(script) << error;
  std::vector<Parsed> parsed;
  for (const InputEvent& e : script->events) parsed.push_back({e.kind, e.frame, e.button, e.key, e.x, e.text});
  using K = InputEventKind;
  // A wait keeps its limit in key and its condition text word for word in text; pages and skim
  // both become kPages, with the hand in button and skim marked by x 1.
  const std::vector<Parsed> expected = {
      {K::kPadDown, 1, pad::kA, 0, 0, ""},
      {K::kPadUp, 2, pad::kA, 0, 0, ""},
      {K::kPadDown, 3, pad::kRightShoulder, 0, 0, ""},
      {K::kPadUp, 4, pad::kRightShoulder, 0, 0, ""},
      {K::kWaitFor, 5, 0, 300, 0, "mode=4 state=11|12 file!=\"end01\""},
      {K::kPages, 6, kHandPad, 900, 0, "mode=2"},
      {K::kPages, 7, kHandMouse, 900, 1, "mode=5"},
  };
  EXPECT_EQ(parsed, expected);
  // The wait is handled after its frame, which the cursor test below relies on.
  EXPECT_TRUE(script->events[4].AfterFrame());
}

std::vector<InputEventKind> Kinds(const std::vector<const InputEvent*>& events) {
  std::vector<InputEventKind> kinds;
  for (const InputEvent* event : events) kinds.push_back(event->kind);
  return kinds;
}

// All four events share frame 2, but After(2) stops right after the wait, so the shot and the quit
// come out on the next call for the same frame.
TEST(InputScript, TheCursorHoldsTheEventsAfterAWaitForTheNextCall) {
  auto script = ParseInputScript("2 state a.json\n2 waitfor 5 mode=2\n2 shot b.png\n2 quit\n", nullptr);
  ASSERT_TRUE(script);
  InputScriptCursor cursor(*script);
  using K = InputEventKind;
  EXPECT_EQ(Kinds(cursor.After(2)), (std::vector<K>{K::kState, K::kWaitFor}));
  EXPECT_EQ(Kinds(cursor.After(2)), (std::vector<K>{K::kShot, K::kCloseNow}));
}

// Controller buttons reach the program as the keys of the window's controller mapping: Ctrl held
// by the right shoulder marks the keys pressed meanwhile, and a held arrow repeats on the clock.
TEST(InputScript, ControllerButtonsArriveAsTheirKeys) {
  auto script = ParseInputScript(
      "0 buttondown RightShoulder\n0 button A\n1 buttonup RightShoulder\n"
      "2 buttondown DpadDown\n",
      nullptr);
  ASSERT_TRUE(script);
  FakeClock clock;
  // The input reads the fake clock, so the repeat delay below passes without real waiting.
  ScriptedInput input(*script, clock);
  // Each key event as kind, key and shift bits.
  std::vector<std::tuple<InputEventKind, int, int>> got;
  InputEvent event;
  // Drains every event pending after the frame just begun.
  auto take = [&] {
    while (input.PollEvent(event)) got.emplace_back(event.kind, event.key, event.shift);
  };
  for (uint32_t frame = 0; frame <= 2; ++frame) {
    input.BeginFrame(frame);
    take();
  }
  // The wait for the next event ends with the repeat, which then arrives.
  input.WaitEvent(10000);
  // WaitEvent returns once the held arrow's repeat is due, well before its 10000 ms limit, leaving
  // the fake clock at exactly the repeat delay.
  EXPECT_EQ(clock.NowMs(), kControllerRepeatDelayMs);
  take();
  using K = InputEventKind;
  // Button A arrives as Enter; the Ctrl bit is set on every key event while the shoulder is held,
  // including Ctrl's own down, and cleared on Ctrl's up. The second Down is the repeat.
  const std::vector<std::tuple<InputEventKind, int, int>> expected = {
      {K::kKeyDown, vk::kCtrl, shift::kCtrl},
      {K::kKeyDown, vk::kEnter, shift::kCtrl},
      {K::kKeyUp, vk::kEnter, shift::kCtrl},
      {K::kKeyUp, vk::kCtrl, 0},
      {K::kKeyDown, vk::kDown, 0},
      {K::kKeyDown, vk::kDown, 0},
  };
  EXPECT_EQ(got, expected);
}

TEST(InputScript, CursorHandsOutInputBeforeAndCapturesAfterEachFrame) {
  auto script = ParseInputScript("0 click left 1 1\n1 shot a.png\n3 key Space\n3 quit\n", nullptr);
  ASSERT_TRUE(script);
  InputScriptCursor cursor(*script);
  EXPECT_EQ(cursor.Before(0).size(), 1u);
  EXPECT_TRUE(cursor.After(0).empty());
  auto before1 = cursor.Before(1);
  ASSERT_EQ(before1.size(), 1u);
  // The click's up is handed out before frame 1.
  EXPECT_EQ(before1[0]->kind, InputEventKind::kUp);
  auto after1 = cursor.After(1);
  ASSERT_EQ(after1.size(), 1u);
  // A shot is captured after its frame, never handed out before it.
  EXPECT_EQ(after1[0]->kind, InputEventKind::kShot);
  EXPECT_TRUE(cursor.Before(2).empty());
  EXPECT_EQ(cursor.Before(3).size(), 1u);
  EXPECT_EQ(cursor.After(3).size(), 1u);
  // The quit came out after frame 3, but the Space key's up at frame 4 is still pending.
  EXPECT_FALSE(cursor.Done());
  EXPECT_EQ(cursor.Before(4).size(), 1u);
  EXPECT_TRUE(cursor.After(4).empty());
  EXPECT_TRUE(cursor.Done());
}

}  // namespace
}  // namespace tessel::platform
