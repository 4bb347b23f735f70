// SDL keys, modifiers, buttons and events turned into the engine's input, without a window.
#include "platform/sdl/sdl_input_map.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/sdl/sdl_event_translator.h"

namespace tessel::platform {
namespace {

// One keyboard case: the layout's keycode, the physical scancode, and the virtual key code
// expected from the pair, where 0 means the key gives the engine nothing.
struct KeyCase {
  SDL_Keycode key;
  SDL_Scancode scancode;
  int code;
};

// VirtualKeyFromSdl weighs both halves of a key: keypad scancodes win over the keycode (SDLK_UP on
// KP_8 still gives 104), a Latin letter keycode wins over its position (SDLK_q on the A position
// gives 'Q'), and a keycode outside the letters falls back to the scancode's place. Letters come
// out upper case, and the left and right copies of Ctrl, Shift and Alt share one code.
TEST(SdlInputMap, KeysGiveWindowsVirtualKeyCodes) {
  const KeyCase cases[] = {
      {SDLK_RETURN, SDL_SCANCODE_RETURN, 13},
      {SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, 13},
      {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, 27},
      {SDLK_SPACE, SDL_SCANCODE_SPACE, 32},
      {SDLK_LCTRL, SDL_SCANCODE_LCTRL, 17},
      {SDLK_RCTRL, SDL_SCANCODE_RCTRL, 17},
      {SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, 16},
      {SDLK_RSHIFT, SDL_SCANCODE_RSHIFT, 16},
      {SDLK_LALT, SDL_SCANCODE_LALT, 18},
      {SDLK_RALT, SDL_SCANCODE_RALT, 18},
      {SDLK_LEFT, SDL_SCANCODE_LEFT, 37},
      {SDLK_UP, SDL_SCANCODE_UP, 38},
      {SDLK_RIGHT, SDL_SCANCODE_RIGHT, 39},
      {SDLK_DOWN, SDL_SCANCODE_DOWN, 40},
      {SDLK_PAGEUP, SDL_SCANCODE_PAGEUP, 33},
      {SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, 34},
      {SDLK_END, SDL_SCANCODE_END, 35},
      {SDLK_HOME, SDL_SCANCODE_HOME, 36},
      {SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, 8},
      {SDLK_TAB, SDL_SCANCODE_TAB, 9},
      {SDLK_DELETE, SDL_SCANCODE_DELETE, 46},
      {SDLK_KP_0, SDL_SCANCODE_KP_0, 96},
      {SDLK_KP_2, SDL_SCANCODE_KP_2, 98},
      {SDLK_KP_8, SDL_SCANCODE_KP_8, 104},
      {SDLK_KP_9, SDL_SCANCODE_KP_9, 105},
      // Num Lock off: the pad still gives its digits.
      {SDLK_UP, SDL_SCANCODE_KP_8, 104},
      {SDLK_a, SDL_SCANCODE_A, 'A'},
      {SDLK_z, SDL_SCANCODE_Z, 'Z'},
      {SDLK_q, SDL_SCANCODE_A, 'Q'},  // French layout: the layout's letter counts
      {SDLK_0, SDL_SCANCODE_0, '0'},
      {SDLK_9, SDL_SCANCODE_9, '9'},
      {0x0444, SDL_SCANCODE_A, 'A'},  // Cyrillic letter: the key's position
      {0x00e9, SDL_SCANCODE_2, '2'},  // French layout's digit row
      {SDLK_F1, SDL_SCANCODE_F1, 112},
      {SDLK_F12, SDL_SCANCODE_F12, 123},
      {SDLK_CAPSLOCK, SDL_SCANCODE_CAPSLOCK, 0},
      {SDLK_MENU, SDL_SCANCODE_MENU, 0},
  };
  // The failure message names the key and its scancode, so a broken row shows itself without an
  // index.
  for (const KeyCase& c : cases) {
    EXPECT_EQ(VirtualKeyFromSdl(c.key, c.scancode), c.code) << SDL_GetKeyName(c.key) << " scancode " << c.scancode;
  }
}

// ShiftFromSdl folds keyboard modifiers and the mouse button mask into one set of shift bits. Lock
// keys and side buttons add nothing. ButtonFromSdl numbers left, right and middle 0, 1 and 2, and
// gives -1 for any other button.
TEST(SdlInputMap, ShiftBitsAndButtons) {
  struct ShiftCase {
    uint16_t mod;
    uint32_t buttons;
    uint8_t bits;
  };
  const ShiftCase cases[] = {
      {KMOD_NONE, 0, 0},
      {KMOD_LSHIFT, 0, shift::kShift},
      {KMOD_RSHIFT, 0, shift::kShift},
      {KMOD_LALT, 0, shift::kAlt},
      {KMOD_RCTRL, 0, shift::kCtrl},
      {KMOD_NUM | KMOD_CAPS, 0, 0},
      {KMOD_LCTRL | KMOD_LSHIFT, SDL_BUTTON_LMASK, shift::kCtrl | shift::kShift | shift::kLeft},
      {KMOD_NONE, SDL_BUTTON_RMASK | SDL_BUTTON_MMASK, shift::kRight | shift::kMiddle},
      {KMOD_NONE, SDL_BUTTON_X1MASK, 0},
  };
  for (const ShiftCase& c : cases) {
    EXPECT_EQ(ShiftFromSdl(c.mod, c.buttons), c.bits) << "mod " << c.mod << " buttons " << c.buttons;
  }
  // These indices are the InputEvent.button values the translator tests below expect.
  EXPECT_EQ(ButtonFromSdl(SDL_BUTTON_LEFT), 0);
  EXPECT_EQ(ButtonFromSdl(SDL_BUTTON_RIGHT), 1);
  EXPECT_EQ(ButtonFromSdl(SDL_BUTTON_MIDDLE), 2);
  EXPECT_EQ(ButtonFromSdl(SDL_BUTTON_X1), -1);
}

// A translator whose window shows the picture at factor 2.
class SdlEventTranslatorTest : public ::testing::Test {
 protected:
  // The translator is given only a window-to-picture mapping. With window and output both 1600 x
  // 1200, PlacePicture puts the picture at factor 2 from the origin, so window 801, 1199 maps to
  // picture 400, 599.
  SdlEventTranslatorTest()
      : translator_([](int32_t x, int32_t y) {
          return WindowToPicture(x, y, {1600, 1200}, {1600, 1200}, PlacePicture({1600, 1200}));
        }) {}

