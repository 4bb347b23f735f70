// Parser of the scripted-input format (see input_script.h) and the frame cursor over it.
#include "platform/input_script.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>

namespace tessel::platform {
namespace {

// Strips spaces, tabs and carriage returns, so files with CRLF line ends parse. Newlines are
// already split off by the caller.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// Splits off the next word; `rest` keeps what follows it (leading blanks removed).
std::string_view NextWord(std::string_view& rest) {
  // When no blank follows, the whole remainder is the word and `rest` becomes empty. An empty
  // `rest` gives an empty word.
  rest = Trim(rest);
  size_t end = rest.find_first_of(" \t");
  std::string_view word = rest.substr(0, end);
  rest = end == std::string_view::npos ? std::string_view() : Trim(rest.substr(end));
  return word;
}

// Folds only ASCII A-Z. Every other byte must match exactly.
bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

template <typename T>
bool ParseNumber(std::string_view word, T& out) {
  if (word.empty()) return false;
  // The whole word must be consumed: "12x" fails. A leading '+', a minus sign for an unsigned
  // target, and a value out of T's range also fail.
  auto [ptr, ec] = std::from_chars(word.data(), word.data() + word.size(), out);
  return ec == std::errc() && ptr == word.data() + word.size();
}

// The numbers match the button:: constants of input.h.
std::optional<int> ButtonFromName(std::string_view name) {
  if (EqualsNoCase(name, "left")) return 0;
  if (EqualsNoCase(name, "right")) return 1;
  if (EqualsNoCase(name, "middle")) return 2;
  return std::nullopt;
}

// Verbs that name a file to write or read after the frame.
std::optional<InputEventKind> FileVerb(std::string_view verb) {
  if (EqualsNoCase(verb, "shot")) return InputEventKind::kShot;
  if (EqualsNoCase(verb, "state")) return InputEventKind::kState;
  if (EqualsNoCase(verb, "save")) return InputEventKind::kSave;
  if (EqualsNoCase(verb, "load")) return InputEventKind::kLoad;
  if (EqualsNoCase(verb, "movie")) return InputEventKind::kMovie;
  return std::nullopt;
}

// Verbs without arguments: window events.
std::optional<InputEventKind> BareVerb(std::string_view verb) {
  if (EqualsNoCase(verb, "quit")) return InputEventKind::kCloseNow;
  if (EqualsNoCase(verb, "close")) return InputEventKind::kCloseQuery;
  if (EqualsNoCase(verb, "repaint")) return InputEventKind::kRepaint;
  if (EqualsNoCase(verb, "activate")) return InputEventKind::kActivate;
  if (EqualsNoCase(verb, "deactivate")) return InputEventKind::kDeactivate;
  return std::nullopt;
}

std::optional<uint8_t> PadButtonFromName(std::string_view name) {
  // Tries every pad button number up to pad::kDpadRight, skipping numbers with no name. The first
  // case-insensitive match wins.
  for (uint8_t button = 0; button <= pad::kDpadRight; ++button) {
    const std::string_view known = ControllerButtonName(button);
    if (!known.empty() && EqualsNoCase(known, name)) return button;
  }
  return std::nullopt;
}

// The hands of a `pages` wait.
std::optional<int> HandFromName(std::string_view name) {
  if (EqualsNoCase(name, "keys")) return kHandKeys;
  if (EqualsNoCase(name, "pad")) return kHandPad;
  if (EqualsNoCase(name, "mouse")) return kHandMouse;
  return std::nullopt;
}

// Characters of a UTF-8 text: the bytes that are not continuation bytes.
int Utf8CharacterCount(std::string_view text) {
  // Counts only bytes that are not of the form 10xxxxxx: "é", two bytes, counts as 1.
  return static_cast<int>(std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

}  // namespace

std::optional<KeyCode> KeyFromName(std::string_view name) {
  struct Named {
    std::string_view name;
    int key;
    uint8_t shift;
  };
  // The table is searched first, case-insensitively. Two entries carry shift bits with their key,
  // "Alt+Enter" and "Shift+Tab".
  static constexpr Named kNames[] = {
      {"Enter", vk::kEnter, 0},
      {"Escape", vk::kEscape, 0},
      {"Space", vk::kSpace, 0},
      {"Ctrl", vk::kCtrl, 0},
      {"Up", vk::kUp, 0},
      {"Down", vk::kDown, 0},
      {"Left", vk::kLeft, 0},
      {"Right", vk::kRight, 0},
      {"Alt+Enter", vk::kEnter, shift::kAlt},
      {"Tab", vk::kTab, 0},
      {"Shift+Tab", vk::kTab, shift::kShift},
      {"Backspace", vk::kBackspace, 0},
      {"Delete", vk::kDelete, 0},
      {"Home", vk::kHome, 0},
      {"End", vk::kEnd, 0},
      {"PageUp", vk::kPageUp, 0},
      {"PageDown", vk::kPageDown, 0},
  };
  for (const Named& n : kNames) {
    if (EqualsNoCase(name, n.name)) return KeyCode{n.key, n.shift};
  }
  // "Numpad7" maps to 96 + 7 = 103.
  if (name.size() == 7 && EqualsNoCase(name.substr(0, 6), "Numpad") && name[6] >= '0' && name[6] <= '9') {
    return KeyCode{vk::kNumpad0 + (name[6] - '0'), 0};
  }
  // F1 .. F12.
  if ((name.size() == 2 || name.size() == 3) && (name[0] == 'F' || name[0] == 'f')) {
    int number = 0;
    // Any non-digit sets the number to 99, which fails the range test below. "F10" gives 112 + 9 =
    // 121, while "F0", "F13" and "Fx" are refused.
    for (char c : name.substr(1)) number = c >= '0' && c <= '9' ? number * 10 + (c - '0') : 99;
    if (number >= 1 && number <= 12) return KeyCode{vk::kF1 + number - 1, 0};
  }
  // A single letter of either case maps to its uppercase ASCII code, so 'q' gives 81. Single
  // digits and other characters are refused.
  if (name.size() == 1) {
    char c = name[0];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c >= 'A' && c <= 'Z') return KeyCode{c, 0};
  }
  return std::nullopt;
}

// Each line is FRAME VERB ARGS. The first bad line stops the parse and returns none, with "line N:
// ..." stored in `error` when one is given.
std::optional<InputScript> ParseInputScript(std::string_view text, std::string* error) {
  InputScript script;
  int line_number = 0;
  auto fail = [&](const std::string& what) -> std::optional<InputScript> {
    if (error) *error = "line " + std::to_string(line_number) + ": " + what;
    return std::nullopt;
  };
  while (!text.empty()) {
    ++line_number;
    size_t eol = text.find('\n');
    std::string_view line = text.substr(0, eol);
    // A final line without a newline is still parsed.
    text = eol == std::string_view::npos ? std::string_view() : text.substr(eol + 1);
    // Comments end the line, except inside the free text of a "text" event.
    std::string_view rest = Trim(line);
    // Blank and comment lines are skipped but still counted, so error line numbers match the file.
    if (rest.empty() || rest.front() == '#') continue;

    InputEvent ev;
    ev.line = line_number;
    std::string_view frame_word = NextWord(rest);
    // The frame must be a decimal that fits uint32_t.
    if (!ParseNumber(frame_word, ev.frame))
      return fail("expected a frame number, found \"" + std::string(frame_word) + "\"");
    std::string_view verb = NextWord(rest);
    // "text" and "editing" take the rest of the line as it stands, so a '#' there is part of the
    // text.
    if (EqualsNoCase(verb, "text")) {
      ev.kind = InputEventKind::kText;
      ev.text = std::string(rest);
      script.events.push_back(std::move(ev));
      continue;
    }
    if (EqualsNoCase(verb, "editing")) {
      ev.kind = InputEventKind::kTextEditing;
      ev.text = std::string(rest);
      // The composition's cursor is placed after its last character.
      ev.key = Utf8CharacterCount(ev.text);
      script.events.push_back(std::move(ev));
      continue;
    }
    // For every other verb, a '#' anywhere cuts the rest of the line.
    if (size_t hash = rest.find('#'); hash != std::string_view::npos) rest = Trim(rest.substr(0, hash));

    std::vector<std::string_view> args;
    while (!rest.empty()) args.push_back(NextWord(rest));
    // Argument counts must match exactly. Extra words are an error, not ignored.
    auto need = [&](size_t n) { return args.size() == n; };
    auto coords = [&](size_t at, InputEvent& e) {
      // Coordinates parse as ints with no check against the picture's size.
      return ParseNumber(args[at], e.x) && ParseNumber(args[at + 1], e.y);
    };

    if (EqualsNoCase(verb, "move")) {
      ev.kind = InputEventKind::kMove;
      if (!need(2) || !coords(0, ev)) return fail("move needs X Y");
      script.events.push_back(ev);
    } else if (EqualsNoCase(verb, "down") || EqualsNoCase(verb, "up") || EqualsNoCase(verb, "click")) {
      if (!need(3)) return fail(std::string(verb) + " needs BUTTON X Y");
      auto button = ButtonFromName(args[0]);
      if (!button) return fail("unknown button \"" + std::string(args[0]) + "\" (left, right or middle)");
      ev.button = *button;
      if (!coords(1, ev)) return fail("bad coordinates");
      if (EqualsNoCase(verb, "up")) {
        ev.kind = InputEventKind::kUp;
        script.events.push_back(ev);
      } else {
        ev.kind = InputEventKind::kDown;
        script.events.push_back(ev);
        if (EqualsNoCase(verb, "click")) {
          // The guard keeps ++frame from wrapping to 0. The same guard is used for key and button.
          if (ev.frame == UINT32_MAX) return fail("frame number too large for click");
          ev.kind = InputEventKind::kUp;
          ++ev.frame;
          script.events.push_back(ev);
        }
      }
    } else if (EqualsNoCase(verb, "key") || EqualsNoCase(verb, "keydown") || EqualsNoCase(verb, "keyup")) {
      if (!need(1)) return fail(std::string(verb) + " needs one key name");
      auto code = KeyFromName(args[0]);
      if (!code) return fail("unknown key \"" + std::string(args[0]) + "\"");
      ev.key = code->key;
      ev.shift = code->shift;
      if (EqualsNoCase(verb, "keyup")) {
        ev.kind = InputEventKind::kKeyUp;
        script.events.push_back(ev);
      } else {
        ev.kind = InputEventKind::kKeyDown;
        script.events.push_back(ev);
        // "key" is keydown plus keyup one frame later, and both carry the same shift bits.
        if (EqualsNoCase(verb, "key")) {
          if (ev.frame == UINT32_MAX) return fail("frame number too large for key");
          ev.kind = InputEventKind::kKeyUp;
          ++ev.frame;
          script.events.push_back(ev);
        }
      }
    } else if (EqualsNoCase(verb, "button") || EqualsNoCase(verb, "buttondown") || EqualsNoCase(verb, "buttonup")) {
      if (!need(1)) return fail(std::string(verb) + " needs one controller button");
      auto button = PadButtonFromName(args[0]);
      if (!button) return fail("unknown controller button \"" + std::string(args[0]) + "\"");
      ev.button = *button;
      ev.kind = EqualsNoCase(verb, "buttonup") ? InputEventKind::kPadUp : InputEventKind::kPadDown;
      script.events.push_back(ev);
      // "button" likewise presses at its frame and releases one frame later. The controller turns
      // both into key events when they are pushed.
      if (EqualsNoCase(verb, "button")) {
        if (ev.frame == UINT32_MAX) return fail("frame number too large for button");
        ev.kind = InputEventKind::kPadUp;
        ++ev.frame;
        script.events.push_back(ev);
      }
    } else if (EqualsNoCase(verb, "waitfor") || EqualsNoCase(verb, "pages") || EqualsNoCase(verb, "skim")) {
      // "pages" and "skim" both become kPages, with x set to 1 only for skim. The frame limit goes
      // in key.
      const bool pages = !EqualsNoCase(verb, "waitfor");
      ev.x = EqualsNoCase(verb, "skim") ? 1 : 0;
      const size_t first_condition = pages ? 2 : 1;
      // The limit must be a positive int, and at least one condition must follow it, after the
      // hand for pages and skim.
      if (args.size() <= first_condition || !ParseNumber(args[0], ev.key) || ev.key <= 0) {
        return fail(std::string(verb) + (pages ? " needs LIMIT HAND COND..." : " needs LIMIT COND..."));
      }
      if (pages) {
        auto hand = HandFromName(args[1]);
        if (!hand) return fail("unknown hand \"" + std::string(args[1]) + "\" (keys, pad or mouse)");
        ev.button = *hand;
      }
      ev.kind = pages ? InputEventKind::kPages : InputEventKind::kWaitFor;
      for (size_t i = first_condition; i < args.size(); ++i) {
        // Each condition needs an '=' that is not its first character, so "a=1" and "a!=1" pass
        // and "=1" fails.
        if (args[i].find('=') == std::string_view::npos || args[i].front() == '=') {
          return fail("a condition is MEMBER=VALUE or MEMBER!=VALUE, found \"" + std::string(args[i]) + "\"");
        }
        // The conditions are joined into `text` with single spaces.
        ev.text += (ev.text.empty() ? "" : " ") + std::string(args[i]);
      }
      script.events.push_back(ev);
    } else if (EqualsNoCase(verb, "wheel")) {
      if (!need(1)) return fail("wheel needs up or down");
      if (EqualsNoCase(args[0], "up")) {
        ev.kind = InputEventKind::kWheelUp;
      } else if (EqualsNoCase(args[0], "down")) {
        ev.kind = InputEventKind::kWheelDown;
      } else {
        return fail("wheel needs up or down");
      }
      script.events.push_back(ev);
    } else if (EqualsNoCase(verb, "dblclick")) {
      if (!need(3)) return fail("dblclick needs BUTTON X Y");
      auto button = ButtonFromName(args[0]);
      if (!button) return fail("unknown button \"" + std::string(args[0]) + "\" (left, right or middle)");
      ev.button = *button;
      if (!coords(1, ev)) return fail("bad coordinates");
      ev.kind = InputEventKind::kDoubleClick;
      script.events.push_back(ev);
    } else if (auto file_verb = FileVerb(verb)) {
      if (!need(1)) return fail(std::string(verb) + " needs one file name");
      ev.kind = *file_verb;
      ev.text = std::string(args[0]);
      script.events.push_back(ev);
    } else if (auto bare_verb = BareVerb(verb)) {
      if (!need(0)) return fail(std::string(verb) + " takes no arguments");
      ev.kind = *bare_verb;
      script.events.push_back(ev);
    } else if (verb.empty()) {
      return fail("missing event after the frame number");
    } else {
      return fail("unknown event \"" + std::string(verb) + "\"");
    }
  }
  // A stable sort keeps file order within a frame. A click's up at frame 11 follows frame-11
  // events from earlier lines and precedes those from later lines.
  std::stable_sort(script.events.begin(), script.events.end(),
                   [](const InputEvent& a, const InputEvent& b) { return a.frame < b.frame; });
  return script;
}

std::optional<InputScript> LoadInputScript(const std::string& path, std::string* error) {
  // The file is read in binary, so carriage returns reach the parser, where Trim strips them.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = path + ": cannot open";
    return std::nullopt;
  }
  std::stringstream buffer;
  buffer << in.rdbuf();
  std::string inner;
  auto script = ParseInputScript(buffer.str(), &inner);
  // The parser's message is prefixed with the path.
  if (!script && error) *error = path + ": " + inner;
  return script;
}

// Before and After walk the same sorted list with separate indices. Each call advances past every
// event up to `frame` and returns those on its own side. An after-walk stops just past a wait, so
// later events stay for following calls until the wait is settled.
std::vector<const InputEvent*> InputScriptCursor::Take(uint32_t frame, size_t& index, bool after) {
  std::vector<const InputEvent*> out;
  while (index < script_.events.size() && script_.events[index].frame <= frame) {
    const InputEvent& ev = script_.events[index++];
    if (ev.AfterFrame() == after) out.push_back(&ev);
    if (after && ev.IsWait()) break;
  }
  return out;
}

std::vector<const InputEvent*> InputScriptCursor::Before(uint32_t frame) { return Take(frame, before_, false); }
std::vector<const InputEvent*> InputScriptCursor::After(uint32_t frame) { return Take(frame, after_, true); }

void ScriptedInput::BeginFrame(uint32_t frame) {
  // Queues this frame's before-frame events, in script order.
  for (const InputEvent* event : cursor_.Before(frame)) Push(*event);
}

void ScriptedInput::Push(const InputEvent& event) {
  // Non-pad events are queued as they stand. A pad press or release goes through the controller,
  // which may add any number of key events stamped with the script clock's time.
  if (event.kind != InputEventKind::kPadDown && event.kind != InputEventKind::kPadUp) {
    waiting_.push_back(event);
    return;
  }
  std::vector<InputEvent> keys;
  controller_.Button(0, static_cast<uint8_t>(event.button), event.kind == InputEventKind::kPadDown, clock_.NowMs(),
                     keys);
  waiting_.insert(waiting_.end(), keys.begin(), keys.end());
}

bool ScriptedInput::PollEvent(InputEvent& event) {
  // Held-arrow repeats are generated only when nothing else is queued.
  if (waiting_.empty()) {
    // A held arrow repeats as the window's controller does, on the script's clock.
    std::vector<InputEvent> repeats;
    controller_.Repeat(clock_.NowMs(), repeats);
    waiting_.insert(waiting_.end(), repeats.begin(), repeats.end());
  }
  if (waiting_.empty()) return false;
  event = std::move(waiting_.front());
  waiting_.pop_front();
  return true;
}

void ScriptedInput::WaitEvent(uint32_t timeout_ms) {
  // Returns at once when events are queued. Otherwise it sleeps on the script clock, cut short by
  // the next repeat so that it is delivered on time.
  if (!waiting_.empty()) return;
  // A held arrow's next repeat ends the wait as an event would.
  if (const std::optional<uint32_t> repeat = controller_.MsUntilRepeat(clock_.NowMs())) {
    timeout_ms = std::min(timeout_ms, *repeat);
  }
  clock_.SleepMs(timeout_ms);
}

}  // namespace tessel::platform
