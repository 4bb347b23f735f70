// Text drawing speed: a cached 28-pixel glyph with shadow, with outline and plain, glyphs rendered
// from outlines (cache misses), and a Memcpy baseline over the bytes of the glyph's area.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "common/text.h"
#include "graphics/compositor.h"

namespace tessel {
namespace {

uint32_t Code(const char* utf8) {
  std::string s = Utf8ToCp932(utf8).value_or("");
  return s.size() == 2 ? static_cast<uint8_t>(s[0]) * 256u + static_cast<uint8_t>(s[1]) : 0;
}

struct TextBench {
  explicit TextBench(int size, int capacity) {
    box.CreateScreen(800, 600);
    box.MainFont = TFont{Utf8ToCp932("ＭＳ ゴシック").value_or(""), -28};
    box.SetupMainCache(1024);
    layout = box.NewLayout();
    layout->Font = TFont{box.MainFont.Name, -size};
    layout->Columns = 20;
    layout->Rows = 1;
    layout->TextColour = 15;
    layout->ShadowColour = 14;
    layout->OutlineColour = 8;
    box.ComputeLayoutRect(layout);
    if (size == 28 && capacity == 1024) {
      box.AttachCache(layout, capacity);
    } else {
      // A cache of its own, so that its capacity decides about misses.
      own.SetFont(layout->Font);
      own.SetCapacity(capacity);
      layout->Cache = &own;
    }
    box.StartText(layout, 0, "");
    layout->PenX = 300;
    layout->PenY = 300;
    box.BeginText(nullptr, layout, 0, 0);
  }
  ~TextBench() { box.EndText(layout); }
  // Bytes of the screen area one glyph touches: its bitmap grown by the shadow.
  int64_t AreaBytes(uint32_t code) {
    GlyphMetrics m;
    layout->Cache->Glyph(code, &m);
    return static_cast<int64_t>(m.InkWidth + 2) * (m.InkHeight + 2) * 3;
  }
  TDIBBox box;
  TFontCash own;
  tagTXTLAYOUT* layout = nullptr;
};

// One cached glyph drawn again and again at the same place.
void CachedGlyph(benchmark::State& state, bool shadow, bool outline) {
  TextBench bench(28, 1024);
  bench.box.Shadow = shadow;
  bench.box.Outline = outline;
  uint32_t code = Code("漢");
  int64_t bytes = bench.AreaBytes(code);
  for (auto _ : state) {
    bench.layout->PenX = 300;
    benchmark::DoNotOptimize(bench.box.DrawChar(bench.layout, code));
  }
  state.SetBytesProcessed(state.iterations() * bytes);
}
void BM_CachedGlyphWithShadow(benchmark::State& state) { CachedGlyph(state, true, false); }
void BM_CachedGlyphWithOutline(benchmark::State& state) { CachedGlyph(state, false, true); }
// No shadow and no outline: the game's text with its shadow setting off.
void BM_CachedGlyphPlain(benchmark::State& state) { CachedGlyph(state, false, false); }
BENCHMARK(BM_CachedGlyphWithShadow);
BENCHMARK(BM_CachedGlyphWithOutline);
BENCHMARK(BM_CachedGlyphPlain);

// A one-entry cache drawn with two characters in turn: every glyph is rendered from its outline.
void UncachedGlyph(benchmark::State& state, int size) {
  TextBench bench(size, 1);
  bench.box.Shadow = true;
  uint32_t codes[2] = {Code("漢"), Code("字")};
  int64_t bytes = bench.AreaBytes(codes[0]);
  int i = 0;
  for (auto _ : state) {
    bench.layout->PenX = 300;
    benchmark::DoNotOptimize(bench.box.DrawChar(bench.layout, codes[i ^= 1]));
  }
  state.SetBytesProcessed(state.iterations() * bytes);
}
void BM_UncachedGlyph28WithShadow(benchmark::State& state) { UncachedGlyph(state, 28); }
void BM_UncachedGlyph20Supersampled(benchmark::State& state) { UncachedGlyph(state, 20); }
BENCHMARK(BM_UncachedGlyph28WithShadow);
BENCHMARK(BM_UncachedGlyph20Supersampled);

// Baseline: copying the bytes of the same area into the screen, row by row.
void BM_MemcpyGlyphArea(benchmark::State& state) {
  TextBench bench(28, 1024);
  GlyphMetrics m;
  bench.layout->Cache->Glyph(Code("漢"), &m);
  int32_t row_bytes = (m.InkWidth + 2) * 3;
  int32_t rows = m.InkHeight + 2;
  std::vector<uint8_t> source(static_cast<size_t>(row_bytes) * rows, 0x5A);
  TDIBUnit& screen = *bench.box.Screen;
  for (auto _ : state) {
    for (int32_t r = 0; r < rows; ++r)
      std::memcpy(screen.Pixels + static_cast<size_t>(screen.Height - 1 - 300 - r) * screen.Stride + 300 * 3,
                  source.data() + static_cast<size_t>(r) * row_bytes, row_bytes);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * row_bytes * rows);
}
BENCHMARK(BM_MemcpyGlyphArea);

}  // namespace
}  // namespace tessel