  // Each call collects into a fresh vector, so a result holds only what that one event produced.
  // The translator's own state, such as which buttons are held, carries over between calls.
  std::vector<InputEvent> Translate(const SDL_Event& event, uint16_t mod = KMOD_NONE) {
    std::vector<InputEvent> out;
    translator_.Translate(event, mod, out);
    return out;
  }

  // The event is zero-filled first, so any field not set here reads as 0.
  static SDL_Event Button(uint32_t type, uint8_t button, uint8_t clicks, int32_t x, int32_t y) {
    SDL_Event event{};
    event.button.type = type;
    event.button.button = button;
    event.button.clicks = clicks;
    event.button.x = x;
    event.button.y = y;
    return event;
  }

  // A nonzero repeat marks a key event the system repeated while the key was held.
  static SDL_Event Key(uint32_t type, SDL_Keycode key, SDL_Scancode scancode, uint16_t mod, uint8_t repeat = 0) {
    SDL_Event event{};
    event.key.type = type;
    event.key.keysym.sym = key;
    event.key.keysym.scancode = scancode;
    event.key.keysym.mod = mod;
    event.key.repeat = repeat;
    return event;
  }

  static SDL_Event Window(uint8_t what) {
    SDL_Event event{};
    event.window.type = SDL_WINDOWEVENT;
    event.window.event = what;
    return event;
  }

