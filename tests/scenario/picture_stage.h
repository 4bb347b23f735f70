// Shared resources of the picture command tests: a composed background picture, a screen-area
// crop check, and the scenario opening that shows that background.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "formats/dib_unit.h"
#include "formats/picture_writer.h"
#include "message_fixture.h"

namespace tessel::test {

// Resource entry of the background picture, found as "BG\room" + ".bmp" without a picture archive.
inline constexpr const char* kRoomEntry = "BG\\room.bmp";
// Shows that picture at once; nothing else on the screen.
inline constexpr const char* kShowRoom = "@picture 0 \"BG\\\\room\"\n@show 0\n";

inline void PutPixel(TDIBUnit& unit, int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
  uint8_t* p = unit.PixelAt(x, y);
  p[0] = b;
  p[1] = g;
  p[2] = r;
  if (unit.BytesPerPixel == 4) p[3] = a;
}

// 800x600 diagonal stripes in two muted colours, so that every restore shows.
inline std::vector<uint8_t> RoomPicture() {
  TDIBUnit unit;
  unit.CreateBlank(800, 600, 24);
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) {
      const bool band = ((x + y) / 12) % 2 != 0;
      PutPixel(unit, x, y, band ? 90 : 40, band ? 80 : 60, band ? 70 : 110);
    }
  return EncodePicture(unit, PictureFormat::BM);
}

// True when the screen equals `unit` inside the area (right and bottom exclusive).
inline bool ScreenMatches(const MessageStage& stage, const TDIBUnit& unit, int left, int top, int right, int bottom) {
  for (int y = top; y < bottom; ++y)
    if (std::memcmp(stage.box.Screen->PixelAt(left, y), unit.PixelAt(left, y), static_cast<size_t>(right - left) * 3) !=
        0)
      return false;
  return true;
}

}  // namespace tessel::test
