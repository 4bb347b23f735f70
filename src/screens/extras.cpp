// The extras screen's sub-screens: each is shown from scratch (its full-screen picture, its frame
// menu, the gallery's page menu) and answers its items through one frame handler.
#include "screens/extras.h"

#include <charconv>
#include <cstdio>

#include "common/text.h"
#include "formats/dib_unit.h"
#include "graphics/compositor.h"
#include "menuman/menu_man.h"
#include "platform/sound_library.h"
#include "scenario/core/scn_play.h"
#include "scenario/pictures/picture_commands.h"
#include "scenario/sound/scenario_sound.h"
#include "screens/screen_data.h"
#include "screens/screen_host.h"

namespace tessel {

namespace {

// Frame set names are joined to kDataFolder in OpenFrame, so "CG.mbf" is opened as "DATA\CG.mbf"
// after conversion to CP932; the pictures are passed to ShowScreenPicture as they stand, once
// converted.
constexpr std::string_view kGalleryPicture = "SYS\\CG";
constexpr std::string_view kMusicPicture = "SYS\\BGM";
constexpr std::string_view kScenesPicture = "SYS\\リスト";
constexpr std::string_view kGalleryFrame = "CG.mbf";
constexpr std::string_view kMusicFrame = "BGM.mbf";
constexpr std::string_view kScenesFrame = "リスト2.mbf";
constexpr std::string_view kEndingsFrame = "ENDリスト.mbf";
constexpr std::string_view kDataFolder = "DATA\\";

// Replay kinds the host is asked for: a scene, an ending.
constexpr int kReplayScene = 2;
constexpr int kReplayEnding = 3;

// A track number from an item name; 1 when the name is not a number.
int TrackNumber(const std::string& name) {
  // The whole name must be read as one integer: "07" gives 7, but "7a", "stop" and an empty name
  // give 1; a leading minus is read, so "-3" gives -3.
  int track = 0;
  const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), track);
  return error == std::errc() && end == name.data() + name.size() ? track : 1;
}

}  // namespace

// Both are held by reference: memory_ keeps the current sub-screen and the gallery page, and is
// owned outside this object.
TExtra::TExtra(ScreenHost& host, ExtrasMemory& memory) : host_(host), memory_(memory) {}

TExtra::~TExtra() = default;

// A buried menu stays alive in dead_menus_, so a menu whose handler called Leave or Start is not
// destroyed under that call; a null menu is skipped.
void TExtra::Bury(std::unique_ptr<TMenuMan> menu) {
  if (menu) dead_menus_.push_back(std::move(menu));
}

// Menus buried earlier are freed first, then the current ones are buried, so the menus of the
// previous sub-screen stay alive until the next Start.
void TExtra::Start(int mode) {
  dead_menus_.clear();
  Bury(std::move(page_menu_));
  Bury(std::move(frame_menu_));
  viewing_ = false;
  ShowScreen(mode);
}

void TExtra::Resume() { DrawMenus(); }

// Any mode other than music, scenes or endings shows the gallery and is stored as kExtrasGallery;
// mode 99, for example, leaves memory_.screen at the gallery.
void TExtra::ShowScreen(int screen) {
  memory_.screen = screen;
  switch (screen) {
    case kExtrasMusic:
      ShowMusic();
      break;
    case kExtrasScenes:
      ShowScenes();
      break;
    case kExtrasEndings:
      ShowEndings();
      break;
    default:
      memory_.screen = kExtrasGallery;
      ShowGallery();
      break;
  }
}

// Every ShowX calls this first, so each showing also has the host apply its music switch.
void TExtra::Leave() {
  // The menus may be running their own handler: they are freed at the next event.
  Bury(std::move(page_menu_));
  Bury(std::move(frame_menu_));
  host_.ApplyMusicSwitch();
}

// When the set is missing, frame_menu_ stays null and the sub-screen runs without a frame; the
// caller's later steps each check it.
void TExtra::OpenFrame(std::string_view file, bool cancel_on_right_click) {
  TScnPlay& player = host_.Player();
  const std::string entry = Cp932(std::string(kDataFolder) + std::string(file));
  frame_menu_ = OpenMenuFromArchives(host_.Compositor(), player.ResourceArchive(), player.ResourceArchive2(), entry);
  if (!frame_menu_) {
    host_.ReportMissing(entry);
    return;
  }
  frame_menu_->cancel_on_right_click = cancel_on_right_click;
  frame_menu_->OnCommand = [this](int index) { FrameCommand(index); };
  frame_menu_->OnSound = host_.MenuSound();
}