  SdlEventTranslator translator_;
};

// The press's shift bits hold its own button's bit as well as the Ctrl passed in as the modifier
// state.
TEST_F(SdlEventTranslatorTest, ClicksCarryPicturePositionsHeldButtonsAndDoubleClicks) {
  auto down = Translate(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, 801, 1199), KMOD_LCTRL);
  ASSERT_EQ(down.size(), 1u);
  EXPECT_EQ(down[0].kind, InputEventKind::kDown);
  EXPECT_EQ(down[0].button, 0);
  EXPECT_EQ(down[0].x, 400);
  EXPECT_EQ(down[0].y, 599);
  EXPECT_EQ(down[0].shift, shift::kLeft | shift::kCtrl);
  // A second button while the first is held reports both; releasing one keeps the other.
  auto right = Translate(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 1, 0, 0));
  // The left button is still held, so the right press reports both bits. Ctrl is gone because this
  // call passes no modifiers.
  ASSERT_EQ(right.size(), 1u);
  EXPECT_EQ(right[0].button, 1);
  EXPECT_EQ(right[0].shift, shift::kLeft | shift::kRight);
  auto up = Translate(Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 1, 2, 2));
  ASSERT_EQ(up.size(), 1u);
  EXPECT_EQ(up[0].kind, InputEventKind::kUp);
  EXPECT_EQ(up[0].shift, shift::kRight);
  // Releasing the right button too leaves nothing held, so the double-click checks that follow
  // start from an empty button set.
  Translate(Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 1, 2, 2));

  // The second click of a series: its press is marked, its release adds the double click.
  auto second_down = Translate(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 2, 20, 40));
  // A press with a click count of 2 carries kDouble.
  ASSERT_EQ(second_down.size(), 1u);
  EXPECT_EQ(second_down[0].shift, shift::kLeft | shift::kDouble);
  auto second_up = Translate(Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 2, 20, 40));
  // Only the release of the second click adds kDoubleClick, after the kUp, at the halved position
  // 10, 20.
  ASSERT_EQ(second_up.size(), 2u);
  EXPECT_EQ(second_up[0].kind, InputEventKind::kUp);
  EXPECT_EQ(second_up[1].kind, InputEventKind::kDoubleClick);
  EXPECT_EQ(second_up[1].button, 0);
  EXPECT_EQ(second_up[1].x, 10);
  EXPECT_EQ(second_up[1].y, 20);
  // A third click starts the next pair.
  auto third_up = Translate(Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 3, 20, 40));
  // A click count of 3 gives a plain release only: odd counts begin a new pair.
  EXPECT_EQ(third_up.size(), 1u);
  // Side buttons are not the engine's.
  EXPECT_TRUE(Translate(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_X1, 1, 0, 0)).empty());
}

// Here PlacePicture gives 560, 240, 800 x 600, and every window position outside that area maps to
// the picture's edge, marked outside.
TEST(SdlEventTranslator, ClicksOnTheLetterboxBarsDoNothingAndMovesThereHoldAtTheEdge) {
  // Full screen on 1920 x 1080: the picture at factor 1 at 560, 240, black bars around it.
  SdlEventTranslator translator([](int32_t x, int32_t y) {
    return WindowToPicture(x, y, {1920, 1080}, {1920, 1080}, PlacePicture({1920, 1080}));
  });
  auto translate = [&](uint32_t type, int32_t x, int32_t y) {
    SDL_Event event{};
    event.button.type = type;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.clicks = 1;
    event.button.x = x;
    event.button.y = y;
    std::vector<InputEvent> out;
    translator.Translate(event, KMOD_NONE, out);
    return out;
  };
  // A press that lands outside the picture is dropped.
  EXPECT_TRUE(translate(SDL_MOUSEBUTTONDOWN, 100, 500).empty());    // left bar
  // The translator remembers that the press was dropped, so the matching release is dropped too,
  // even though 700, 500 lies over the picture.
  EXPECT_TRUE(translate(SDL_MOUSEBUTTONUP, 700, 500).empty());      // its release, even over the picture
  EXPECT_TRUE(translate(SDL_MOUSEBUTTONDOWN, 1000, 1000).empty());  // bottom bar
  EXPECT_TRUE(translate(SDL_MOUSEBUTTONUP, 1000, 1000).empty());
  // A press on the picture released over a bar is a whole click, held at the edge.
  auto down = translate(SDL_MOUSEBUTTONDOWN, 560, 240);
  ASSERT_EQ(down.size(), 1u);
  EXPECT_EQ(down[0].x, 0);
  EXPECT_EQ(down[0].shift, shift::kLeft);
  // Because the press was delivered, its release is kept as well, clamped to 0, 0 though it lands
  // on the bar.
  auto up = translate(SDL_MOUSEBUTTONUP, 10, 10);
  ASSERT_EQ(up.size(), 1u);
  EXPECT_EQ(up[0].kind, InputEventKind::kUp);
  EXPECT_EQ(up[0].x, 0);
  EXPECT_EQ(up[0].y, 0);
  SDL_Event move{};
  move.motion.type = SDL_MOUSEMOTION;
  move.motion.x = 1900;
  move.motion.y = 500;
  std::vector<InputEvent> moved;
  translator.Translate(move, KMOD_NONE, moved);
  // Moves are never dropped for being outside. 1900 clamps to the last column, 799, and 500 - 240
  // gives row 260.
  ASSERT_EQ(moved.size(), 1u);
  EXPECT_EQ(moved[0].x, 799);
  EXPECT_EQ(moved[0].y, 260);
}

