// The headless main-window fixture.
#include "shell/shell_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "common/text.h"
#include "scenario/core/scn_play.h"

namespace tessel::test {

namespace fs = std::filesystem;

// Hands out the queued events oldest first, moving each out of the queue; false once none are
// left.
bool QueuedInput::PollEvent(platform::InputEvent& event) {
  if (events_.empty()) return false;
  event = std::move(events_.front());
  events_.pop_front();
  return true;
}

// With events still queued it returns at once, so a wait never delays events the test has already
// sent.
void QueuedInput::WaitEvent(uint32_t timeout_ms) {
  if (events_.empty()) clock_.SleepMs(timeout_ms);
}

namespace {

// Resolves the optional library to a reference inside the member initializer list, where the
// services aggregate is built.
platform::SoundLibrary& Chosen(platform::SoundLibrary* chosen, platform::SoundLibrary& recording) {
  return chosen != nullptr ? *chosen : recording;
}

}  // namespace

// The initializers rely on the header's member order: folder comes before install_folder and lock,
// which use its path, and every member handed to services is declared before services.
ShellFixture::ShellFixture(const std::vector<std::string>& missing, platform::SoundLibrary* sound_library)
    : install_folder(folder.path() / "install"),
      lock(folder.path() / "run", "tessel.lock"),
      services{clock, messages, presenter, input, display, install, files, lock, Chosen(sound_library, sound), 7} {
  fs::create_directories(install_folder);
  const fs::path data = fs::path(TESSEL_BINARY_DIR) / "game" / "data";
  // Each game file is linked, not copied, from the build's data folder; names in `missing` are
  // left out so start-up can be tested without them.
  for (const std::string& name : kGameFiles) {
    if (std::find(missing.begin(), missing.end(), name) != missing.end()) continue;
    fs::create_symlink(data / name, install_folder / name);
  }
  install.folder = install_folder.string();
}

bool ShellFixture::Start(StartOptions options) {
  // Replaces any earlier window, so each Start begins a fresh game.
  form = std::make_unique<TMainForm>(services, std::move(options));
  return form->InitGame();
}

bool ShellFixture::StartAndRun(int frames) {
  if (!Start()) return false;
  form->FormShow();
  RunFrames(frames);
  return true;
}

void ShellFixture::RunFrames(int frames) {
  // Stops early once the window has closed.
  for (int i = 0; i < frames && !form->Closed(); ++i) Frame();
}

void ShellFixture::Frame() {
  platform::InputEvent event;
  while (input.PollEvent(event)) form->HandleEvent(event);
  // Calls AppIdle until it reports that a frame ran, failing the test and leaving after 100 idle
  // calls so a stalled clock cannot hang it.
  for (int waits = 0; !form->Closed() && !form->AppIdle(); ++waits) ASSERT_LT(waits, 100) << "no frame came due";
}

void ShellFixture::Send(platform::InputEvent event) { input.Push(std::move(event)); }

// The press gets a frame of its own; the release is only queued, so the next Frame delivers it.
void ShellFixture::Click(int x, int y, int button) {
  platform::InputEvent down;
  down.kind = platform::InputEventKind::kDown;
  down.button = button;
  down.x = x;
  down.y = y;
  Send(down);
  Frame();
  down.kind = platform::InputEventKind::kUp;
  Send(down);
}

// As with Click: the key-down runs a frame, and the key-up waits for the next Frame.
void ShellFixture::Key(int key, uint8_t shift) {
  platform::InputEvent event;
  event.kind = platform::InputEventKind::kKeyDown;
  event.key = key;
  event.shift = shift;
  Send(event);
  Frame();
  event.kind = platform::InputEventKind::kKeyUp;
  Send(event);
}

void ShellFixture::Move(int x, int y) {
  platform::InputEvent move;
  move.kind = platform::InputEventKind::kMove;
  move.x = x;
  move.y = y;
  Send(move);
  Frame();
}

bool ShellFixture::PlayUntil(const std::function<bool(TScnPlay&)>& done, int x, int y, int max_frames) {
  TScnPlay& player = form->Player();
  for (int frame = 0; frame < max_frames && !done(player); ++frame) {
    const int state = player.State();
    // Only the three waits that a click ends get a click; every other state just runs a frame.
    if (state == kStateClickWait || state == kStatePageWait || state == kStateCornerWait) {
      Click(x, y);
    } else {
      Frame();
    }
  }
  if (done(player)) return true;
  // Reports where the story stopped, to tell a stuck wait from a skip that is still running.
  ADD_FAILURE() << "state " << player.State() << " in " << player.FileName() << " at " << player.Position() << " skip "
                << player.SkipActive();
  return false;
}

std::vector<std::string> ShellFixture::MessagesUtf8() const {
  std::vector<std::string> out;
  // Recorded messages are CP932 text; the lossy conversion keeps the list readable even where a
  // byte does not decode.
  for (const std::string& text : messages.messages) out.push_back(Cp932ToUtf8Lossy(text));
  return out;
}

}  // namespace tessel::test
