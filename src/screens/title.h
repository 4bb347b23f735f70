// TTitle: the title screen. A menu with a main page (start, load, quick load, configuration, extras,
// exit) and an extras page (gallery, music, scene list, back), the title picture, the title music,
// and an animated key picture once the reader has earned any of the six character keys.
#pragma once
#include <array>
#include <memory>
#include <string_view>

#include "graphics/frame_timer.h"
#include "screens/task.h"

namespace tessel {

class ScreenHost;
class TMBF;
class TMenuMan;

// Ordinals of the title menu's items, in the order the title picture set lists them.
enum TitleItem : int {
  kTitleCg = 0,
  kTitleBgm = 1,
  kTitleList = 2,
  kTitleBack = 3,
  kTitleStart = 4,
  kTitleLoad = 5,
  kTitleQuickLoad = 6,
  kTitleConfig = 7,
  kTitleExtras = 8,
  kTitleExit = 9,
  kTitleKey = 10,
};

// The named key flags of the six characters.
inline constexpr std::array<std::string_view, 6> kCharacterKeys = {"KeyVelka",  "KeyOruno",  "KeyTesmi",
                                                                   "KeyKardel", "KeyPirune", "KeyZanoa"};

class TTitle : public TTask {
 public:
  explicit TTitle(ScreenHost& host);
  ~TTitle() override;

  void Start(int mode) override;
  void Frame() override;
  bool MouseMove(uint8_t shift, int32_t x, int32_t y) override;
  bool MouseDown(int button, uint8_t shift, int32_t x, int32_t y) override;
  bool KeyDown(int key, uint8_t shift) override;

  bool ExtrasPage() const { return extras_page_; }
  bool AnyKey() const { return any_key_; }
  TMenuMan* Menu() const { return menu_.get(); }

 private:
  void Command(int ordinal);
  // Shows the main page or the extras page.
  void SwitchPage(bool extras);
  bool QuickSaveExists() const;

  ScreenHost& host_;
  std::unique_ptr<TMenuMan> menu_;
  std::unique_ptr<TMBF> key_pictures_;
  std::unique_ptr<CState> key_animation_;
  bool any_key_ = false;
  bool extras_page_ = false;
  int drawn_key_frame_ = -1;
};

}  // namespace tessel
