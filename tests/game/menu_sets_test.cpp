// The sample game's menus of the runtime's own screens as built: each opens from the archives as a
// menu whose items come in the order the screen numbers them, with the looks the screen shows; the
// title's key emblem holds its twelve frames, the key menu its gate's, the point overlay's emblems
// their frames and counts; and every label, drawn by the compositor over a
// black and over a white screen, stands out from its plate by at least 4.5:1.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/text.h"
#include "formats/archive.h"
#include "formats/dib_unit.h"
#include "formats/picture_set.h"
#include "graphics/compositor.h"
#include "graphics/font_cache.h"
#include "graphics/text_layout.h"
#include "menuman/menu_man.h"

namespace tessel {
namespace {

const std::string kDataDir = std::string(TESSEL_BINARY_DIR) + "/game/data/";
constexpr uint32_t kNFD = kItemHasN | kItemHasF | kItemHasD;
constexpr uint32_t kNF = kItemHasN | kItemHasF;
constexpr uint32_t kNFS = kNF | kItemHasS;
constexpr double kLegible = 4.5;  // least contrast of a label against its plate

std::string Cp932(const std::string& utf8) { return *Utf8ToCp932(utf8); }

// ---- Measuring contrast on the drawn screen ----

// Relative luminance of an sRGB pixel stored blue, green, red.
double Luminance(const uint8_t* bgr) {
  auto linear = [](uint8_t c) {
    const double v = c / 255.0;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(bgr[2]) + 0.7152 * linear(bgr[1]) + 0.0722 * linear(bgr[0]);
}

// The picture's rectangle shrunk by `inset`, which leaves out a plate's frame.
Rect Inside(const TDIBUnit& picture, int inset) {
  return Rect{inset, inset, picture.Width - inset, picture.Height - inset};
}

double Contrast(double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); }

// Luminances of the screen's pixels under `picture` (drawn at its own position), inside `area` of
// the picture, where the picture is solid.
std::vector<double> PlateLuminances(const TDIBUnit& screen, const TDIBUnit& picture, Rect area) {
  std::vector<double> out;
  for (int y = std::max(area.top, 0); y < std::min(area.bottom, picture.Height); ++y) {
    for (int x = std::max(area.left, 0); x < std::min(area.right, picture.Width); ++x) {
      if (picture.HasAlpha && picture.PixelAt(x, y)[3] < 128) continue;
      out.push_back(Luminance(screen.PixelAt(picture.PosX + x, picture.PosY + y)));
    }
  }
  std::sort(out.begin(), out.end());
  return out;
}

// The label's contrast: the plate is the typical (median) pixel, the label the darkest or the
// lightest pixels (a dozen of them, so that a stray pixel does not count), whichever differs more.
double LabelContrast(const std::vector<double>& lum) {
  if (lum.size() < 100) return 0;
  constexpr size_t kStray = 12;
  const double plate = lum[lum.size() / 2];
  return std::max(Contrast(lum[kStray], plate), Contrast(lum[lum.size() - 1 - kStray], plate));
}

class MenuSets : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(main_.OpenArchive(kDataDir + "tessel.arc"));
    ASSERT_TRUE(second_.OpenArchive(kDataDir + "tessel2.arc"));
    box_.CreateScreen(800, 600);
  }

  std::unique_ptr<TMenuMan> Open(const std::string& entry) {
    return OpenMenuFromArchives(box_, &main_, &second_, Cp932(entry));
  }

  // Fills the screen with grey `level` and draws the menu's base picture on it, as the runtime lays
  // a translucent panel over the scene.
  void Backdrop(const TMenuMan& menu, uint8_t level) {
    box_.Fill(box_.Screen.get(), level, level, level);
    if (TDIBUnit* base = menu.GetBase()) box_.Draw(nullptr, base, base->PosX, base->PosY);
  }

  TArcLoad main_;
  TArcLoad second_;
  TDIBBox box_;
};

