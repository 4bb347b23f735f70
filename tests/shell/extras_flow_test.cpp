// The extras over the sample game: the gallery's locked and open thumbnails and the viewer's steps,
// the music room's tracks with the music switch set back, scene and ending replays that come back
// to their list, the gallery page kept from one visit to the next, and picture sets lacking parts.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/text.h"
#include "flow_steps.h"
#include "formats/archive.h"
#include "formats/picture_set.h"
#include "menuman/menu_man.h"
#include "platform/file_io.h"
#include "platform/input.h"
#include "sample_play.h"
#include "scenario/core/scn_play.h"
#include "scenario/pictures/picture_commands.h"
#include "scenario/sound/scenario_sound.h"
#include "screens/extras.h"
#include "screens/system_file.h"

namespace tessel::test {
namespace {

namespace fs = std::filesystem;
namespace vk = platform::vk;

// Centres of the sample's extras items (art/extras.cpp, sets/CG.mbf.txt and its neighbours).
namespace ex {
inline constexpr Point kGallery{110, 110};
inline constexpr Point kMusic{110, 160};
inline constexpr Point kScenes{110, 210};
inline constexpr Point kEndings{110, 260};
inline constexpr Point kTitle{110, 550};
inline constexpr Point kTab2{110, 338};
inline constexpr Point kThumb1{330, 200};  // "kakera", page 1
inline constexpr Point kThumb2{510, 200};  // "yoru", page 1
inline constexpr Point kRow1{510, 142};    // track 1, Memory01, end01
inline constexpr Point kRow2{510, 202};    // track 2, Memory02, end02
inline constexpr Point kRow3{510, 262};    // track 3, Memory03
inline constexpr Point kStop{510, 402};
}  // namespace ex

std::string Cp932(std::string_view utf8) { return Utf8ToCp932(utf8).value_or(std::string(utf8)); }

TExtra* Extras(ShellFixture& shell) { return dynamic_cast<TExtra*>(shell.form->Flow().Screen()); }

// From the title: the extras page, then its gallery item.
bool OpenGalleryFromTitle(ShellFixture& shell) {
  ClickAt(shell, at::kTitleExtras);
  ClickAt(shell, at::kTitleCg);
  shell.RunFrames(1);
  return shell.form->Mode() == kModeExtras && Extras(shell) != nullptr;
}

// The screen shows exactly `picture` (drawn again over it, nothing changes).
bool ShowsPicture(ShellFixture& shell, const std::string& picture) {
  const auto before = ScreenCopy(shell);
  shell.form->Player().Pictures().ShowScreenPicture(picture);
  return SamePixels(*before, *ScreenCopy(shell));
}

// A w x h area of the screen as it is now.
std::vector<uint8_t> Area(ShellFixture& shell, Point at, int w, int h) {
  const auto screen = ScreenCopy(shell);
  std::vector<uint8_t> pixels;
  for (int y = at.y; y < at.y + h; ++y) {
    for (int x = at.x; x < at.x + w; ++x) {
      const uint8_t* p = screen->PixelAt(x, y);
      pixels.insert(pixels.end(), p, p + 3);
    }
  }
  return pixels;
}

TEST(Extras, TheGalleryLocksUnseenThumbnailsAndTheViewerStepsThroughTheSeenVariants) {
  ShellFixture shell;
  ASSERT_TRUE(StartAtTitle(shell));
  TScnPlay& player = shell.form->Player();
  // Nothing seen: every thumbnail of the page is locked under the cover.
  ASSERT_TRUE(OpenGalleryFromTitle(shell));
  TExtra* extras = Extras(shell);
  ASSERT_NE(extras->PageMenu(), nullptr);
  ASSERT_EQ(extras->PageMenu()->ItemCount(), 2);
  EXPECT_FALSE(extras->PageMenu()->GetEnabled(0));
  EXPECT_FALSE(extras->PageMenu()->GetEnabled(1));
  EXPECT_EQ(Area(shell, {250, 130}, 160, 150), Area(shell, {430, 130}, 160, 150));
  ClickAt(shell, ex::kThumb1);
  EXPECT_FALSE(extras->Viewing());

  // Two variants of "kakera" seen, its base not; "yoru" itself seen.
  for (const char* picture : {"EV\\kakera_b", "EV\\kakera_a", "EV\\yoru"}) player.MarkPictureSeen(picture);
  extras->Start(kExtrasGallery);
  shell.RunFrames(1);
  EXPECT_TRUE(extras->PageMenu()->GetEnabled(0));
  EXPECT_TRUE(extras->PageMenu()->GetEnabled(1));
  EXPECT_NE(Area(shell, {250, 130}, 160, 150), Area(shell, {430, 130}, 160, 150));
  shell.Move(700, 560);  // nothing focused
  const auto gallery = ScreenCopy(shell);

  // The viewer: the variants in letter order, a click each, then back to the same page.
  ClickAt(shell, ex::kThumb1);
  ASSERT_TRUE(extras->Viewing());
  EXPECT_EQ(extras->PictureList(), (std::vector<std::string>{"EV\\kakera_a", "EV\\kakera_b"}));
  EXPECT_EQ(extras->Current(), 0);
  EXPECT_TRUE(ShowsPicture(shell, "EV\\kakera_a"));
  ClickAt(shell, ex::kThumb1);
  EXPECT_EQ(extras->Current(), 1);
  EXPECT_TRUE(ShowsPicture(shell, "EV\\kakera_b"));
  ClickAt(shell, ex::kThumb1);
  EXPECT_FALSE(extras->Viewing());
  shell.Move(700, 560);  // away from the thumbnails, as before the viewer
  shell.RunFrames(1);
  EXPECT_TRUE(SamePixels(*ScreenCopy(shell), *gallery));

  // By keys: Enter on the focused thumbnail, Right steps on, Escape leaves at once.
  shell.Key(vk::kDown);
  shell.Key(vk::kRight);
  ASSERT_EQ(extras->PageMenu()->Focus(), 1);
  shell.Key(vk::kEnter);
  ASSERT_TRUE(extras->Viewing());
  EXPECT_EQ(extras->PictureList(), std::vector<std::string>{"EV\\yoru"});
  EXPECT_TRUE(ShowsPicture(shell, "EV\\yoru"));
  shell.Key(vk::kEscape);
  EXPECT_FALSE(extras->Viewing());
  EXPECT_EQ(shell.form->Mode(), kModeExtras);
  // The right button in the viewer returns to the gallery too.
  ClickAt(shell, ex::kThumb2);
  ASSERT_TRUE(extras->Viewing());
  ClickAt(shell, ex::kThumb2, platform::button::kRight);
  EXPECT_FALSE(extras->Viewing());
  EXPECT_EQ(shell.form->Mode(), kModeExtras);
  EXPECT_TRUE(shell.MessagesUtf8().empty());
}

TEST(Extras, TheMusicRoomPlaysATrackAndStopsWithMusicOnOnlyWhileInIt) {
  ShellFixture shell;
  ASSERT_TRUE(StartAtTitle(shell));
  // Music is switched off in the configuration.
  SystemFile& system = shell.form->System();
  system.SetMuteBits(system.MuteBits() | 1);
  ASSERT_TRUE(OpenGalleryFromTitle(shell));
  TExtra* extras = Extras(shell);
  shell.sound.calls.clear();
  ClickAt(shell, ex::kMusic);
  ASSERT_EQ(extras->Screen(), kExtrasMusic);
  EXPECT_EQ(shell.sound.CallsStartingWith("SetWSMEnabled").back(), "SetWSMEnabled 1");
  TMenuMan* menu = extras->FrameMenu();
  const int track3 = menu->FindItem("3");
  ClickAt(shell, ex::kRow3);
  EXPECT_EQ(shell.sound.CallsStartingWith("PlayWSM").back(), "PlayWSM 3");
  EXPECT_TRUE(menu->GetChecked(track3));
  EXPECT_EQ(extras->Current(), track3);
  // Track 1 replaces it: one checked item at a time.
  ClickAt(shell, ex::kRow1);
  EXPECT_EQ(shell.sound.CallsStartingWith("PlayWSM").back(), "PlayWSM 1");
  EXPECT_FALSE(menu->GetChecked(track3));
  EXPECT_TRUE(menu->GetChecked(menu->FindItem("1")));
  ClickAt(shell, ex::kStop);
  EXPECT_EQ(shell.sound.calls.back(), "StopWSM");
  EXPECT_EQ(extras->Current(), -1);
  for (int i = 0; i < menu->ItemCount(); ++i) EXPECT_FALSE(menu->GetChecked(i)) << i;
  // The story's track is not the room's.
  EXPECT_EQ(shell.form->Player().Sound().CurrentTrack(), 26);

  // Leaving the room sets the switch back to the configuration's: off.
  ClickAt(shell, ex::kGallery);
  EXPECT_EQ(shell.sound.CallsStartingWith("SetWSMEnabled").back(), "SetWSMEnabled 0");
}

struct ReplayCase {
  const char* name;
  const char* item;  // the replay file and list item
  const char* flag;  // the key flag that earns it
  Point switch_at;   // the list's switch item
  Point item_at;     // the item in the list
  int screen;        // the sub-screen it comes back to
};

class ExtrasReplay : public testing::TestWithParam<ReplayCase> {};

TEST_P(ExtrasReplay, PlaysTheEarnedItemAndComesBackToItsList) {
  const ReplayCase& c = GetParam();
  ShellFixture shell;
  ASSERT_TRUE(StartAtTitle(shell));
  TScnPlay& player = shell.form->Player();
  ASSERT_TRUE(OpenGalleryFromTitle(shell));
  ClickAt(shell, c.switch_at);
  TExtra* extras = Extras(shell);
  ASSERT_EQ(extras->Screen(), c.screen);
  const int item = extras->FrameMenu()->FindItem(c.item);
  ASSERT_GE(item, 0);
  EXPECT_FALSE(extras->FrameMenu()->GetEnabled(item));
  ClickAt(shell, c.item_at);
  ASSERT_EQ(shell.form->Mode(), kModeExtras);

  // Earned: the item opens the replay.
  uint8_t* flag = player.FindFlag(c.flag);
  ASSERT_NE(flag, nullptr);
  *flag = 1;
  ClickAt(shell, c.switch_at);
  extras = Extras(shell);
  EXPECT_TRUE(extras->FrameMenu()->GetEnabled(item));
  ClickAt(shell, c.item_at);
  ASSERT_EQ(shell.form->Mode(), kModeRecollection);
  EXPECT_TRUE(player.FileSeen(c.item));
  ASSERT_TRUE(shell.PlayUntil([&](TScnPlay&) { return shell.form->Mode() == kModeExtras; }, 400, 200));
  shell.RunFrames(1);
  extras = Extras(shell);
  ASSERT_NE(extras, nullptr);
  EXPECT_EQ(extras->Screen(), c.screen);
  EXPECT_FALSE(player.Running());
  EXPECT_TRUE(shell.MessagesUtf8().empty());
  // A replay saves nothing by itself (the dream's chapter start skips its automatic save).
  EXPECT_FALSE(fs::exists(shell.SaveFolder() / "TSL_37.Sav"));
}

INSTANTIATE_TEST_SUITE_P(
    Extras, ExtrasReplay,
    testing::Values(ReplayCase{"Scene", "Memory03", "__Memory03", ex::kScenes, ex::kRow3, kExtrasScenes},
                    ReplayCase{"Ending", "end01", "end01", ex::kEndings, ex::kRow1, kExtrasEndings},
                    ReplayCase{"Dream", "end02", "end02", ex::kEndings, ex::kRow2, kExtrasEndings}),
    [](const testing::TestParamInfo<ReplayCase>& param_info) { return param_info.param.name; });

TEST(Extras, TheEndingListIgnoresTheRightButtonAndEscape) {
  ShellFixture shell;
  ASSERT_TRUE(StartAtTitle(shell));
  ASSERT_TRUE(OpenGalleryFromTitle(shell));
  ClickAt(shell, ex::kEndings);
  ClickAt(shell, {600, 500}, platform::button::kRight);
  shell.Key(vk::kEscape);
  shell.RunFrames(1);
  ASSERT_EQ(shell.form->Mode(), kModeExtras);
  EXPECT_EQ(Extras(shell)->Screen(), kExtrasEndings);
  // The way out by keys: the focus onto "タイトル" and Enter.
  TMenuMan* menu = Extras(shell)->FrameMenu();
  const int title = menu->FindItem(Cp932("タイトル"));
  for (int i = 0; i < 8 && menu->Focus() != title; ++i) shell.Key(vk::kDown);
  ASSERT_EQ(menu->Focus(), title);
  shell.Key(vk::kEnter);
  shell.RunFrames(1);
  EXPECT_EQ(shell.form->Mode(), kModeTitle);
}

TEST(Extras, TheGalleryPageStaysForTheNextVisit) {
  ShellFixture shell;
  ASSERT_TRUE(StartAtTitle(shell));
  ASSERT_TRUE(OpenGalleryFromTitle(shell));
  ClickAt(shell, ex::kTab2);
  TExtra* extras = Extras(shell);
  TMenuMan* frame = extras->FrameMenu();
  EXPECT_TRUE(frame->Item(frame->FindItem("02"))->held);
  EXPECT_EQ(extras->PageMenu()->GetItemName(0), "yume");
  // Out to the title by the right button, in again from the title's gallery item.
  ClickAt(shell, {600, 500}, platform::button::kRight);
  ASSERT_EQ(shell.form->Mode(), kModeTitle);
  ASSERT_TRUE(OpenGalleryFromTitle(shell));
  extras = Extras(shell);
  frame = extras->FrameMenu();
  EXPECT_TRUE(frame->Item(frame->FindItem("02"))->held);
  EXPECT_FALSE(frame->Item(frame->FindItem("01"))->held);
  EXPECT_EQ(extras->PageMenu()->GetItemName(0), "yume");
}

TEST(Extras, TheSampleStoryEarnsItsScenesItsEndingAndItsPictures) {
  // The first chapter played to its end by the keyboard, the first answer of its choice (amber).
  KeyPlay play([](ShellFixture& shell, int key) { shell.Key(key); }, vk::kDown, {vk::kSpace, vk::kEnter});
  play.TitleToStory();
  if (HasFatalFailure()) return;
  play.PlayToTheTitle();
  if (HasFatalFailure()) return;
  TScnPlay& player = play.Player();
  for (const char* flag : {"__Memory01", "__Memory02", "__Memory03", "end01"}) {
    ASSERT_NE(player.FindFlag(flag), nullptr) << flag;
    EXPECT_EQ(*player.FindFlag(flag), 1) << flag;
  }
  EXPECT_EQ(*player.FindFlag("end02"), 0);  // the dream is not played yet
  for (const char* picture : {"EV\\kakera", "EV\\kakera_a", "EV\\yoru"})
    EXPECT_TRUE(player.PictureSeen(picture)) << picture;
  EXPECT_FALSE(player.PictureSeen("EV\\kakera_b"));
  // The scene list offers all three scenes; the gallery's first page both thumbnails.
  play.Flow().OpenExtras(kExtrasScenes);
  TMenuMan* list = Extras(play.shell)->FrameMenu();
  for (const char* scene : {"Memory01", "Memory02", "Memory03"}) EXPECT_TRUE(list->GetEnabled(list->FindItem(scene)));
  play.Flow().OpenExtras(kExtrasGallery);
  TMenuMan* page = Extras(play.shell)->PageMenu();
  EXPECT_TRUE(page->GetEnabled(0));
  EXPECT_TRUE(page->GetEnabled(1));
}

// ---- picture sets lacking parts

// The sample's tessel.arc with `changes` applied: an entry named there is left out when its parts
// list is empty, otherwise rebuilt from the sample's set without the parts listed.
struct SetChange {
  std::string entry;               // UTF-8
  std::vector<std::string> parts;  // UTF-8 part names to leave out; empty: the whole set
};

bool InstallChangedArchive(ShellFixture& shell, const std::vector<SetChange>& changes) {
  const std::string source = (fs::path(TESSEL_BINARY_DIR) / "game" / "data" / "tessel.arc").string();
  TArcLoad archive;
  if (!archive.OpenArchive(source)) return false;
  std::ifstream in(source, std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<ArchiveEntry> entries;
  const auto listings = archive.ListEntries();
  if (!listings) return false;
  for (const ArchiveListing& listing : *listings) {
    ArchiveEntry entry{listing.Name, std::vector<uint8_t>(bytes.begin() + listing.Offset,
                                                          bytes.begin() + listing.Offset + listing.Size)};
    const auto change = std::find_if(changes.begin(), changes.end(),
                                     [&](const SetChange& c) { return Cp932(c.entry) == listing.Name; });
    if (change != changes.end()) {
      if (change->parts.empty()) continue;
      TMBF set;
      platform::FileHandle handle = platform::OpenRead(source);
      platform::SeekTo(handle, listing.Offset);
      if (!set.Load(source, handle, listing.Size)) return false;
      std::optional<PictureSetEntry> base;
      if (set.Base) base = PictureSetEntry{"", set.Base.get(), PictureFormat::BC, {}};
      std::vector<PictureSetEntry> parts;
      for (int i = 0; i < set.PartCount(); ++i) {
        const std::string& name = set.Parts[static_cast<size_t>(i)].Name;
        const bool dropped = std::any_of(change->parts.begin(), change->parts.end(),
                                         [&](const std::string& p) { return Cp932(p) == name; });
        if (!dropped) parts.push_back({name, set.Part(i), PictureFormat::BC, {}});
      }
      entry.Data = WritePictureSet(base, parts);
    }
    entries.push_back(std::move(entry));
  }
  const std::vector<uint8_t> image = WriteArchive(entries);
  std::ofstream out(shell.install_folder / "tessel.arc", std::ios::binary);
  out.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
  return !image.empty() && out.good();
}

TEST(Extras, SetsLackingPartsLeaveThosePartsOutAndTheRestWorks) {
  ShellFixture shell({"tessel.arc"});
  // The gallery without its cover and its first tab, without page 2 at all, the music room
  // without track 1's pictures.
  ASSERT_TRUE(InstallChangedArchive(shell, {{"DATA\\CG.mbf", {"P_lock", "N_01", "F_01", "S_01"}},
                                            {"DATA\\CG_p2.mbf", {}},
                                            {"DATA\\BGM.mbf", {"N_1", "F_1", "S_1"}}}));
  ASSERT_TRUE(StartAtTitle(shell));
  shell.form->Player().MarkPictureSeen("EV\\yoru");
  ASSERT_TRUE(OpenGalleryFromTitle(shell));
  TExtra* extras = Extras(shell);
  // No cover: the locked thumbnail is left as the screen was; the open one still opens.
  EXPECT_FALSE(extras->PageMenu()->GetEnabled(0));
  ClickAt(shell, ex::kThumb2);
  ASSERT_TRUE(extras->Viewing());
  ClickAt(shell, ex::kThumb2);
  EXPECT_FALSE(extras->Viewing());
  // Page 2 has no set: the page shows its tab held and no thumbnails.
  ClickAt(shell, ex::kTab2);
  EXPECT_EQ(extras->PageMenu(), nullptr);
  EXPECT_EQ(shell.form->Mode(), kModeExtras);
  // The music room plays the tracks it has.
  ClickAt(shell, ex::kMusic);
  EXPECT_EQ(extras->FrameMenu()->FindItem("1"), -1);
  ClickAt(shell, ex::kRow3);
  EXPECT_EQ(shell.sound.CallsStartingWith("PlayWSM").back(), "PlayWSM 3");
  ClickAt(shell, ex::kTitle);
  EXPECT_EQ(shell.form->Mode(), kModeTitle);
  EXPECT_TRUE(shell.MessagesUtf8().empty());
}

}  // namespace
}  // namespace tessel::test