TEST_F(SdlEventTranslatorTest, MovesAndWheelCarryPicturePositions) {
  SDL_Event move{};
  move.motion.type = SDL_MOUSEMOTION;
  move.motion.x = 1700;
  move.motion.y = -4;
  move.motion.state = SDL_BUTTON_RMASK;
  // At factor 2, 1700 / 2 = 850 clamps to 799 and -4 clamps to 0. kRight comes from the motion's
  // own button state and kShift from the modifier argument.
  auto moved = Translate(move, KMOD_LSHIFT);
  ASSERT_EQ(moved.size(), 1u);
  EXPECT_EQ(moved[0].kind, InputEventKind::kMove);
  EXPECT_EQ(moved[0].x, 799);
  EXPECT_EQ(moved[0].y, 0);
  EXPECT_EQ(moved[0].shift, shift::kShift | shift::kRight);

  struct WheelCase {
    int32_t y;
    uint32_t direction;
    std::optional<InputEventKind> kind;
  };
  // Only the sign of y counts: 3 gives one kWheelUp, a flipped wheel turns up into down, and 0
  // gives no event.
  const WheelCase cases[] = {
      {1, SDL_MOUSEWHEEL_NORMAL, InputEventKind::kWheelUp},
      {3, SDL_MOUSEWHEEL_NORMAL, InputEventKind::kWheelUp},
      {-1, SDL_MOUSEWHEEL_NORMAL, InputEventKind::kWheelDown},
      {1, SDL_MOUSEWHEEL_FLIPPED, InputEventKind::kWheelDown},
      {0, SDL_MOUSEWHEEL_NORMAL, std::nullopt},
  };
  for (const WheelCase& c : cases) {
    SDL_Event wheel{};
    wheel.wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = c.y;
    wheel.wheel.direction = c.direction;
    wheel.wheel.mouseX = 200;
    wheel.wheel.mouseY = 600;
    auto out = Translate(wheel);
    if (!c.kind) {
      EXPECT_TRUE(out.empty()) << c.y;
      continue;
    }
    ASSERT_EQ(out.size(), 1u) << c.y;
    EXPECT_EQ(out[0].kind, *c.kind) << c.y;
    // The wheel event's mouseX and mouseY, 200 and 600, are mapped like a click, to 100, 300.
    EXPECT_EQ(out[0].x, 100);
    EXPECT_EQ(out[0].y, 300);
  }
}

