// Menus for the menu manager's tests: picture sets written by the project's set writer from small
// generated pictures, loaded into a TMenuMan over a small screen, and a recorder of event slots.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "formats/picture_set.h"
#include "graphics/compositor.h"
#include "menuman/menu_man.h"
#include "platform/memory_file.h"

namespace tessel::test {

struct Colour {
  uint8_t r = 0, g = 0, b = 0;
};

// A w x h picture placed at (x, y) on the screen, filled with `colour`. With `bits` 32 the pixels
// are opaque except the first `clear_columns` columns and, when `round`, the four corner pixels.
inline std::unique_ptr<TDIBUnit> MenuPicture(int x, int y, int w, int h, Colour colour, int bits = 32,
                                             int clear_columns = 0, bool round = false) {
  auto unit = std::make_unique<TDIBUnit>();
  unit->CreateBlank(w, h, bits);
  unit->PosX = x;
  unit->PosY = y;
  for (int py = 0; py < h; ++py) {
    for (int px = 0; px < w; ++px) {
      uint8_t* p = unit->PixelAt(px, py);
      // A little shading so that a picture placed one pixel off shows in a frame.
      const int shade = (px + py) % 4 * 8;
      p[0] = static_cast<uint8_t>(colour.b / 2 + shade);
      p[1] = static_cast<uint8_t>(colour.g / 2 + shade);
      p[2] = static_cast<uint8_t>(colour.r / 2 + shade);
      if (bits == 32) {
        const bool corner = round && (px == 0 || px == w - 1) && (py == 0 || py == h - 1);
        p[3] = (px < clear_columns || corner) ? 0 : 255;
      }
    }
  }
  return unit;
}

// A 24-bit base picture covering a w x h screen with a pattern of stripes.
inline std::unique_ptr<TDIBUnit> BasePicture(int w, int h) {
  auto unit = std::make_unique<TDIBUnit>();
  unit->CreateBlank(w, h, 24);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      uint8_t* p = unit->PixelAt(x, y);
      p[0] = static_cast<uint8_t>(40 + (y % 16) * 6);
      p[1] = static_cast<uint8_t>(30 + ((x / 8) % 2) * 40);
      p[2] = static_cast<uint8_t>(60 + x / 2);
    }
  }
  return unit;
}

using MenuParts = std::vector<std::pair<std::string, std::unique_ptr<TDIBUnit>>>;

// The picture set of the parts, in order, with the base picture first when given.
inline std::vector<uint8_t> MenuSetBytes(const TDIBUnit* base, const MenuParts& parts) {
  std::optional<PictureSetEntry> base_entry;
  if (base) base_entry = PictureSetEntry{"base", base, PictureFormat::BC, {}};
  std::vector<PictureSetEntry> entries;
  for (const auto& [name, unit] : parts) entries.push_back(PictureSetEntry{name, unit.get(), PictureFormat::BC, {}});
  return WritePictureSet(base_entry, entries);
}

// Loads a menu from bytes held in memory.
inline std::unique_ptr<TMenuMan> MenuFromBytes(TDIBBox& box, const std::vector<uint8_t>& bytes) {
  auto menu = std::make_unique<TMenuMan>(box);
  menu->Load("menu.mbf", platform::OpenMemoryFile(bytes), static_cast<uint32_t>(bytes.size()));
  return menu;
}

// Every event slot of a menu, recorded as "slot value" lines.
struct SlotRecorder {
  std::vector<std::string> events;

  void Attach(TMenuMan& menu) {
    menu.OnCommand = [this](int i) { events.push_back("command " + std::to_string(i)); };
    menu.OnComFocus = [this](int i) { events.push_back("focus " + std::to_string(i)); };
    menu.OnComUnFocus = [this](int i) { events.push_back("unfocus " + std::to_string(i)); };
    menu.OnValueChange = [this](int i) { events.push_back("value " + std::to_string(i)); };
    menu.OnSound = [this](int i) { events.push_back("sound " + std::to_string(i)); };
    menu.OnDraw = [this](TMenuMan&) { events.push_back("draw"); };
  }
  std::vector<std::string> Take() { return std::exchange(events, {}); }
};

