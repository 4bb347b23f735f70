// Steps of the game flow for the shell tests.
#include "flow_steps.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "common/rect.h"
#include "graphics/compositor.h"
#include "menuman/menu_man.h"
#include "platform/files.h"
#include "platform/input.h"
#include "scenario/core/scn_play.h"
#include "scenario/windows/message_windows.h"
#include "screens/name_dialog.h"
#include "screens/title.h"
#include "support/golden.h"
#include "toolkit/scenario_compiler.h"

namespace tessel::test {

namespace vk = platform::vk;

bool InstallScenario(ShellFixture& shell, const std::vector<std::pair<std::string, std::string>>& sources) {
  // The names are declared once, in the first source; every source sets its scene.
  static constexpr std::string_view kNames =
      "@defflag SYS.回想モード 0\n@defflag $Flg.fname00 8\n@defflag $Flg.lname00 16\n";
  static constexpr std::string_view kScene = "@picture 0 \"BG\\room\"\n@show 0\n@window \"イベント\"\n";
  std::vector<scc::SourceFile> files;
  for (const auto& [name, text] : sources) {
    // Only the first file gets the flag declarations, so each name is declared once across the
    // whole compile. Every file gets kScene, and the caller's text comes after both. For example,
    // {"Dream", "#2 夢\n"} as the second source becomes "Dream.tss" holding kScene followed by "#2
    // 夢".
    const std::string_view names = files.empty() ? kNames : std::string_view();
    files.push_back({name + ".tss", std::string(names).append(kScene).append(text), ""});
  }
  const scc::CompileOutput out = scc::Compile(files, {});
  // Every diagnostic fails the test, warnings included, even when out.ok is still true.
  for (const scc::Diagnostic& diagnostic : out.diagnostics) ADD_FAILURE() << diagnostic.ToString();
  if (!out.ok) return false;
  // An empty archive is still written to the folder, but the function returns false without
  // reporting a failure.
  const std::vector<uint8_t> archive = scc::BuildArchive(out);
  shell.folder.Write("install/tessel.scb", std::span<const uint8_t>(archive));
  return !archive.empty();
}

bool RunUntil(ShellFixture& shell, const std::function<bool()>& done, int max_frames) {
  // The loop stops at the first of three things: done holds, the window has closed, or max_frames
  // frames have run. With max_frames 10 and done true after frame 7, only 7 frames run.
  for (int frame = 0; frame < max_frames && !done() && !shell.form->Closed(); ++frame) shell.Frame();
  // done is asked again here because the loop may also have ended by the count or by closing, and
  // those exits are not successes.
  if (done()) return true;
  ADD_FAILURE() << "not reached in " << max_frames << " frames; mode " << shell.form->Mode();
  return false;
}

bool StartAtTitle(ShellFixture& shell) {
  if (!shell.Start(StartOptions{})) return false;
  shell.form->FormShow();
  // The title must appear within 10 frames of FormShow.
  return RunUntil(
      shell, [&] { return shell.form->Mode() == kModeTitle; }, 10);
}

// dynamic_cast gives null when the flow's current screen is not a title, so TitleMenu and the
// tests can check for it.
TTitle* Title(ShellFixture& shell) { return dynamic_cast<TTitle*>(shell.form->Flow().Screen()); }

TMenuMan* TitleMenu(ShellFixture& shell) {
  TTitle* title = Title(shell);
  return title ? title->Menu() : nullptr;
}

void ClickAt(ShellFixture& shell, Point p, int button) {
  shell.Move(p.x, p.y);
  shell.Click(p.x, p.y, button);
  shell.Frame();  // delivers the release
}

void TypeText(ShellFixture& shell, std::string_view utf8) {
  platform::InputEvent event;
  event.kind = platform::InputEventKind::kText;
  event.text = std::string(utf8);
  shell.Send(event);
  shell.Frame();
}

void EnterName(ShellFixture& shell, std::string_view surname, std::string_view given_name) {
  TNameForm* dialog = shell.form->Flow().NameDialog();
  ASSERT_NE(dialog, nullptr);
  for (const auto& [edit, name] :
       {std::pair{TNameForm::kLastNameEdit, surname}, std::pair{TNameForm::kFirstNameEdit, given_name}}) {
    const Rect r = dialog->ControlRect(edit);
    // The click lands two pixels inside the edit's left edge, halfway down, which puts the focus
    // on that edit.
    ClickAt(shell, {r.left + 2, (r.top + r.bottom) / 2});
    shell.Key(vk::kEnd);
    while (dialog->Edit(edit).Length() > 0) shell.Key(vk::kBackspace);
    TypeText(shell, name);
  }
  const Rect set = dialog->ControlRect(TNameForm::kSetButton);
  // This is the centre of the set button; a button from left 100 to right 180 is clicked at x 140.
  ClickAt(shell, {(set.left + set.right) / 2, (set.top + set.bottom) / 2});
}

bool StartNewGame(ShellFixture& shell, std::string_view surname, std::string_view given_name) {
  ClickAt(shell, at::kTitleStart);
  // The START click must already have opened the name dialog; otherwise EnterName would find no
  // dialog.
  if (!shell.form->Flow().NameDialogOpen()) {
    ADD_FAILURE() << "no name dialog";
    return false;
  }
  EnterName(shell, surname, given_name);
  return RunUntil(
      shell, [&] { return shell.form->Mode() == kModeGame; }, 10);
}

bool RunToPageWait(ShellFixture& shell) {
  return RunUntil(shell, [&] {
    TScnPlay& player = shell.form->Player();
    TMenuMan* menu = shell.form->Flow().WinMenu();
    // A click wait counts as well as a page wait. The window menu must exist and be shown, because
    // WinMenu is null until the flow has made it.
    return (player.State() == kStatePageWait || player.State() == kStateClickWait) && menu && menu->Shown();
  });
}

std::unique_ptr<TDIBUnit> ScreenCopy(ShellFixture& shell) { return shell.form->Compositor().Screen->Clone(); }

std::unique_ptr<TDIBUnit> SceneCopy(ShellFixture& shell) {
  std::unique_ptr<TDIBUnit> copy = ScreenCopy(shell);
  const MessageWindows& windows = shell.form->Player().Windows();
  for (const auto& [running, at] : {std::pair{windows.ClickCursorRunning(), windows.ClickCursorPosition()},
                                    std::pair{windows.PageCursorRunning(), windows.PageCursorPosition()}}) {
    if (!running) continue;
    // The cursors' cells are at most 32 pixels square, drawn up to 16 pixels above their point.
    for (int y = std::max(0, at.y - 24); y < std::min(copy->Height, at.y + 40); ++y) {
      for (int x = std::max(0, at.x - 8); x < std::min(copy->Width, at.x + 40); ++x) {
        // Rows are stored bottom-up.
        std::fill_n(copy->Pixels + static_cast<size_t>(copy->Height - 1 - y) * copy->Stride + x * 3, 3, 0);
      }
    }
  }
  return copy;
}

bool SamePixels(const TDIBUnit& a, const TDIBUnit& b) {
  // The width and height checks come first, because std::equal reads as many bytes from b as a
  // holds (Stride * Height). The padding at the end of each row is compared too.
  return a.Width == b.Width && a.Height == b.Height && std::equal(a.Pixels, a.Pixels + a.Stride * a.Height, b.Pixels);
}

tools::RgbaImage Presented(const ShellFixture& shell, int x, int y, int w, int h, int step) {
  std::vector<uint8_t> rgb;
  for (int row = 0; row < h; row += step) {
    for (int column = 0; column < w; column += step) {
      const uint8_t* p = shell.presenter.PixelRgb(x + column, y + row);
      rgb.insert(rgb.end(), p, p + 3);
    }
  }
  // The sampled size rounds up. With w 10 and step 3, the columns taken are 0, 3, 6 and 9, and (10
  // + 2) / 3 gives 4.
  return ImageFromRgb(rgb.data(), (w + step - 1) / step, (h + step - 1) / step);
}

std::vector<uint8_t> PresentedBytes(const ShellFixture& shell) {
  const uint8_t* rgb = shell.presenter.Rgb();
  // The product is done in size_t, and three bytes are taken for each presented pixel.
  return {rgb, rgb + static_cast<size_t>(shell.presenter.Width()) * shell.presenter.Height() * 3};
}

std::vector<uint8_t> ReadFile(const std::filesystem::path& path) {
  // A file that cannot be read and a file that is empty both come back as an empty vector.
  return platform::Files::ReadAll(path).value_or(std::vector<uint8_t>());
}

}  // namespace tessel::test