// The frame is drawn after the page menu. A stored pointer position (pointer_x_ < 0 means none) is
// replayed on the page menu first, and reaches the frame only when the page menu's MouseMove
// returns false.
void TExtra::DrawMenus() {
  if (page_menu_) page_menu_->Draw();
  if (frame_menu_) frame_menu_->Draw();
  if (pointer_x_ >= 0 && !(page_menu_ && page_menu_->MouseMove(pointer_x_, pointer_y_)) && frame_menu_) {
    frame_menu_->MouseMove(pointer_x_, pointer_y_);
  }
  host_.RequestRedraw();
}

void TExtra::ShowGallery() {
  Leave();
  TScnPlay& player = host_.Player();
  player.Pictures().ShowScreenPicture(Cp932(kGalleryPicture));
  OpenFrame(kGalleryFrame, true);
  // An out-of-range page falls back to 1. Page 3, for example, opens "DATA\CG_p3.mbf" and holds
  // the frame's tab "03".
  if (memory_.gallery_page < 1 || memory_.gallery_page > kGalleryPages) memory_.gallery_page = 1;
  const std::string page_file = std::string(kDataFolder) + "CG_p" + std::to_string(memory_.gallery_page) + ".mbf";
  page_menu_ = OpenMenuFromArchives(host_.Compositor(), player.ResourceArchive(), player.ResourceArchive2(), page_file);
  if (!page_menu_) host_.ReportMissing(page_file);
  if (frame_menu_) {
    char tab[8];
    std::snprintf(tab, sizeof tab, "%02d", memory_.gallery_page);
    frame_menu_->SetHeldByName(tab, true);
  }
  if (page_menu_) {
    page_menu_->cancel_on_right_click = true;
    page_menu_->OnCommand = [this](int index) { ThumbnailCommand(index); };
    page_menu_->OnSound = host_.MenuSound();
    // A thumbnail with nothing seen is locked: disabled, and covered by the frame's free part 0.
    TDIBUnit* cover = frame_menu_ ? frame_menu_->GetPartPicture(0) : nullptr;
    // pictures_ serves as scratch for each thumbnail's list, which is why it is cleared after the
    // loop: no list is left behind for viewing.
    for (int i = 0; i < page_menu_->ItemCount(); ++i) {
      BuildPictureList(page_menu_->GetItemName(i));
      if (!pictures_.empty()) continue;
      page_menu_->SetEnabled(i, false);
      const TDIBUnit* normal = page_menu_->GetNormalPicture(i);
      if (cover && normal) host_.Compositor().Draw(nullptr, cover, normal->PosX, normal->PosY);
    }
    pictures_.clear();
  }
  DrawMenus();
}

void TExtra::ShowMusic() {
  Leave();
  // The music room plays whatever the configuration says of music.
  if (platform::SoundLibrary* library = host_.Player().Sound().Library()) library->SetWSMEnabled(1);
  host_.Player().Pictures().ShowScreenPicture(Cp932(kMusicPicture));
  OpenFrame(kMusicFrame, true);
  // -1 means no track item is checked.
  current_ = -1;
  DrawMenus();
}

void TExtra::EnableEarned(std::string_view prefix, std::string_view flag_prefix) {
  if (!frame_menu_) return;
  // Only disabling happens here, never enabling: an item whose name starts with `prefix` stays
  // enabled only when the flag `flag_prefix` + name exists and is nonzero. "Memory03" is looked up
  // as "__Memory03", and "end2" as "end2".
  for (int i = 0; i < frame_menu_->ItemCount(); ++i) {
    const std::string name = frame_menu_->GetItemName(i);
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    const uint8_t* flag = host_.Player().FindFlag(std::string(flag_prefix) + name);
    if (!flag || !*flag) frame_menu_->SetEnabled(i, false);
  }
}

void TExtra::ShowScenes() {
  Leave();
  host_.Player().Pictures().ShowScreenPicture(Cp932(kScenesPicture));
  OpenFrame(kScenesFrame, true);
  EnableEarned("Memory", "__");
  current_ = -1;
  DrawMenus();
}

void TExtra::ShowEndings() {
  Leave();
  // The ending list has no picture of its own (its frame's base covers the screen) and no cancel.
  OpenFrame(kEndingsFrame, false);
  EnableEarned("end", "");
  current_ = -1;
  DrawMenus();
}

