// The system menu ("data\SysMenu.mbf") and the yes/no dialogs ("data\タイトルダイアログ.mbf", back
// to the title, and "data\終了ダイアログ.mbf", quit): translucent panels, through which the scene
// shows, with a heading or the question, and their buttons. The system menu's buttons have the
// normal, focused and disabled looks, the dialogs' "はい" and "いいえ" the normal and focused ones;
// the runtime dims the screen behind a dialog.
#include <string>

#include "art.h"

namespace tessel::art {
namespace {

void RegisterSystemMenu() {
  constexpr int kPanelW = 320, kPanelH = 380;
  constexpr int kButtonW = 240, kButtonH = 40;
  constexpr double kPanelAlpha = 0.82;
  Register({"sysmenu/base", kPanelW, kPanelH, true,
            [](cairo_t* cr) { MenuPanel(cr, kPanelW, kPanelH, "システム", kPanelAlpha); }});
  struct Command {
    const char* item;  // the item's name in the set, whose manifest orders and places them
    const char* label;
  };
  for (const Command& c : {Command{"TITLE", "タイトルへ戻る"}, Command{"LOAD", "ロード"}, Command{"SAVE", "セーブ"},
                           Command{"QUIT", "ゲーム終了"}, Command{"CONFIG", "設定"}, Command{"CLOSE", "閉じる"}}) {
    RegisterMenuButton("sysmenu", c.item, c.label, "NFD", kButtonW, kButtonH, ButtonShape{});
  }
}

void RegisterDialog(const std::string& group, const std::string& question) {
  constexpr int kPanelW = 400, kPanelH = 180;
  constexpr int kButtonW = 130, kButtonH = 40;
  constexpr double kPanelAlpha = 0.88;
  Register({group + "/base", kPanelW, kPanelH, true, [question](cairo_t* cr) {
              MenuPanel(cr, kPanelW, kPanelH, "", kPanelAlpha);
              PanelText(cr, question, 22, kPanelW / 2.0, 62);
            }});
  RegisterMenuButton(group, "YES", "はい", "NF", kButtonW, kButtonH, ButtonShape{});
  RegisterMenuButton(group, "NO", "いいえ", "NF", kButtonW, kButtonH, ButtonShape{});
}

const bool registered = [] {
  RegisterSystemMenu();
  RegisterDialog("dialog_title", "タイトル画面に戻りますか？");
  RegisterDialog("dialog_quit", "ゲームを終了しますか？");
  return true;
}();

}  // namespace
}  // namespace tessel::art