TEST_F(SdlEventTranslatorTest, KeysRepeatAsKeyDownsAndCarryTheirModifiers) {
  // The modifier argument is left at KMOD_NONE here, so the Alt bit can only come from the key
  // event's own keysym.mod.
  auto alt_enter = Translate(Key(SDL_KEYDOWN, SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT));
  ASSERT_EQ(alt_enter.size(), 1u);
  EXPECT_EQ(alt_enter[0].kind, InputEventKind::kKeyDown);
  EXPECT_EQ(alt_enter[0].key, vk::kEnter);
  EXPECT_EQ(alt_enter[0].shift, shift::kAlt);
  // A system repeat (repeat = 1) is still delivered as an ordinary kKeyDown.
  auto repeat = Translate(Key(SDL_KEYDOWN, SDLK_LCTRL, SDL_SCANCODE_LCTRL, KMOD_LCTRL, 1));
  ASSERT_EQ(repeat.size(), 1u);
  EXPECT_EQ(repeat[0].kind, InputEventKind::kKeyDown);
  EXPECT_EQ(repeat[0].key, vk::kCtrl);
  EXPECT_EQ(repeat[0].shift, shift::kCtrl);
  auto up = Translate(Key(SDL_KEYUP, SDLK_LCTRL, SDL_SCANCODE_LCTRL, KMOD_NONE));
  ASSERT_EQ(up.size(), 1u);
  EXPECT_EQ(up[0].kind, InputEventKind::kKeyUp);
  EXPECT_EQ(up[0].shift, 0);
  // Caps Lock maps to virtual key 0, so its press yields no event.
  EXPECT_TRUE(Translate(Key(SDL_KEYDOWN, SDLK_CAPSLOCK, SDL_SCANCODE_CAPSLOCK, KMOD_NONE)).empty());
}

// Typed text is passed on as the same UTF-8 it arrived in.
TEST_F(SdlEventTranslatorTest, TextAndWindowEvents) {
  SDL_Event text{};
  text.text.type = SDL_TEXTINPUT;
  std::strcpy(text.text.text, "花子");
  auto typed = Translate(text);
  ASSERT_EQ(typed.size(), 1u);
  EXPECT_EQ(typed[0].kind, InputEventKind::kText);
  EXPECT_EQ(typed[0].text, "花子");

  // A composition carries its cursor; an empty one (the input method took it back) is told too.
  SDL_Event editing{};
  editing.edit.type = SDL_TEXTEDITING;
  std::strcpy(editing.edit.text, "はなこ");
  editing.edit.start = 2;
  // A composition's cursor position, edit.start, travels in the event's key field.
  auto composed = Translate(editing);
  ASSERT_EQ(composed.size(), 1u);
  EXPECT_EQ(composed[0].kind, InputEventKind::kTextEditing);
  EXPECT_EQ(composed[0].text, "はなこ");
  EXPECT_EQ(composed[0].key, 2);
  // Clearing the text models the input method withdrawing the composition, and that empty state is
  // still reported.
  editing.edit.text[0] = 0;
  editing.edit.start = 0;
  auto ended = Translate(editing);
  ASSERT_EQ(ended.size(), 1u);
  EXPECT_EQ(ended[0].kind, InputEventKind::kTextEditing);
  EXPECT_EQ(ended[0].text, "");

  struct WindowCase {
    uint8_t event;
    std::optional<InputEventKind> kind;
  };
  // Closing asks the game first (kCloseQuery), exposing and restoring ask for a repaint, focus
  // changes activate or deactivate, and any other window event gives nothing.
  const WindowCase cases[] = {
      {SDL_WINDOWEVENT_CLOSE, InputEventKind::kCloseQuery},
      {SDL_WINDOWEVENT_EXPOSED, InputEventKind::kRepaint},
      {SDL_WINDOWEVENT_RESTORED, InputEventKind::kRepaint},
      {SDL_WINDOWEVENT_FOCUS_GAINED, InputEventKind::kActivate},
      {SDL_WINDOWEVENT_FOCUS_LOST, InputEventKind::kDeactivate},
      {SDL_WINDOWEVENT_MOVED, std::nullopt},
      {SDL_WINDOWEVENT_ENTER, std::nullopt},
  };
  for (const WindowCase& c : cases) {
    auto out = Translate(Window(c.event));
    if (!c.kind) {
      EXPECT_TRUE(out.empty()) << int{c.event};
      continue;
    }
    ASSERT_EQ(out.size(), 1u) << int{c.event};
    EXPECT_EQ(out[0].kind, *c.kind) << int{c.event};
  }
}

}  // namespace
}  // namespace tessel::platform
