// The window menu ("data\WinMenu.mbf"): a row of tabs standing on the top edge of the message
// window, one per command, in the normal, focused and disabled looks; the skip and auto toggles
// also in the selected (checked) look. The menu composites its buttons over the scene's picture,
// so around each tab the picture is transparent and the scene shows.
#include "art.h"

namespace tessel::art {
namespace {

const bool registered = [] {
  constexpr int kTabW = 70, kTabH = 30;
  constexpr ButtonShape kTab{14, 8, true};
  struct Command {
    const char* item;  // the item's name in the set, whose manifest orders and places them
    const char* label;
    const char* looks;
  };
  for (const Command& c :
       {Command{"QLOAD", "Ｑロード", "NFD"}, Command{"QSAVE", "Ｑセーブ", "NFD"}, Command{"SYSTEM", "システム", "NFD"},
        Command{"SKIP", "スキップ", "NFDS"}, Command{"AUTO", "オート", "NFDS"}, Command{"LOG", "ログ", "NFD"},
        Command{"VOICE", "ボイス", "NFD"}}) {
    RegisterMenuButton("winmenu", c.item, c.label, c.looks, kTabW, kTabH, kTab);
  }
  return true;
}();

}  // namespace
}  // namespace tessel::art
