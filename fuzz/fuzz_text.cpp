// Fuzzes text drawing with scenario-like text: the first byte picks the window (size, alignment,
// shadow, outline, pen position), the rest is CP932 text drawn with markup, as a plain string and
// character by character, into the screen and a 32-bit unit.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "common/text.h"
#include "graphics/compositor.h"

namespace {

struct Fixture {
  Fixture() {
    box.CreateScreen(240, 64);
    box.MainFont = tessel::TFont{tessel::Utf8ToCp932("ＭＳ ゴシック").value_or(""), -28};
    box.SetupMainCache(64);
    sprite.CreateBlank(120, 40, 32);
    for (int size : {20, 28}) {
      tessel::tagTXTLAYOUT* layout = box.NewLayout();
      layout->Font = tessel::TFont{box.MainFont.Name, -size};
      layout->Columns = 8;
      layout->Rows = 2;
      layout->LineGap = 2;
      layout->ShadowColour = 14;
      layout->OutlineColour = 8;
      box.ComputeLayoutRect(layout);
      box.AttachCache(layout, 48);
    }
  }
  tessel::TDIBBox box;
  tessel::TDIBUnit sprite;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Fixture* fixture = new Fixture;
  if (size < 1) return 0;
  tessel::TDIBBox& box = fixture->box;
  uint8_t choice = data[0];
  std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  tessel::tagTXTLAYOUT* layout = box.LayoutAt(choice & 1);
  layout->Align = (choice >> 1) % 3;
  layout->CharGap = ((choice >> 3) & 3) - 1;
  layout->X = (choice & 0x20) ? -8 : 4;
  layout->Y = (choice & 0x40) ? 40 : 2;
  box.Shadow = choice & 0x80;
  box.Outline = choice & 0x10;
  tessel::TDIBUnit* target = (choice & 0x08) ? &fixture->sprite : nullptr;

  box.StartText(layout, choice & 3, text);
  box.DrawText(target, layout);
  box.NewLine(layout);
  box.DrawString(target, layout, text);
  // Raw codes straight to the glyph path, including ones no character has.
  box.StartText(layout, 0, "");
  if (box.BeginText(target, layout, 0, 0)) {
    for (size_t i = 1; i + 1 < size && i < 64; i += 2) box.DrawChar(layout, data[i] * 256u + data[i + 1]);
    box.EndText(layout);
  }
  if (box.SelectedFont != nullptr) std::abort();  // every BeginText was ended
  return 0;
}
