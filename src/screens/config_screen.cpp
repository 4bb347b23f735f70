// The configuration screen: opening it, the checks of the stored settings and what each click applies.
#include "screens/config_screen.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>

#include "common/text.h"
#include "graphics/compositor.h"
#include "menuman/menu_man.h"
#include "scenario/core/scn_play.h"
#include "scenario/pictures/picture_commands.h"
#include "scenario/sound/scenario_sound.h"
#include "screens/screen_data.h"
#include "screens/screen_host.h"
#include "screens/system_file.h"

namespace tessel {

namespace {

constexpr std::string_view kConfigPicture = "SYS\\コンフィグ";
constexpr std::string_view kConfigMenu = "Data\\コンフィグ.mbf";
constexpr std::string_view kSampleWindow = "設定";
constexpr std::string_view kTitleDialog = "タイトルダイアログ.mbf";
constexpr int32_t kSampleColour = 15;
constexpr int kVolumeSteps = 10;
constexpr int kVolumeStep = 11;
constexpr int kWaitParts = 10;
constexpr int kWaitStep = 10;

// The number of a part named `prefix` + two digits; 0 for any other name.
int NumberOf(std::string_view name, std::string_view prefix) {
  if (name.size() != prefix.size() + 2 || !name.starts_with(prefix)) return 0;
  int number = 0;
  const char* first = name.data() + prefix.size();
  const auto [end, error] = std::from_chars(first, first + 2, number);
  return error == std::errc() && end == first + 2 ? number : 0;
}

// The on/off pairs and their mute bits.
struct Switch {
  std::string_view on, off;
  uint8_t bit;
};
constexpr std::array<Switch, 4> kSwitches = {{
    {"sound_on", "sound_off", 1},
    {"effect1_on", "effect1_off", 4},
    {"effect2_on", "effect2_off", 2},
    {"voice_char1_on", "voice_char1_off", 8},
}};

// The four volumes, each offered in ten steps of 11.
struct Volume {
  std::string_view prefix;
  int (SystemFile::*get)() const;
  void (SystemFile::*set)(int);
};
constexpr std::array<Volume, 4> kVolumes = {{
    {"sound_", &SystemFile::MusicVolume, &SystemFile::SetMusicVolume},
    {"effect1_", &SystemFile::EffectVolume, &SystemFile::SetEffectVolume},
    {"effect2_", &SystemFile::VoiceVolume, &SystemFile::SetVoiceVolume},
    {"voice_char1_", &SystemFile::FirstCharacterVoiceVolume, &SystemFile::SetFirstCharacterVoiceVolume},
}};

}  // namespace

std::string ConfigPartName(std::string_view prefix, int number) {
  char digits[8];
  std::snprintf(digits, sizeof digits, "%02d", number % 100);
  return std::string(prefix) + digits;
}

TConfig::TConfig(ScreenHost& host) : host_(host) {}

TConfig::~TConfig() {
  // The menu may outlive the screen on the host's stack: it must not call back into it.
  if (menu_) {
    menu_->OnCommand = nullptr;
    menu_->OnDraw = nullptr;
    menu_->OnMenuClose = nullptr;
  }
}

int TConfig::Find(std::string_view item_name) const { return menu_ ? menu_->FindItem(item_name) : -1; }

void TConfig::Open(const ConfigOptions& options) {
  TScnPlay& player = host_.Player();
  TDIBBox& box = host_.Compositor();
  font_names_ = options.font_names;
  editing_font_ = options.font_name;
  font_changed_ = false;
  over_story_ = options.over_story;
  if (!player.Pictures().ShowScreenPicture(Cp932(kConfigPicture))) host_.ReportMissing(Cp932(kConfigPicture));
  std::unique_ptr<TMenuMan> menu =
      OpenMenuFromArchives(box, player.ResourceArchive(), player.ResourceArchive2(), Cp932(kConfigMenu));
  if (!menu) {
    // A missing set is an empty menu: the picture shows, and a right click or Escape closes it.
    host_.ReportMissing(Cp932(kConfigMenu));
    menu = std::make_unique<TMenuMan>(box);
    menu->SetShown(true);
    menu->SetActive(true);
  }
  // The screen as it now is (with the set's own base, if it has one) is the picture every draw of
  // the menu starts from, so that translucent buttons are laid over it afresh each time.
  if (box.Screen) {
    std::unique_ptr<TDIBUnit> backdrop = box.Screen->Clone();
    if (TDIBUnit* base = menu->GetBase()) box.Draw(backdrop.get(), base, base->PosX, base->PosY);
    menu->SetBase(backdrop.get());
    menu->attached_picture = std::move(backdrop);
  }
  menu_ = host_.PushMenu(Cp932(kConfigMenuName), std::move(menu));
  menu_->OnSound = host_.MenuSound();
  menu_->OnCommand = [this](int index) { Click(index); };
  menu_->OnDraw = [this](TMenuMan&) { DrawSample(); };
  menu_->OnMenuClose = [this](TMenuMan&) { menu_ = nullptr; };
  // Saving and loading from here only make sense over a running story.
  for (std::string_view item : {"select_01", "select_02", "select_03"}) menu_->SetEnabled(Find(item), over_story_);
  // The sample's window shares its glyph cache with the windows of its size: it changes face only
  // when it must.
  tagTXTLAYOUT* sample = box.FindLayout(Cp932(kSampleWindow));
  if (sample && sample->Font.Name != editing_font_) box.SetLayoutFont(sample, editing_font_);
  CheckSettings();
  menu_->cancel_on_right_click = true;
  Redraw();
}

void TConfig::MenuClosed() {
  if (!menu_) return;
  menu_->OnMenuClose = nullptr;
  menu_ = nullptr;
}

void TConfig::Redraw() {
  if (menu_) menu_->Draw();
  host_.RequestRedraw();
}

void TConfig::CheckNumbered(std::string_view prefix, int number, int count) {
  for (int n = 1; n <= count; ++n) menu_->SetChecked(Find(ConfigPartName(prefix, n)), n == number);
}

void TConfig::CheckPair(std::string_view on, std::string_view off, bool first) {
  menu_->SetChecked(Find(on), first);
  menu_->SetChecked(Find(off), !first);
}

int TConfig::LastWaitPart() const {
  for (int n = kWaitParts; n > 1; --n) {
    if (Find(ConfigPartName("wait_", n)) >= 0) return n;
  }
  return 1;
}

void TConfig::CheckSettings() {
  const SystemFile& system = host_.System();
  const TScnPlay& player = host_.Player();
  CheckPair("skip_01", "skip_02", player.SkipReadOnly());
  const int speed = system.TextSpeed();
  CheckNumbered("speed_", speed >= 0 && speed <= 3 ? 4 - speed : 0, 4);
  // The part of the stored wait, or the last part the set has for a longer wait, so that what is
  // checked is always the part whose click gives the stored value.
  CheckNumbered("wait_", std::min(std::max(system.AutoWait(), 0) / kWaitStep + 1, LastWaitPart()), kWaitParts);
  const uint8_t mute = system.MuteBits();
  for (const Switch& s : kSwitches) CheckPair(s.on, s.off, (mute & s.bit) == 0);
  for (const Volume& v : kVolumes) {
    CheckNumbered(v.prefix, std::min((system.*v.get)() / kVolumeStep, kVolumeSteps - 1) + 1, kVolumeSteps);
  }
  CheckPair("effect3_01", "effect3_02", system.TransitionSpeed() == 1);
  CheckPair("screen_01", "screen_02", !host_.FullScreen());
}

void TConfig::Click(int index) {
  if (!menu_) return;
  if (index == kMenuCancel) {
    host_.CloseConfig();
    return;
  }
  const std::string name = menu_->GetItemName(index);
  if (name == "Back" || name == "select_01") {
    host_.CloseConfig();
  } else if (name == "Title") {
    // The screen stays open under the dialog; a yes closes it on the way to the title.
    host_.OpenDialog(Cp932(kTitleDialog), kDialogTitle, true);
  } else if (name == "select_02" || name == "select_03") {
    host_.CloseConfig();
    host_.OpenSaveLoad(name == "select_02");
  } else if (ApplySetting(name)) {
    CheckSettings();
    Redraw();
  }
}

bool TConfig::ApplySetting(const std::string& name) {
  SystemFile& system = host_.System();
  TScnPlay& player = host_.Player();
  ScenarioSound& sound = player.Sound();
  if (name == "skip_01" || name == "skip_02") {
    const bool read_only = name == "skip_01";
    player.SetSkipReadOnly(read_only);
    system.SetSkipScope(read_only ? 1 : 0);
    return true;
  }
  if (const int n = NumberOf(name, "speed_"); n >= 1 && n <= 4) {
    system.SetTextSpeed(4 - n);
    player.SetTextSpeed(system.TextSpeed());
    player.SetAutoTextSpeed(system.TextSpeed());
    return true;
  }
  if (const int n = NumberOf(name, "wait_"); n >= 1) {
    system.SetAutoWait((n - 1) * kWaitStep);  // kept within the stored range
    player.SetAutoWait(system.AutoWait());
    return true;
  }
  for (const Switch& s : kSwitches) {
    if (name != s.on && name != s.off) continue;
    const bool on = name == s.on;
    system.SetMuteBits(on ? system.MuteBits() & ~s.bit : system.MuteBits() | s.bit);
    // Voices read their bits when the next one is about to play.
    if (s.bit == 1) sound.SetMusicEnabled(on);
    if (s.bit == 4) sound.SetEffectsEnabled(on);
    return true;
  }
  for (const Volume& v : kVolumes) {
    const int n = NumberOf(name, v.prefix);
    if (n < 1 || n > kVolumeSteps) continue;
    (system.*v.set)((n - 1) * kVolumeStep);
    if (v.set == &SystemFile::SetMusicVolume) sound.SetMusicVolume(system.MusicVolume());
    if (v.set == &SystemFile::SetEffectVolume) sound.SetEffectVolume(system.EffectVolume());
    return true;
  }
  if (name == "effect3_01" || name == "effect3_02") {
    system.SetTransitionSpeed(name == "effect3_01" ? 1 : 0);
    player.SetTransitionQuality(system.TransitionSpeed());
    return true;
  }
  if (name == "screen_01" || name == "screen_02") {
    const bool full = name == "screen_02";
    if (host_.FullScreen() != full) host_.SetFullScreen(full);
    return true;
  }
  if (name == "font_up" || name == "font_dw") {
    StepFont(name == "font_dw" ? 1 : -1);
    return true;
  }
  return false;
}

void TConfig::StepFont(int step) {
  const auto at = std::find(font_names_.begin(), font_names_.end(), editing_font_);
  if (at == font_names_.end()) return;
  const auto next = (at - font_names_.begin()) + step;
  // At either end nothing happens.
  if (next < 0 || next >= static_cast<std::ptrdiff_t>(font_names_.size())) return;
  editing_font_ = font_names_[static_cast<size_t>(next)];
  font_changed_ = true;
  TDIBBox& box = host_.Compositor();
  if (tagTXTLAYOUT* sample = box.FindLayout(Cp932(kSampleWindow))) box.SetLayoutFont(sample, editing_font_);
}

void TConfig::DrawSample() {
  TDIBBox& box = host_.Compositor();
  tagTXTLAYOUT* sample = box.FindLayout(Cp932(kSampleWindow));
  if (!sample || editing_font_.empty()) return;
  const int32_t saved = box.ColourIndex;
  box.ColourIndex = kSampleColour;
  box.StartText(sample, 0, editing_font_);
  box.DrawText(nullptr, sample);
  box.ColourIndex = saved;
}

}  // namespace tessel
