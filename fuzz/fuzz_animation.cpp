// Fuzzes animation files: the input (held in a memory file) is loaded through a read handle, then
// every sequence is stepped a few frames into a small screen, and patterns are drawn, erased and hit.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "formats/animation.h"
#include "formats/dib_unit.h"
#include "graphics/anim_draw.h"
#include "graphics/pixel_ops.h"
#include "platform/memory_file.h"

namespace {

const tessel::BlendTable& Table() {
  static tessel::BlendTable table;
  static const bool built = (tessel::BuildBlendTable(table), true);
  (void)built;
  return table;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const tessel::platform::FileHandle fd = tessel::platform::OpenMemoryFile({data, size});
  if (fd < 0) return 0;
  std::unique_ptr<tessel::TBal, tessel::BalDeleter> bal(new tessel::TBal);
  bool closed = false;
  bal->Load(fd, 0, &closed);
  if (!closed) tessel::platform::Close(fd);

  // A small screen with a background, and a 32-bit unit for direct pattern drawing.
  tessel::TDIBUnit screen, background, sprite;
  screen.CreateBlank(48, 40, 24);
  background.CreateBlank(48, 40, 24);
  sprite.CreateBlank(20, 16, 32);
  tessel::Rect cellRect;
  tessel::anim::AnimCanvas canvas;
  canvas.Screen = &screen;
  canvas.Background = &background;
  canvas.Table = &Table();
  canvas.CellRect = &cellRect;
  uint32_t seed = static_cast<uint32_t>(size);
  canvas.Random = [&seed] { return seed = seed * 1103515245u + 12345u; };

  const int sequences = bal->SequenceCount < 4 ? bal->SequenceCount : 4;
  for (int s = 0; s < sequences; ++s) {
    tessel::SOANM anim;
    anim.SetBal(bal.get());
    anim.Sequence = s;
    anim.X = 8 * s - 4;
    anim.Y = 30 - 8 * s;
    tessel::anim::ResetAnimation(canvas, anim);
    for (int frame = 0; frame < 12; ++frame) {
      tessel::anim::StepAnimation(canvas, anim);
      tessel::anim::HitAnimation(anim, 10, 10);
    }
    tessel::anim::EraseAnimation(canvas, anim);
    anim.SetBal(nullptr);
  }
  const int patterns = bal->PatternCount < 4 ? bal->PatternCount : 4;
  for (int p = 0; p < patterns; ++p) {
    tessel::anim::DrawPattern(canvas, &sprite, bal.get(), 2, 3, p);
    tessel::anim::DrawPattern(canvas, nullptr, bal.get(), 40, 30, p);
    tessel::anim::HitPattern(bal.get(), p, 5, 5, 0, 0);
    tessel::anim::FindItemAt(bal.get(), p, 3, 3);
    if (const tessel::AnimPattern* pattern = bal->Pattern(p)) {
      tessel::anim::ErasePatternByName(canvas, nullptr, &background, 40, 30, pattern->Name, bal.get());
    }
  }
  return 0;
}
