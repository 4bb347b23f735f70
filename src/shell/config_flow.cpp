// The configuration screen's moves: opening it over the title or the story (the screen kept, the
// story paused, its menus locked) and closing it (the chosen font applied, the screen put back, the
// system file written), and the display switch and the font change it asks for.
#include <algorithm>

#include "graphics/compositor.h"
#include "menuman/menu_man.h"
#include "scenario/core/scn_play.h"
#include "screens/config_screen.h"
#include "screens/system_file.h"
#include "screens/task.h"
#include "shell/game_flow.h"
#include "shell/main_form.h"
#include "shell/shell_texts.h"

namespace tessel {

namespace {

constexpr int32_t kMainCacheCapacity = 1024;
constexpr uint8_t kVoiceMuteBits = 0x0A;  // voices and the first character's voice

bool Story(ShellMode mode) { return mode == kModeGame || mode == kModeRecollection; }

}  // namespace

bool GameFlow::FullScreen() const { return form_.FullScreen(); }

void GameFlow::SetFullScreen(bool on) {
  if (on) {
    form_.SetFullScreen();
  } else {
    form_.SetWindowed();
  }
}

void GameFlow::OpenConfig() {
  if (mode_ == kModeConfig) return;
  ShowWaitCursor();
  form_.StoreScreen();
  if (screen_) screen_->SetSuspended(true);
  Player().SetPaused(true);
  previous_mode_ = mode_;
  mode_ = kModeConfig;
  if (Story(previous_mode_)) LockSystemMenus(true);
  // Made on first use and kept; each opening loads its menu anew.
  if (!config_) config_ = std::make_unique<TConfig>(*this);
  config_->Open(ConfigOptions{form_.FontNames(), form_.FontName(), previous_mode_ == kModeGame});
  ShowArrowCursor();
}

void GameFlow::CloseConfig() {
  if (!PopMenu(texts::ToCp932(kConfigMenuName))) return;
  config_->MenuClosed();
  if (win_menu_) win_menu_->SetEnabled(kWinVoice, (System().MuteBits() & kVoiceMuteBits) != kVoiceMuteBits);
  if (config_->FontChanged() || config_->EditingFont() != form_.FontName()) form_.ApplyFontFace(config_->EditingFont());
  form_.RestoreStore();
  mode_ = previous_mode_;
  if (Story(mode_)) {
    LockSystemMenus(false);
    if (win_menu_) {
      win_menu_->MouseMove(form_.LastMouseX(), form_.LastMouseY());
      win_menu_->Draw();
    }
  }
  if (screen_) {
    screen_->SetSuspended(false);
    screen_->MouseMove(0, form_.LastMouseX(), form_.LastMouseY());
  }
  Player().SetPaused(sys_menu_pause_state_);
  RequestRedraw();
  // The settings reach the disk now, not only at the next save or the end of the program.
  SaveSystemFile();
}

void TMainForm::ApplyFontFace(const std::string& cp932_face) {
  font_name_ = cp932_face;
  const auto at = std::find(font_names_.begin(), font_names_.end(), cp932_face);
  if (at != font_names_.end()) font_index_ = static_cast<int>(at - font_names_.begin());
  system_file_.SetFontFace(cp932_face);
  for (const std::unique_ptr<tagTXTLAYOUT>& layout : box_->Layouts) box_->SetLayoutFont(layout.get(), cp932_face);
  box_->MainFont.Name = cp932_face;
  box_->SetupMainCache(kMainCacheCapacity);
}

}  // namespace tessel