// ---- Items and looks ----

struct MenuCase {
  const char* entry;
  bool base;                       // has a base picture
  bool base_text;                  // the base picture carries text (a heading, a question)
  std::vector<std::string> items;  // in ordinal order
  std::vector<uint32_t> kinds;     // the pictures each item has (kItemHas*)
};

// The configuration screen's set: each setting's values in order, the face buttons, the actions;
// every item with its focus ring.
MenuCase ConfigMenuCase() {
  MenuCase c{"DATA\\コンフィグ.mbf", false, false, {}, {}};
  auto add = [&](const std::string& item, uint32_t kind) {
    c.items.push_back(item);
    c.kinds.push_back(kind | kItemHasO);
  };
  auto numbered = [&](const std::string& prefix, int count) {
    for (int n = 1; n <= count; ++n) add(prefix + (n < 10 ? "0" : "") + std::to_string(n), kNFS);
  };
  add("skip_01", kNFS);
  add("skip_02", kNFS);
  numbered("speed_", 4);
  add("font_up", kNF);
  add("font_dw", kNF);
  numbered("wait_", 8);
  for (const std::string group : {"sound", "effect1", "effect2", "voice_char1"}) {
    add(group + "_on", kNFS);
    add(group + "_off", kNFS);
    numbered(group + "_", 10);
  }
  for (const char* item : {"effect3_01", "effect3_02", "screen_01", "screen_02"}) add(item, kNFS);
  for (const char* item : {"select_01", "select_02", "select_03", "Title", "Back"}) add(item, kNFD);
  return c;
}

const MenuCase kMenus[] = {
    {"data\\WinMenu.mbf",
     false,
     false,
     {"QLOAD", "QSAVE", "SYSTEM", "SKIP", "AUTO", "LOG", "VOICE"},
     {kNFD, kNFD, kNFD, kNFD | kItemHasS, kNFD | kItemHasS, kNFD, kNFD}},
    {"data\\SysMenu.mbf",
     true,
     true,
     {"TITLE", "LOAD", "SAVE", "QUIT", "CONFIG", "CLOSE"},
     {kNFD, kNFD, kNFD, kNFD, kNFD, kNFD}},
    {"data\\タイトルダイアログ.mbf", true, true, {"YES", "NO"}, {kNF, kNF}},
    {"data\\終了ダイアログ.mbf", true, true, {"YES", "NO"}, {kNF, kNF}},
    {"DATA\\セーブ・ロード.mbf",
     false,
     false,
     {"P01", "P02", "P03", "P04", "P05", "P06", "P07", "P08", "P09", "P10", "save", "load", "action", "back"},
     {kNFS, kNFS, kNFS, kNFS, kNFS, kNFS, kNFS, kNFS, kNFS, kNFS, kNFS | kItemHasD, kNFS | kItemHasD, kNFD, kNF}},
    {"DATA\\タイトル.mbf",
     true,
     false,
     {"cg", "bgm", "list", "re", "START", "LOAD", "QLOAD", "CONFIG", "OMAKE", "EXIT", "KEY"},
     {kNF, kNF, kNF, kNF, kNFD, kNFD, kNFD, kNFD, kNFD, kNFD, kNFD}},
    ConfigMenuCase(),
    // The extras' frame menus: the switch items first, then each screen's own.
    {"DATA\\CG.mbf",
     true,
     true,
     {"CG", "音楽", "リスト", "END_LIST", "タイトル", "01", "02"},
     {kNF, kNF, kNF, kNF, kNF, kNFS, kNFS}},
    {"DATA\\BGM.mbf",
     true,
     true,
     {"CG", "音楽", "リスト", "END_LIST", "タイトル", "1", "2", "3", "26", "stop"},
     {kNF, kNF, kNF, kNF, kNF, kNFS, kNFS, kNFS, kNFS, kNF}},
    {"DATA\\リスト2.mbf",
     true,
     true,
     {"CG", "音楽", "リスト", "END_LIST", "タイトル", "Memory01", "Memory02", "Memory03"},
     {kNF, kNF, kNF, kNF, kNF, kNFD, kNFD, kNFD}},
    {"DATA\\ENDリスト.mbf",
     true,
     true,
     {"CG", "音楽", "リスト", "END_LIST", "タイトル", "end01", "end02"},
     {kNF, kNF, kNF, kNF, kNF, kNFD, kNFD}},
    {"DATA\\鍵メニュー.mbf",
     true,
     false,
     {"velka", "oruno", "tesmi", "kardel", "pirune", "zanoa", "dream"},
     {kNFD, kNFD, kNFD, kNFD, kNFD, kNFD, kNFD}},
};

