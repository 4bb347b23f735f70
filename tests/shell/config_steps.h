// Steps of the configuration screen for the shell tests: opening it from the title and from the
// system menu, its parts by name, and a sample game whose configuration set lacks parts.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/rect.h"
#include "shell/shell_fixture.h"

namespace tessel {
class TMenuMan;
}  // namespace tessel

namespace tessel::test {

namespace at {
// The title's CONFIG item and the system menu's CONFIG item of the sample.
inline constexpr Point kTitleConfig{680, 456};
inline constexpr Point kSysConfig{400, 280};
}  // namespace at

// Clicks the title's CONFIG item; true when the screen opened.
bool OpenConfigFromTitle(ShellFixture& shell);
// Over the story: the window menu's system button, then the system menu's CONFIG item.
bool OpenConfigFromSystemMenu(ShellFixture& shell);
// The open screen's menu; none while it is closed.
TMenuMan* ConfigMenu(ShellFixture& shell);
// The middle of the part's normal picture (reported when the set lacks it).
Point PartCentre(ShellFixture& shell, std::string_view item);
// Moves to the part and clicks it.
void ClickPart(ShellFixture& shell, std::string_view item);
// The names of the checked items.
std::vector<std::string> CheckedParts(const TMenuMan& menu);
// Installs the sample's main archive with "DATA\コンフィグ.mbf" rebuilt without the parts for which
// `drop` holds (part names such as "N_Back"); the fixture must leave "tessel.arc" out.
bool InstallConfigSetWithout(ShellFixture& shell, const std::function<bool(std::string_view)>& drop);

}  // namespace tessel::test
