// JSON dump of the scenario player's state.
#include "shell/state_json.h"

#include <cstdio>

#include "common/text.h"
#include "scenario/core/scn_play.h"
#include "scenario/pictures/picture_commands.h"
#include "scenario/windows/message_windows.h"
#include "screens/name_dialog.h"
#include "screens/point_overlay.h"
#include "shell/game_flow.h"
#include "shell/main_form.h"

namespace tessel {
namespace {

// A JSON string literal of CP932 bytes (converted to UTF-8, invalid bytes as
// "?").
std::string Quote(std::string_view cp932) {
  const std::string utf8 = Cp932ToUtf8Lossy(cp932);
  std::string out = "\"";
  for (unsigned char c : utf8) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

const char* Bool(bool b) { return b ? "true" : "false"; }

}  // namespace

std::string NameDialogJson(const GameFlow& flow) {
  // The result follows `"dialog": ` in ShellStateJson. A closed dialog gives `"dialog": ""`, while
  // an open one gives `"dialog": "name", "names": [...]`, adding a member of its own. The surname
  // edit is listed before the given name.
  if (!flow.NameDialogOpen()) return "\"\"";
  const TNameForm& names = *flow.NameDialog();
  return "\"name\", \"names\": [" + Quote(names.Edit(TNameForm::kLastNameEdit).Cp932()) + ", " +
         Quote(names.Edit(TNameForm::kFirstNameEdit).Cp932()) + "]";
}

bool EmblemsTurning(const GameFlow& flow) {
  // The emblems turn over the story only (not in a replay); a turn left unfinished shows nowhere else.
  const TStatus* status = flow.Status();
  // A null status counts as not turning, and so does any mode other than kModeGame.
  return flow.Mode() == kModeGame && status && status->Turning();
}

std::string PlayerStateJson(TScnPlay& player, uint32_t frame) {
  // Each later member starts with ", " and a colon-space. StateMatches finds members by `"name":
  // `, so this spacing is what lets a script's conditions match.
  std::string j = "{";
  j += "\"frame\": " + std::to_string(frame);
  j += ", \"state\": " + std::to_string(player.State());
  j += ", \"file\": " + Quote(player.FileName());
  j += ", \"position\": " + std::to_string(player.Position());
  j += ", \"paused\": " + std::string(Bool(player.Paused()));
  j += ", \"backlog\": " + std::string(Bool(player.BacklogOpen()));
  j += ", \"skip\": " + std::string(Bool(player.SkipActive()));
  j += ", \"auto\": " + std::string(Bool(player.AutoMode()));
  // True only while a frame animation runs and it loops. These are the same two tests that make a
  // script wait send the right click, Escape or B.
  j += ", \"looping_animation\": " +
       std::string(Bool(player.FrameAnimationRunning() && player.Pictures().FrameAnimationLooping()));
  j += ", \"running\": " + std::string(Bool(player.Running()));
  j += ", \"ended\": " + std::string(Bool(player.Ended()));
  j += ", \"scene\": " + Quote(player.SceneName());
  j += ", \"last_load\": " + Quote(player.LastLoad());
  j += ", \"message\": " + std::to_string(player.CurrentMessage());
  j += ", \"message_read\": " + std::string(Bool(player.CurrentMessageRead()));
  j += ", \"calls\": [";
  bool first = true;
  // `first` decides whether a separator goes before an entry. With an empty call stack the array
  // is written as [].
  for (const tagCALLDATA& call : player.CallStack()) {
    j += first ? "" : ", ";
    j += "{\"file\": " + Quote(call.file) + ", \"position\": " + std::to_string(call.position) + "}";
    first = false;
  }
  j += "]";
  MessageWindows& windows = player.Windows();
  j += ", \"window\": {\"current\": " + std::to_string(windows.CurrentIndex()) +
       ", \"count\": " + std::to_string(windows.Count()) + ", \"visible\": " + Bool(windows.Visible()) +
       ", \"hidden\": " + Bool(player.WindowHidden()) + ", \"speaker\": " + Quote(windows.CurrentSpeaker()) + "}";
  j += ", \"text\": " + Quote(windows.ShownText());
  j += ", \"flags\": {";
  first = true;
  // Only non-zero slots are listed, keyed by their decimal slot number, so flags 3=1 and 7=5 give
  // {"3": 1, "7": 5}. All zeros give {}.
  for (int slot = 0; slot < static_cast<int>(kFlagCount); ++slot) {
    if (player.Flag(slot) == 0) continue;
    j += (first ? "\"" : ", \"") + std::to_string(slot) + "\": " + std::to_string(player.Flag(slot));
    first = false;
  }
  j += "}, \"registers\": {";
  first = true;
  for (int slot = 0; slot < static_cast<int>(kRegisterCount); ++slot) {
    if (player.Register(slot) == 0) continue;
    j += (first ? "\"" : ", \"") + std::to_string(slot) + "\": " + std::to_string(player.Register(slot));
    first = false;
  }
  // This closes the registers object and then the outer object.
  j += "}}";
  return j;
}

std::string ShellStateJson(TMainForm& form, uint32_t frame) {
  std::string j = "{\"mode\": " + std::to_string(form.Mode());
  j += ", \"full_screen\": " + std::string(Bool(form.FullScreen()));
  j += ", \"frames\": " + std::to_string(form.FramesRun());
  j += ", \"player_updates\": " + std::to_string(form.PlayerUpdates());
  j += ", \"dialog\": " + NameDialogJson(form.Flow());
  j += ", \"emblems_turning\": " + std::string(Bool(EmblemsTurning(form.Flow())));
  // substr(1) drops the player object's opening brace, so its members continue the shell's object
  // and its closing brace ends both.
  j += ", " + PlayerStateJson(form.Player(), frame).substr(1);
  return j;
}

}  // namespace tessel