TEST_F(MenuSets, ItemsComeInTheirScreensOrderWithTheirLooks) {
  for (const MenuCase& c : kMenus) {
    SCOPED_TRACE(c.entry);
    auto menu = Open(c.entry);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->GetBase() != nullptr, c.base);
    ASSERT_EQ(menu->ItemCount(), static_cast<int>(c.items.size()));
    for (int i = 0; i < menu->ItemCount(); ++i) {
      EXPECT_EQ(menu->GetItemName(i), Cp932(c.items[static_cast<size_t>(i)]));
      EXPECT_EQ(menu->Item(i)->kind, c.kinds[static_cast<size_t>(i)]) << c.items[static_cast<size_t>(i)];
    }
    // The items lie on the screen and, over a base picture, on it (the base repaints behind them).
    for (int i = 0; i < menu->ItemCount(); ++i) {
      const TDIBUnit& n = *menu->GetNormalPicture(i);
      EXPECT_TRUE(n.PosX >= 0 && n.PosY >= 0 && n.PosX + n.Width <= 800 && n.PosY + n.Height <= 600) << i;
      if (const TDIBUnit* base = menu->GetBase()) {
        EXPECT_TRUE(n.PosX >= base->PosX && n.PosY >= base->PosY && n.PosX + n.Width <= base->PosX + base->Width &&
                    n.PosY + n.Height <= base->PosY + base->Height)
            << i;
      }
    }
  }
}

TEST_F(MenuSets, WindowMenuStandsOnTheMessageWindowAboveItsText) {
  auto menu = Open("data\\WinMenu.mbf");
  ASSERT_NE(menu, nullptr);
  // The message window's picture starts at y 425 and shows nothing in its first rows; its text
  // starts lower still. The tabs end where it starts showing, and do not overlap each other.
  int right = 0;
  for (int i = 0; i < menu->ItemCount(); ++i) {
    const TDIBUnit& n = *menu->GetNormalPicture(i);
    EXPECT_GE(n.PosX, right) << i;
    EXPECT_LE(n.PosY + n.Height, 430) << i;
    EXPECT_GE(n.PosY + n.Height, 420) << i;
    right = n.PosX + n.Width;
  }
}

TEST_F(MenuSets, SystemPanelsLetTheSceneShowThrough) {
  for (const char* entry : {"data\\SysMenu.mbf", "data\\タイトルダイアログ.mbf", "data\\終了ダイアログ.mbf"}) {
    auto menu = Open(entry);
    ASSERT_NE(menu, nullptr);
    const TDIBUnit* base = menu->GetBase();
    ASSERT_NE(base, nullptr);
    ASSERT_TRUE(base->HasAlpha) << entry;
    const uint8_t middle = base->PixelAt(base->Width / 2, base->Height * 3 / 4)[3];
    EXPECT_GT(middle, 160) << entry;  // dark enough for its labels
    EXPECT_LT(middle, 255) << entry;  // yet translucent
  }
}