void TExtra::FrameCommand(int index) {
  // Cancel and a missing frame give an empty name. The navigation names are tested before the
  // sub-screen's own items, so they act the same on every sub-screen.
  const std::string name = index == kMenuCancel || !frame_menu_ ? std::string() : frame_menu_->GetItemName(index);
  if (index == kMenuCancel || name == Cp932("タイトル")) {
    host_.ReturnToTitle();
  } else if (name == Cp932("音楽")) {
    ShowScreen(kExtrasMusic);
  } else if (name == "CG") {
    ShowScreen(kExtrasGallery);
  } else if (name == Cp932("リスト")) {
    ShowScreen(kExtrasScenes);
  } else if (name == "END_LIST") {
    ShowScreen(kExtrasEndings);
  } else if (memory_.screen == kExtrasGallery) {
    // The page tabs "01" .. "06".
    const int page = TrackNumber(name);
    // A tab must be two characters: "03" opens page 3 and "1" is ignored. A two-character name
    // that is not a number maps to 1 through TrackNumber and opens page 1.
    if (name.size() == 2 && page >= 1 && page <= kGalleryPages) {
      memory_.gallery_page = page;
      ShowGallery();
    }
  } else if (memory_.screen == kExtrasMusic) {
    MusicCommand(index, name);
  } else if (memory_.screen == kExtrasScenes || memory_.screen == kExtrasEndings) {
    Replay(name);
  }
}

void TExtra::MusicCommand(int index, const std::string& name) {
  platform::SoundLibrary* library = host_.Player().Sound().Library();
  // The previous track's check is removed first. "stop" leaves none checked, and any other item
  // becomes a checked toggle. Item "05" plays track 5, and a name that is not a number plays track
  // 1.
  if (current_ >= 0) frame_menu_->SetChecked(current_, false);
  if (name == "stop") {
    current_ = -1;
    if (library) library->StopWSM();
  } else {
    frame_menu_->SetToggle(index, true);
    frame_menu_->SetChecked(index, true);
    current_ = index;
    // The story's current track stays as it is: the library plays the room's track directly.
    if (library) library->PlayWSM(TrackNumber(name));
  }
  frame_menu_->Draw();
  host_.RequestRedraw();
}

void TExtra::Replay(const std::string& name) {
  // The kind follows the current sub-screen: scenes give kReplayScene, endings give kReplayEnding.
  SetSuspended(true);
  if (platform::SoundLibrary* library = host_.Player().Sound().Library()) library->StopWSM();
  // The host destroys this screen and brings the extras back, in this sub-screen, when it ends.
  host_.StartRecollection(name, memory_.screen == kExtrasScenes ? kReplayScene : kReplayEnding);
}

void TExtra::BuildPictureList(const std::string& name) {
  TScnPlay& player = host_.Player();
  // Each candidate picture name is passed to the player's PictureSeen as the filter.
  pictures_ = GalleryPictureList(name, [&player](const std::string& picture) { return player.PictureSeen(picture); });
}

void TExtra::ThumbnailCommand(int index) {
  if (index == kMenuCancel) {
    host_.ReturnToTitle();
    return;
  }
  // A thumbnail that yields no pictures does nothing. Otherwise viewing starts at its first
  // picture, and current_ now indexes pictures_ rather than a music item.
  if (memory_.screen != kExtrasGallery || !page_menu_) return;
  BuildPictureList(page_menu_->GetItemName(index));
  if (pictures_.empty()) return;
  viewing_ = true;
  current_ = 0;
  viewed_item_ = index;
  ShowPicture();
}

void TExtra::ShowPicture() {
  // current_ must lie within pictures_; ThumbnailCommand and ViewStep only set it that way.
  host_.Player().Pictures().ShowScreenPicture(pictures_[static_cast<size_t>(current_)]);
  host_.RequestRedraw();
}

void TExtra::ViewStep(int index) {
  // Any index outside pictures_, such as -1 or pictures_.size(), ends viewing and rebuilds the
  // gallery. The viewed thumbnail is refocused only when the new page menu has no focus yet.
  if (index >= 0 && index < static_cast<int>(pictures_.size())) {
    current_ = index;
    ShowPicture();
    return;
  }
  viewing_ = false;
  ShowGallery();
  if (page_menu_ && page_menu_->Focus() < 0) FocusItem(page_menu_.get(), viewed_item_);
}

}  // namespace tessel
