// The state file: the shell's state dump, rewritten after the frames that change it.
#include "shell/state_file.h"

#include <cstdio>
#include <system_error>

#include "scenario/core/scn_play.h"
#include "shell/main_form.h"
#include "shell/state_json.h"

namespace tessel {
namespace {

// What a waiting script tells states apart by, with what is typed into the name dialog.
std::string StateKey(TMainForm& form) {
  // Every part that can change between frames goes into one string. A change in mode, display,
  // player state, file, position, message, the P/S/B/T letters, last load or the name dialog's
  // texts gives a new key.
  TScnPlay& player = form.Player();
  return std::to_string(form.Mode()) + (form.FullScreen() ? "F" : "W") + std::to_string(player.State()) + ":" +
         player.FileName() + ":" + std::to_string(player.Position()) + ":" + std::to_string(player.CurrentMessage()) +
         (player.Paused() ? "P" : "") + (player.SkipActive() ? "S" : "") + (player.BacklogOpen() ? "B" : "") +
         (EmblemsTurning(form.Flow()) ? "T" : "") + ":" + player.LastLoad() + NameDialogJson(form.Flow());
}

}  // namespace

StateFileWriter::StateFileWriter(std::filesystem::path path, std::string extra)
    : path_(std::move(path)), extra_(std::move(extra)) {}

void StateFileWriter::AfterFrame(TMainForm& form) {
  // Frames before the form is ready neither write nor record a key. last_key_ starts empty and a
  // key never is, so the first ready frame always dumps.
  if (!form.Ready()) return;
  std::string key = StateKey(form);
  if (key == last_key_) return;
  last_key_ = std::move(key);
  Write(form);
}

void StateFileWriter::Write(TMainForm& form) {
  if (!form.Ready()) return;
  std::string json = ShellStateJson(form, static_cast<uint32_t>(form.FramesRun()));
  // extra_ is spliced in after the opening brace: `"run": 3` gives `{"run": 3, "mode": ...`.
  if (!extra_.empty()) json = "{" + extra_ + ", " + json.substr(1);
  std::filesystem::path temporary = path_;
  temporary += ".new";
  // The dump goes to "<path>.new" first and is then renamed over the path. A failed open, write or
  // close returns before the rename, leaving the previous dump in place, and a rename error is
  // ignored.
  std::FILE* file = std::fopen(temporary.c_str(), "wb");
  if (!file) return;
  const bool written = std::fwrite(json.data(), 1, json.size(), file) == json.size() && std::fputc('\n', file) != EOF;
  if (std::fclose(file) != 0 || !written) return;
  std::error_code error;
  std::filesystem::rename(temporary, path_, error);
}

}  // namespace tessel