TEST_F(MenuSets, TitleKeyHoldsTwelveFramesOfOneEmblem) {
  TMBF set;
  ASSERT_TRUE(main_.OpenEntry(Cp932("DATA\\タイトル鍵.mbf"), false));
  ASSERT_TRUE(set.Load(main_.ArchivePath, main_.Handle, main_.EntrySize));
  main_.ReleaseEntry();
  ASSERT_EQ(set.PartCount(), 12);
  const TDIBUnit* first = set.Part(0);
  ASSERT_TRUE(first && first->HasImage);
  int changed = 0;
  for (int i = 1; i < set.PartCount(); ++i) {
    const TDIBUnit* part = set.Part(i);
    ASSERT_TRUE(part && part->HasImage) << i;
    EXPECT_EQ(part->Width, first->Width);
    EXPECT_EQ(part->PosX, first->PosX);
    EXPECT_EQ(part->PosY, first->PosY);
    changed += std::memcmp(part->Pixels, first->Pixels, static_cast<size_t>(part->Stride) * part->Height) != 0;
  }
  EXPECT_GE(changed, 6) << "the emblem glints and twinkles";
}

// Whether parts `a` and `b` of a set differ in their pixels.
bool Differ(TMBF& set, int a, int b) {
  const TDIBUnit* x = set.Part(a);
  const TDIBUnit* y = set.Part(b);
  return std::memcmp(x->Pixels, y->Pixels, static_cast<size_t>(x->Stride) * x->Height) != 0;
}

TEST_F(MenuSets, KeyMenuAnimatesTwelveFramesOverThePictureUnderThemBesideTheItems) {
  auto menu = Open("DATA\\鍵メニュー.mbf");
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->PartCount(), 13);
  const TDIBUnit* under = menu->GetPartPicture(12);
  ASSERT_TRUE(under && under->HasImage);
  const Rect gate{under->PosX, under->PosY, under->PosX + under->Width, under->PosY + under->Height};
  for (int i = 0; i < 12; ++i) {
    const TDIBUnit* frame = menu->GetPartPicture(i);
    ASSERT_TRUE(frame && frame->HasImage) << i;
    EXPECT_TRUE(frame->PosX >= gate.left && frame->PosY >= gate.top && frame->PosX + frame->Width <= gate.right &&
                frame->PosY + frame->Height <= gate.bottom)
        << "frame " << i << " lies on the picture under it";
  }
  // The animation is drawn over the menu: it covers no item.
  for (int i = 0; i < menu->ItemCount(); ++i) {
    const TDIBUnit& n = *menu->GetNormalPicture(i);
    EXPECT_TRUE(n.PosX >= gate.right || n.PosX + n.Width <= gate.left || n.PosY >= gate.bottom ||
                n.PosY + n.Height <= gate.top)
        << menu->GetItemName(i);
  }
}

TEST_F(MenuSets, EmblemsHoldAFrameTwelveAnimationFramesAndCountsApart) {
  Rect previous{0, 0, 0, 0};
  for (const char* entry : {"DATA\\umberkey.mbf", "DATA\\amberkey.mbf"}) {
    SCOPED_TRACE(entry);
    TMBF set;
    ASSERT_TRUE(main_.OpenEntry(Cp932(entry), false));
    ASSERT_TRUE(set.Load(main_.ArchivePath, main_.Handle, main_.EntrySize));
    main_.ReleaseEntry();
    // The frame, twelve animation frames and the counts 1 to 9, all over the frame's rectangle.
    ASSERT_EQ(set.PartCount(), 1 + 12 + 9);
    const TDIBUnit* frame = set.Part(0);
    ASSERT_TRUE(frame && frame->HasImage && frame->HasAlpha);
    const Rect area{frame->PosX, frame->PosY, frame->PosX + frame->Width, frame->PosY + frame->Height};
    for (int i = 1; i < set.PartCount(); ++i) {
      const TDIBUnit* part = set.Part(i);
      ASSERT_TRUE(part && part->HasImage) << i;
      EXPECT_TRUE(part->PosX == area.left && part->PosY == area.top && part->Width == frame->Width &&
                  part->Height == frame->Height)
          << i;
    }
    EXPECT_TRUE(Differ(set, 1, 12)) << "the key turns";
    EXPECT_TRUE(Differ(set, 13, 21)) << "the counts differ";
    // Each emblem restores the story under its own rectangle: the two never overlap.
    EXPECT_TRUE(area.left >= previous.right || area.top >= previous.bottom);
    previous = area;
  }
}