// The screen of the tests: small, so that golden frames stay small.
inline constexpr int kScreenW = 160;
inline constexpr int kScreenH = 120;

// Item layout of the standard test menu (index: name):
//   0 START  N/F/S, 32-bit with its 8 left columns transparent, at (10, 10) 48 x 16
//   1 LOAD   N/F/D at (10, 30) 48 x 16
//   2 VOLUME horizontal slider: knob 8 x 12 with N at x 20 and F at x 120 (a 100-pixel track), y 60
//   3 BAR    vertical slider: knob 12 x 8 with N at y 40 and F at y 100 (a 60-pixel track), x 140
// plus the free parts "title" (twice) and "logo", and parts that make nothing ("Q_x", "ab").
inline MenuParts StandardMenuParts() {
  MenuParts parts;
  parts.emplace_back("N_START", MenuPicture(10, 10, 48, 16, {200, 60, 60}, 32, 8));
  parts.emplace_back("F_START", MenuPicture(10, 10, 48, 16, {250, 200, 80}, 32, 8));
  parts.emplace_back("S_START", MenuPicture(10, 10, 48, 16, {80, 250, 80}, 32, 8));
  parts.emplace_back("N_LOAD", MenuPicture(10, 30, 48, 16, {60, 60, 200}, 24));
  parts.emplace_back("F_LOAD", MenuPicture(10, 30, 48, 16, {120, 160, 255}, 24));
  parts.emplace_back("D_LOAD", MenuPicture(10, 30, 48, 16, {110, 110, 110}, 24));
  parts.emplace_back("NH_VOLUME", MenuPicture(20, 60, 8, 12, {240, 240, 240}, 32, 0, true));
  parts.emplace_back("FH_VOLUME", MenuPicture(120, 60, 8, 12, {255, 255, 120}, 32, 0, true));
  parts.emplace_back("NV_BAR", MenuPicture(140, 40, 12, 8, {240, 120, 240}, 32, 0, true));
  parts.emplace_back("FV_BAR", MenuPicture(140, 100, 12, 8, {255, 180, 255}, 32, 0, true));
  parts.emplace_back("P_title", MenuPicture(70, 10, 60, 10, {20, 220, 220}, 24));
  parts.emplace_back("P_title", MenuPicture(70, 22, 60, 10, {220, 20, 220}, 24));
  parts.emplace_back("P_logo", MenuPicture(100, 100, 20, 10, {250, 250, 20}, 32, 0, true));
  parts.emplace_back("Q_x", MenuPicture(0, 0, 4, 4, {0, 0, 0}, 24));
  parts.emplace_back("ab", MenuPicture(0, 0, 4, 4, {0, 0, 0}, 24));
  return parts;
}

inline constexpr int kStart = 0;
inline constexpr int kLoad = 1;
inline constexpr int kVolume = 2;
inline constexpr int kBar = 3;

class MenuTest : public ::testing::Test {
 protected:
  MenuTest() { box_.CreateScreen(kScreenW, kScreenH); }

  std::unique_ptr<TMenuMan> LoadStandard(bool with_base = true) {
    base_ = BasePicture(kScreenW, kScreenH);
    auto menu = MenuFromBytes(box_, MenuSetBytes(with_base ? base_.get() : nullptr, StandardMenuParts()));
    slots_.Attach(*menu);
    return menu;
  }

  // Gives both sliders their range: VOLUME 0 .. 10, BAR 0 .. 6.
  static void SetRanges(TMenuMan& menu) {
    menu.SetMaximum(kVolume, 10);
    menu.SetMaximum(kBar, 6);
  }

  TDIBBox box_;
  std::unique_ptr<TDIBUnit> base_;
  SlotRecorder slots_;
};

}  // namespace tessel::test
