// TScore: the key menu over the menu stack, its keys from the flags and its animation.
#include "screens/key_menu.h"

#include <string>

#include "graphics/compositor.h"
#include "menuman/menu_man.h"
#include "platform/input.h"
#include "scenario/core/scn_play.h"
#include "scenario/pictures/picture_commands.h"
#include "screens/screen_data.h"
#include "screens/screen_host.h"
#include "screens/title.h"

namespace tessel {

namespace {

constexpr std::string_view kKeyMenuPicture = "SYS\\鍵メニュー";
constexpr std::string_view kKeyMenuSet = "DATA\\鍵メニュー.mbf";
constexpr std::string_view kStackName = "Score";

// The keys as the character keys list them: Velka and Zanoa are the outer keys, the four between
// them the middle keys.
constexpr int kVelka = 0;
constexpr int kZanoa = 5;

// The animation: 12 frames over 2 seconds, endless.
constexpr float kAnimationSeconds = 2.0f;

}  // namespace

bool KeySet::OpensFinal() const {
  bool middle = true;
  for (int key = kVelka + 1; key < kZanoa; ++key) middle = middle && Has(key);
  const bool outer = Has(kVelka) || Has(kZanoa);
  return middle && outer;
}

TScore::TScore(ScreenHost& host) : host_(host) {}

TScore::~TScore() {
  // The stack may outlive this object: its menu must not call back into it.
  if (menu_) menu_->OnMenuClose = nullptr;
}

KeySet TScore::ReadKeys() {
  KeySet keys;
  for (size_t i = 0; i < kCharacterKeys.size(); ++i) {
    const uint8_t* flag = host_.Player().FindFlag(kCharacterKeys[i]);
    if (flag && *flag) keys.held = static_cast<uint8_t>(keys.held | (1u << i));
  }
  return keys;
}

void TScore::OpenKeyMenu(int32_t pointer_x, int32_t pointer_y) {
  TScnPlay& player = host_.Player();
  TDIBBox& box = host_.Compositor();
  player.Pictures().ShowScreenPicture(Cp932(kKeyMenuPicture));
  if (!menu_) {
    std::unique_ptr<TMenuMan> menu =
        OpenMenuFromArchives(box, player.ResourceArchive(), player.ResourceArchive2(), Cp932(kKeyMenuSet));
    // A missing set is an empty menu: the key menu shows its picture and closes as usual.
    if (!menu) {
      host_.ReportMissing(Cp932(kKeyMenuSet));
      menu = std::make_unique<TMenuMan>(box);
    }
    // The stack owns the menu; the reference here goes with it, whoever destroys it.
    menu->OnMenuClose = [this](TMenuMan& closing) {
      if (menu_ == &closing) menu_ = nullptr;
    };
    menu_ = host_.PushMenu(std::string(kStackName), std::move(menu));
  }
  if (!animation_) {
    animation_ = std::make_unique<CState>();
    animation_->Init(0, kAnimationSeconds, kKeyMenuFrames, CState::kEndless);
    animation_->Reset();
  }
  keys_ = ReadKeys();
  for (int key = 0; key < kKeyMenuKeys; ++key) menu_->SetEnabled(key, keys_.Has(key));
  all_keys_ = keys_.OpensFinal();
  menu_->OnCommand = [this](int ordinal) { Command(ordinal); };
  menu_->OnSound = host_.MenuSound();
  // A focus change redraws the menu, which may cover the animation: it is drawn again at once.
  menu_->OnDraw = [this](TMenuMan&) {
    drawn_frame_ = -1;
    DrawAnimation();
  };
  menu_->MouseMove(pointer_x, pointer_y);
  active_ = true;
  menu_->Draw();
  host_.RequestRedraw();
}

void TScore::CloseKeyMenu() {
  if (menu_) {
    // The menu may outlive this call (the stack frees it once the running handler has returned): it
    // no longer draws the animation nor reports its end here. Its OnCommand may be the caller.
    menu_->OnDraw = nullptr;
    menu_->OnMenuClose = nullptr;
  }
  host_.PopMenu(std::string(kStackName));
  menu_ = nullptr;
  animation_.reset();
  active_ = false;
  drawn_frame_ = -1;
}

void TScore::Command(int ordinal) {
  if (!all_keys_ || ordinal != kKeyMenuFinal) return;
  CloseKeyMenu();
  host_.StartDream();
}

bool TScore::KeyDown(int key) {
  namespace vk = platform::vk;
  if (!active_ || !menu_) return false;
  if (key == vk::kEnter || key == vk::kNumpad0) {
    // Enter chooses only what a click would start; anywhere else it closes the key menu.
    if (!all_keys_ || menu_->Focus() != kKeyMenuFinal) return false;
    return menu_->KeyDown(key);
  }
  if (key == vk::kEscape) return false;
  return menu_->KeyDown(key);
}

void TScore::Frame(uint32_t elapsed_ms) {
  if (!active_ || !all_keys_ || !animation_ || !menu_) return;
  animation_->Advance(static_cast<int32_t>(elapsed_ms));
  DrawAnimation();
}

void TScore::DrawAnimation() {
  if (!active_ || !all_keys_ || !animation_ || !menu_) return;
  const int frame = animation_->CurrentFrame();
  // The same frame again draws the same pixels.
  if (frame == drawn_frame_) return;
  drawn_frame_ = frame;
  TDIBBox& box = host_.Compositor();
  for (TDIBUnit* part : {menu_->GetPartPicture(kKeyMenuUnderAnimation), menu_->GetPartPicture(frame)}) {
    if (part) box.Draw(nullptr, part, part->PosX, part->PosY);
  }
  host_.RequestRedraw();
}

}  // namespace tessel