// ---- Legibility ----

TEST_F(MenuSets, EveryLabelStandsOutFromItsPlate) {
  for (const MenuCase& c : kMenus) {
    auto menu = Open(c.entry);
    ASSERT_NE(menu, nullptr) << c.entry;
    for (uint8_t level : {0, 255}) {
      if (c.base_text) {
        Backdrop(*menu, level);
        const double on_panel =
            LabelContrast(PlateLuminances(*box_.Screen, *menu->GetBase(), Inside(*menu->GetBase(), 14)));
        EXPECT_GE(on_panel, kLegible) << c.entry << " panel over " << int{level};
      }
      for (int i = 0; i < menu->ItemCount(); ++i) {
        const tagMENUITEM& item = *menu->Item(i);
        for (TDIBUnit* look : {item.N, item.F, item.S, item.D}) {
          if (!look) continue;
          Backdrop(*menu, level);
          box_.Draw(nullptr, look, look->PosX, look->PosY);
          EXPECT_GE(LabelContrast(PlateLuminances(*box_.Screen, *look, Inside(*look, 5))), kLegible)
              << c.entry << " " << look->Name << " over " << int{level};
        }
      }
    }
  }
}

TEST_F(MenuSets, ChoiceTextsStandOutFromTheirPanels) {
  // The choices' labels are drawn by the runtime in the panels' text windows: white on the normal
  // panel, yellow on the focused.
  struct Choice {
    const char* entry;
    const char* window;
    int colour;  // text palette index
  };
  for (const Choice& c : {Choice{"DATA\\N_SEL.BMP", "選択パネル", 15}, Choice{"DATA\\F_SEL.BMP", "選択パネルF", 6}}) {
    const auto window = std::find_if(std::begin(kTextWindows), std::end(kTextWindows),
                                     [&](const TextWindowSpec& w) { return std::string(w.Name) == c.window; });
    ASSERT_NE(window, std::end(kTextWindows));
    const Rect text_area{window->X, window->Y, window->X + window->Columns * window->Size,
                         window->Y + window->Rows * (window->Size + window->LineGap)};
    TDIBUnit panel;
    ASSERT_TRUE(main_.OpenEntry(c.entry, false));
    panel.LoadPicture(main_.Handle, main_.EntrySize, false);
    main_.CloseEntry();
    ASSERT_TRUE(panel.HasImage);
    const TextColour text = PaletteColour(c.colour);
    const uint8_t bgr[3] = {text.Blue, text.Green, text.Red};
    for (uint8_t level : {0, 255}) {
      box_.Fill(box_.Screen.get(), level, level, level);
      box_.Draw(nullptr, &panel, panel.PosX, panel.PosY);
      const std::vector<double> lum = PlateLuminances(*box_.Screen, panel, text_area);
      ASSERT_FALSE(lum.empty());
      // The panel's pixel nearest to the text's luminance decides.
      double worst = 100;
      for (double l : lum) worst = std::min(worst, Contrast(l, Luminance(bgr)));
      EXPECT_GE(worst, kLegible) << c.entry << " over " << int{level};
    }
  }
}

// ---- The save/load screen

// The ten pages of the save/load screen.
std::vector<std::string> SavePages() {
  std::vector<std::string> pages;
  for (char page : std::string("123456789A")) pages.push_back(std::string("DATA\\ファイルP") + page + ".mbf");
  return pages;
}

