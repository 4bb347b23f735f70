// Steps of the game flow for the shell tests: the sample's buttons by name, the way from the start
// to the title and from the title into the story, and the screen as a picture.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/rect.h"
#include "formats/dib_unit.h"
#include "shell/shell_fixture.h"
#include "toolkit/png_io.h"

namespace tessel {
class TMenuMan;
class TTitle;
}  // namespace tessel

namespace tessel::test {

// Centres of the sample's buttons: the title ("DATA\タイトル.mbf", 180 x 36 each), the window menu
// (70 x 30 at y 400), the system menu (240 x 40 at x 280) and the yes/no dialogs (130 x 40).
namespace at {
inline constexpr Point kTitleCg{480, 336};
inline constexpr Point kTitleBack{480, 456};
inline constexpr Point kTitleStart{680, 336};
inline constexpr Point kTitleLoad{680, 376};
inline constexpr Point kTitleQuickLoad{680, 416};
inline constexpr Point kTitleExtras{680, 496};
inline constexpr Point kTitleExit{680, 536};
inline constexpr Point kTitleKey{480, 536};
inline constexpr Point kWinQuickLoad{299, 415};
inline constexpr Point kWinQuickSave{375, 415};
inline constexpr Point kWinSystem{451, 415};
inline constexpr Point kWinSkip{527, 415};
inline constexpr Point kWinAuto{603, 415};
inline constexpr Point kSysSave{400, 180};
inline constexpr Point kSysLoad{400, 230};
inline constexpr Point kSysTitle{400, 330};
inline constexpr Point kSysQuit{400, 380};
inline constexpr Point kSysClose{400, 430};
inline constexpr Point kYes{315, 340};
inline constexpr Point kNo{485, 340};
// A point on the scene that no menu covers.
inline constexpr Point kScene{400, 200};
}  // namespace at

// Compiles `sources` (name: UTF-8 source) into the installation's "tessel.scb"; the fixture must
// leave the sample's scenario out. The first source starts with the names the shell looks up; each
// source starts with the scene "BG\room" and the dialogue window. False (reported) when they do not
// compile.
bool InstallScenario(ShellFixture& shell, const std::vector<std::pair<std::string, std::string>>& sources);

// Runs frames until `done` holds; false (reported) after `max_frames`.
bool RunUntil(ShellFixture& shell, const std::function<bool()>& done, int max_frames = 600);

// Starts as the game does and runs until the title shows.
bool StartAtTitle(ShellFixture& shell);
TTitle* Title(ShellFixture& shell);
TMenuMan* TitleMenu(ShellFixture& shell);

void ClickAt(ShellFixture& shell, Point p, int button = 0);
// Typed text (UTF-8), as the keyboard or the input method commits it.
void TypeText(ShellFixture& shell, std::string_view utf8);
// In the open name dialog: empties both edits, types the names and presses "決定".
void EnterName(ShellFixture& shell, std::string_view surname, std::string_view given_name);
// From the title: START, the name, and the story's first page of text on screen.
bool StartNewGame(ShellFixture& shell, std::string_view surname, std::string_view given_name);
// Runs the story until it waits for a click at the end of a page, with the window menu shown.
bool RunToPageWait(ShellFixture& shell);

// A copy of the compositor's screen (the picture the next frame presents).
std::unique_ptr<TDIBUnit> ScreenCopy(ShellFixture& shell);
// The same with the area of the message window's running wait cursor (which animates while the story
// waits) blacked out, so that two copies taken at different moments of a wait compare.
std::unique_ptr<TDIBUnit> SceneCopy(ShellFixture& shell);
bool SamePixels(const TDIBUnit& a, const TDIBUnit& b);
// A w x h area of the presented window from (x, y), every `step`-th pixel each way (a small picture
// for a golden file).
tools::RgbaImage Presented(const ShellFixture& shell, int x, int y, int w, int h, int step = 1);
// The presented window, whole.
std::vector<uint8_t> PresentedBytes(const ShellFixture& shell);

// The save folder's file `name`, whole; empty when it cannot be read.
std::vector<uint8_t> ReadFile(const std::filesystem::path& path);

}  // namespace tessel::test
