// Start-up of the main window: every step from the screen to the idle event, in its order, with the
// message that ends start-up when a check fails.
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "common/text.h"
#include "formats/archive.h"
#include "graphics/compositor.h"
#include "graphics/font_file_memo.h"
#include "graphics/movie_player.h"
#include "graphics/text_layout.h"
#include "platform/sound_library.h"
#include "scenario/core/scn_play.h"
#include "scenario/sound/scenario_sound.h"
#include "shell/data_location.h"
#include "shell/main_form.h"
#include "shell/save_folder.h"
#include "shell/shell_texts.h"

namespace tessel {
namespace {

namespace fs = std::filesystem;

// Opens `name` of the installation folder (whatever its case) with its own reader; none when the
// file is absent or not an archive.
std::unique_ptr<TArcLoad> OpenInstalledArchive(const fs::path& path, platform::MessageBox& messages) {
  if (path.empty()) return nullptr;
  auto archive = std::make_unique<TArcLoad>(&messages);
  if (!archive->OpenArchive(path.string())) return nullptr;
  return archive;
}

// The faces the configuration screen offers, in their order.
std::vector<std::string> OfferedFaces() {
  return {texts::ToCp932(texts::kGothicFace), texts::ToCp932(texts::kMinchoFace)};
}

}  // namespace

TMainForm::TMainForm(platform::Services& services, StartOptions options)
    : services_(services),
      options_(std::move(options)),
      box_(std::make_unique<TDIBBox>()),
      movie_(std::make_unique<MoviePlayer>(services.clock, services.presenter, services.movie_audio)),
      flow_(std::make_unique<GameFlow>(*this)) {
  box_->Random.Seed(services_.seed);
  box_->Movie = movie_.get();
}

bool TMainForm::Fail(std::string_view utf8_text, std::string_view cp932_detail) {
  std::string text = texts::ToCp932(utf8_text);
  if (!cp932_detail.empty()) text.append("\n").append(cp932_detail);
  services_.messages.ShowMessage(texts::ToCp932(texts::kCaption), text);
  startup_failed_ = true;
  return false;
}

bool TMainForm::InitGame() {
  // 1-2. The screen, the vector blend, and the player bound to the compositor.
  box_->CreateScreen(800, 600);
  box_->SetMmx(true);
  player_ = std::make_unique<TScnPlay>(services_);
  player_->AttachCompositor(box_.get());
  // 3. Frames are held until the window is shown.
  frames_held_ = true;
  in_frame_ = true;
  // 4. The caption.
  services_.display.SetCaption(texts::ToCp932(texts::kCaption));
  if (options_.scenario_only) return InitScenarioOnly();
  // 5-6. The desktop must hold the 800 x 600 picture.
  MeasureScreen(true);
  if (desktop_width_ < 800 || desktop_height_ < 600) return Fail(texts::kDesktopTooSmall);
  // 7. The faces offered for the text.
  font_names_ = OfferedFaces();
  // 8-10. Installation and save folders.
  if (!ReadInstallSettings()) return Fail(texts::kNotInstalled);
  // 11-13. The data files (the installation folder stands for the current folder).
  auto located = LocateDataFiles(install_folder_, RemovableMediaBases(), services_.messages, services_.clock,
                                 options_.program_folder);
  if (!located) return Fail(texts::kFilesMissing);
  // The sound library, whose file was found beside the program, is loaded from there now.
  if (!LoadSoundLibrary()) return Fail(texts::kFilesMissing);
  picture_archive_path_ = located->picture_archive_path;
  voice_pack_path_ = located->voice_pack_path;
  music_file_path_ = located->music_file_path;
  opening_movie_path_ = located->opening_movie_path;
  quit_confirmed_ = false;
  // 14. The system file.
  services_.files.SetSaveFolder(save_folder_);
  system_file_.Load(save_folder_, DesktopForcesFullScreen(desktop_width_, desktop_height_));
  surname_ = system_file_.Surname();
  given_name_ = system_file_.GivenName();
  // 15. The sound library, with the music file and the sound settings of the system file.
  player_->Sound().StartLibrary(
      music_file_path_.string(),
      SoundSettings{system_file_.MuteBits(), system_file_.MusicVolume(), system_file_.EffectVolume()});
  // 16. Hooks and the settings of the system file.
  flow_->InstallHooks();
  player_->SetTextSpeed(system_file_.TextSpeed());
  player_->SetAutoTextSpeed(system_file_.TextSpeed());
  player_->SetAutoWait(system_file_.AutoWait());
  // The second wait stays in the system file: the player has no input that uses it.
  player_->SetTransitionQuality(system_file_.TransitionSpeed());
  player_->SetSkipReadOnly(system_file_.SkipScope() == 1);
  // 17. The archives and name tables.
  if (!OpenArchives()) return Fail(texts::kFilesMissing);
  // 18-20. Fonts, text windows, glyph caches and the text switches.
  SetUpFonts();
  box_->Shadow = system_file_.TextShadow();
  box_->Outline = system_file_.TextOutline();
  // 21. The marks.
  system_file_.CopyMarksTo(player_->Marks());
  // 22. The interface sounds "click" and "focus" from the main archive.
  if (TArcLoad* main = player_->ResourceArchive()) player_->Sound().LoadInterfaceSounds(*main);
  // 23. The window menu and the system menu.
  flow_->CreateSystemMenus();
  // 24. The click-wait cursor of the message window.
  LoadClickCursor(true);
  // 25-26. The first frame applies the screen setting.
  frame_start_ = last_frame_start_ = services_.clock.NowMs();
  flow_->SetMode(kModeStarting);
  frames_held_ = true;
  in_frame_ = false;
  // 27. The store for the whole screen around full-screen panels.
  store_unit_ = box_->NewUnit(800, 600, "Store");
  // 28-29. The point overlay over the story (the key menu is made when it first opens).
  flow_->AttachOverlays();
  // 30. Ready: events are handled from now on.
  ready_ = true;
  return true;
}

bool TMainForm::LoadSoundLibrary() {
  std::string problem;
  if (services_.sound.Load(options_.program_folder, &problem)) return true;
  std::fprintf(stderr, "tessel: the sound library cannot be used: %s\n", problem.c_str());
  return false;
}

void TMainForm::LoadClickCursor(bool report) {
  TArcLoad* main = player_->ResourceArchive();
  if (!main || !main->OpenEntry(texts::ToCp932("data\\クリック.bal"), report)) return;
  const platform::FileHandle handle = main->Handle;
  const uint32_t size = main->EntrySize;
  main->ReleaseEntry();  // the compositor takes the handle over
  box_->LoadBalloon(handle, size, "CURSOR");
}

bool TMainForm::ReadInstallSettings() {
  const platform::InstallSettings& install = services_.install;
  fs::path folder = install.folder ? fs::path(*install.folder) : options_.default_install_folder;
  if (folder.empty()) return false;
  install_folder_ = folder;
  save_folder_ = ChooseSaveFolder(install_folder_, install.save_folder,
                                  IsInstalledFolder(install_folder_, options_.installed_data_folder));
  services_.files.SetInstallFolder(install_folder_);
  return true;
}

fs::path TMainForm::InstalledFile(std::string_view name) const {
  return services_.files.FindInstalled(name).value_or(fs::path());
}

bool TMainForm::OpenArchives() {
  platform::MessageBox& messages = services_.messages;
  auto scenario = OpenInstalledArchive(InstalledFile(kScenarioArchiveFile), messages);
  auto pictures = OpenInstalledArchive(picture_archive_path_, messages);
  auto main = OpenInstalledArchive(InstalledFile(kMainArchiveFile), messages);
  auto second = OpenInstalledArchive(InstalledFile(kSecondArchiveFile), messages);
  // The scenario and the main archive are what the game cannot run without; the others were found
  // by name and may still be damaged, which leaves their contents out.
  if (!scenario || !main) return false;
  player_->AttachArchives(std::move(scenario), std::move(main), std::move(second), std::move(pictures));
  player_->LoadTables();
  std::error_code error;
  player_->Sound().SetVoicePackPath(fs::exists(voice_pack_path_, error) ? voice_pack_path_.string() : std::string());
  return true;
}

void TMainForm::SetUpFonts() {
  // 18. The stored face if it is offered, else the gothic face (appended when missing).
  font_name_ = system_file_.FontFace();
  auto index_of = [&](const std::string& face) {
    for (size_t i = 0; i < font_names_.size(); ++i) {
      if (font_names_[i] == face) return static_cast<int>(i);
    }
    return -1;
  };
  font_index_ = index_of(font_name_);
  if (font_index_ < 0) {
    font_name_ = texts::ToCp932(texts::kGothicFace);
    font_index_ = index_of(font_name_);
    if (font_index_ < 0) {
      font_names_.push_back(font_name_);
      font_index_ = static_cast<int>(font_names_.size()) - 1;
    }
  }
  // The files the faces resolved to last time spare the fontconfig lookup while they are unchanged.
  if (!options_.scenario_only) font_memo_ = UseFontMemo(save_folder_ / kFontMemoFileName);
  box_->MainFont.Name = font_name_;
  box_->MainFont.Height = -28;
  box_->SetupMainCache(1024);
  // 19-20. The nine text windows; the dialogue window's frame picture is remembered.
  CreateTextWindows(*box_, font_name_, player_->ResourceArchive());
  if (tagTXTLAYOUT* event_window = box_->FindLayout(texts::ToCp932(texts::kEventWindow)))
    event_window_bitmap_ = event_window->Frame;
  box_->AntiAlias = true;
}

bool TMainForm::InitScenarioOnly() {
  install_folder_ = options_.default_install_folder;
  services_.files.SetInstallFolder(install_folder_);
  font_names_ = OfferedFaces();
  auto scenario = OpenInstalledArchive(InstalledFile(kScenarioArchiveFile), services_.messages);
  if (!scenario) return Fail(texts::kFilesMissing, (install_folder_ / "tessel.scb").string());
  player_->AttachArchives(std::move(scenario),
                          OpenInstalledArchive(InstalledFile(kMainArchiveFile), services_.messages),
                          OpenInstalledArchive(InstalledFile(kSecondArchiveFile), services_.messages),
                          OpenInstalledArchive(InstalledFile(kPictureArchiveFile), services_.messages));
  player_->LoadTables();
  if (!LoadSoundLibrary()) return Fail(texts::kFilesMissing);
  // Sound with the first-run settings, so that a scenario tried out alone is heard.
  player_->Sound().StartLibrary(InstalledFile(kMusicFile).string(), SoundSettings{});
  player_->Sound().SetVoicePackPath(InstalledFile(kVoicePackFile).string());
  if (TArcLoad* main = player_->ResourceArchive()) player_->Sound().LoadInterfaceSounds(*main);
  player_->hooks.Paint = [this](TScnPlay&) { PlayerPaint(); };
  SetUpFonts();
  LoadClickCursor(false);
  frame_start_ = last_frame_start_ = services_.clock.NowMs();
  flow_->SetMode(kModeStarting);
  in_frame_ = false;
  ready_ = true;
  return true;
}

}  // namespace tessel