TEST_F(MenuSets, EverySavePageHasFourRowsThatHoldAThumbnailAndTheirTexts) {
  for (const std::string& page : SavePages()) {
    auto menu = Open(page);
    ASSERT_NE(menu, nullptr) << page;
    ASSERT_EQ(menu->ItemCount(), 4) << page;
    int bottom = 0;
    for (int row = 0; row < 4; ++row) {
      // Only the normal and focus pictures, which the screen draws the slot into; the focus
      // picture is also the selected row's look.
      EXPECT_EQ(menu->Item(row)->kind, kNF) << page << " " << row;
      const TDIBUnit& n = *menu->GetNormalPicture(row);
      EXPECT_GE(n.Width, 70 + 160 + 2);
      EXPECT_GE(n.Height, 15 + 120 + 2);
      EXPECT_GE(n.PosY, bottom) << "rows overlap";
      EXPECT_LE(n.PosY + n.Height, 600);
      bottom = n.PosY + n.Height;
    }
  }
}

TEST_F(MenuSets, SaveRowTextsStandOutFromTheirRows) {
  // The screen writes the date (colour 6), the title (13; slot 4's in light green) and the summary
  // (15) into the rows' normal and focus pictures, in the text windows "FileT" and "FileM".
  auto menu = Open(SavePages().front());
  ASSERT_NE(menu, nullptr);
  std::vector<TextColour> inks = {PaletteColour(6), PaletteColour(13), PaletteColour(15), TextColour{128, 255, 128}};
  for (const char* name : {"FileT", "FileM"}) {
    const auto window = std::find_if(std::begin(kTextWindows), std::end(kTextWindows),
                                     [&](const TextWindowSpec& w) { return std::string(w.Name) == name; });
    ASSERT_NE(window, std::end(kTextWindows));
    const Rect text_area{window->X, window->Y, window->X + window->Columns * (window->Size + window->CharGap),
                         window->Y + window->Rows * (window->Size + window->LineGap)};
    for (TDIBUnit* look : {menu->GetNormalPicture(0), menu->GetFocusPicture(0)}) {
      for (uint8_t level : {0, 255}) {
        box_.Fill(box_.Screen.get(), level, level, level);
        box_.Draw(nullptr, look, look->PosX, look->PosY);
        const std::vector<double> lum = PlateLuminances(*box_.Screen, *look, text_area);
        ASSERT_FALSE(lum.empty());
        for (const TextColour& ink : inks) {
          const uint8_t bgr[3] = {ink.Blue, ink.Green, ink.Red};
          double worst = 100;
          for (double l : lum) worst = std::min(worst, Contrast(l, Luminance(bgr)));
          EXPECT_GE(worst, kLegible) << name << " " << look->Name << " over " << int{level};
        }
      }
    }
  }
}

TEST_F(MenuSets, SaveHeadingsVeilTheScreenAndNameIt) {
  auto menu = Open("DATA\\セーブ・ロード.mbf");
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->PartCount(), 2);
  for (int part = 0; part < 2; ++part) {
    const TDIBUnit& heading = *menu->GetPartPicture(part);
    EXPECT_EQ(heading.Width, 800);
    EXPECT_EQ(heading.Height, 600);
    ASSERT_TRUE(heading.HasAlpha);
    const uint8_t veil = heading.PixelAt(400, 300)[3];
    EXPECT_GT(veil, 160);  // the scene recedes
    EXPECT_LT(veil, 255);  // yet shows
    // The name on its plate at the top left.
    for (uint8_t level : {0, 255}) {
      box_.Fill(box_.Screen.get(), level, level, level);
      box_.Draw(nullptr, const_cast<TDIBUnit*>(&heading), 0, 0);
      EXPECT_GE(LabelContrast(PlateLuminances(*box_.Screen, heading, Rect{10, 9, 184, 41})), kLegible) << part;
    }
  }
}

}  // namespace
}  // namespace tessel
