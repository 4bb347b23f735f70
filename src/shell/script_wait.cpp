// Script waits: the state dump matched against conditions, and the reader's answers of `pages`.
#include "shell/script_wait.h"

#include "scenario/core/scn_play.h"
#include "scenario/pictures/picture_commands.h"
#include "shell/main_form.h"
#include "shell/state_json.h"

namespace tessel {
namespace {

namespace vk = platform::vk;
using platform::InputEvent;
using platform::InputEventKind;

// A point of the story's picture that no menu covers, where the mouse hand clicks.
constexpr int kSceneX = 400;
constexpr int kSceneY = 200;
// The window menu's SKIP, where the mouse hand turns skip mode on.
constexpr int kSkipX = 527;
constexpr int kSkipY = 415;

// The value of the first member `name` of `json`, up to the comma, brace or bracket that ends it,
// without the blanks that follow commas and colons outside strings (["a", "b"] is ["a","b"]).
std::string MemberValue(std::string_view json, std::string_view name) {
  const std::string key = "\"" + std::string(name) + "\": ";
  const size_t at = json.find(key);
  if (at == std::string_view::npos) return {};
  std::string value;
  bool quoted = false;
  int depth = 0;
  for (size_t i = at + key.size(); i < json.size(); ++i) {
    const char c = json[i];
    if (c == '"' && json[i - 1] != '\\') quoted = !quoted;
    if (!quoted) {
      if (c == '[' || c == '{') ++depth;
      if (c == ']' || c == '}' || c == ',') {
        if (depth == 0) break;
        if (c != ',') --depth;
      }
      if (c == ' ' && (json[i - 1] == ',' || json[i - 1] == ':')) continue;
    }
    value += c;
  }
  return value;
}

bool OneMatches(std::string_view json, std::string_view condition) {
  const size_t equals = condition.find('=');
  const bool negated = equals > 0 && condition[equals - 1] == '!';
  const std::string_view name = condition.substr(0, negated ? equals - 1 : equals);
  std::string_view wanted = condition.substr(equals + 1);
  const std::string value = MemberValue(json, name);
  bool any = false;
  while (!any) {
    const size_t bar = wanted.find('|');
    any = wanted.substr(0, bar) == value;
    if (bar == std::string_view::npos) break;
    wanted.remove_prefix(bar + 1);
  }
  return any != negated;
}

// The story waits for the reader: at a click or page cursor, or at a wait for the player.
bool WaitsForTheReader(int state) {
  return state == kStateWaitPlayer || state == kStateClickWait || state == kStatePageWait || state == kStateCornerWait;
}

}  // namespace

bool StateMatches(std::string_view json, std::string_view conditions) {
  while (!conditions.empty()) {
    const size_t space = conditions.find(' ');
    if (!OneMatches(json, conditions.substr(0, space))) return false;
    if (space == std::string_view::npos) break;
    conditions.remove_prefix(space + 1);
  }
  return true;
}

ScriptWait::Status ScriptWait::AfterFrame(TMainForm& form, platform::ScriptedInput& input, uint32_t frame,
                                          std::string* error) {
  const std::string json = ShellStateJson(form, frame);
  // An answer under way is finished first, so that no key is left held.
  if (plan_.empty() && StateMatches(json, event_.text)) return Status::kMet;
  if (frame - start_ >= static_cast<uint32_t>(event_.key)) {
    if (error) {
      *error = "line " + std::to_string(event_.line) + ": \"" + event_.text + "\" not met within " +
               std::to_string(event_.key) + " frames; the state: " + json;
    }
    return Status::kFailed;
  }
  if (event_.kind == InputEventKind::kPages && plan_.empty()) Answer(form);
  if (!plan_.empty()) {
    for (const InputEvent& event : plan_.front()) input.Push(event);
    plan_.pop_front();
  }
  return Status::kWaiting;
}

void ScriptWait::Press(int key, uint8_t pad_button) {
  const bool pad = event_.button == platform::kHandPad;
  InputEvent down;
  down.kind = pad ? InputEventKind::kPadDown : InputEventKind::kKeyDown;
  down.key = key;
  down.button = pad_button;
  InputEvent up = down;
  up.kind = pad ? InputEventKind::kPadUp : InputEventKind::kKeyUp;
  plan_.push_back({down});
  plan_.push_back({up});
}

void ScriptWait::Answer(TMainForm& form) {
  const ShellMode mode = form.Mode();
  TScnPlay& player = form.Player();
  if ((mode != kModeGame && mode != kModeRecollection) || player.Paused()) return;
  if (WaitsForTheReader(player.State())) {
    const bool skim = event_.x == 1;
    if (skim && player.SkipActive()) return;
    if (event_.button != platform::kHandMouse) {
      if (skim) {
        Press('S', platform::pad::kBack);
      } else {
        Press(vk::kEnter, platform::pad::kA);
      }
      return;
    }
    InputEvent down;
    down.kind = InputEventKind::kDown;
    down.x = skim ? kSkipX : kSceneX;
    down.y = skim ? kSkipY : kSceneY;
    InputEvent move = down;
    move.kind = InputEventKind::kMove;
    InputEvent up = down;
    up.kind = InputEventKind::kUp;
    plan_.push_back({move, down});
    plan_.push_back({up});
    return;
  }
  if (player.FrameAnimationRunning() && player.Pictures().FrameAnimationLooping()) {
    // A looping animation runs until the reader ends it: a right click, Escape or B.
    if (event_.button != platform::kHandMouse) {
      Press(vk::kEscape, platform::pad::kB);
      return;
    }
    InputEvent down;
    down.kind = InputEventKind::kDown;
    down.button = platform::button::kRight;
    down.x = kSceneX;
    down.y = kSceneY;
    InputEvent up = down;
    up.kind = InputEventKind::kUp;
    plan_.push_back({down});
    plan_.push_back({up});
    return;
  }
  if (player.State() != kStateButtonSelection) return;
  // The first item, walked to from no focus; a selection still there after it was taken (a region
  // button, which only the pointer picks) is walked one item further.
  const std::string selection = player.FileName() + ":" + std::to_string(player.Position());
  attempts_ = selection == selection_ ? attempts_ + 1 : 0;
  selection_ = selection;
  for (int i = 0; i <= attempts_; ++i) Press(vk::kDown, platform::pad::kDpadDown);
  Press(vk::kEnter, platform::pad::kA);
  // A frame for the selection to take the choice before the state is looked at again.
  plan_.push_back({});
}

}  // namespace tessel
