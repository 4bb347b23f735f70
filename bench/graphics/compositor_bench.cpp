// Compositor operations on the full 800 x 600 screen, each beside a memcpy of the screen's bytes.
// Bytes processed count every byte an operation reads or writes (a 24-bit screen is 1.44 MB; a blend
// reads two of them and writes one); the memcpy baseline counts its reads and writes the same way, so
// an operation's rate divided into the baseline's is its time relative to memcpy over the same bytes.
// Operations with vector paths also run at the scalar level (argument 0); argument 1 is the
// processor's best level, argument 2 the 16-byte level (SSSE3, or the best when lower).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "graphics/compositor.h"
#include "platform/headless_presenter.h"

namespace tessel {
namespace {

constexpr int kW = 800, kH = 600;
constexpr int64_t kScreenBytes = int64_t{kW} * kH * 3;
constexpr int64_t kSpriteBytes = int64_t{kW} * kH * 4;
constexpr int64_t kMaskBytes = int64_t{kW} * kH;

std::unique_ptr<TDIBUnit> RandomUnit(int bits, uint32_t seed) {
  auto u = std::make_unique<TDIBUnit>();
  u->CreateBlank(kW, kH, bits);
  std::mt19937 rng(seed);
  for (int y = 0; y < kH; ++y) {
    uint8_t* row = u->RowStart(y);
    for (int i = 0; i < kW * u->BytesPerPixel; ++i) row[i] = static_cast<uint8_t>(rng());
  }
  return u;
}

// Everything the operations draw with, made once.
struct Scene {
  Scene() : box(std::make_unique<TDIBBox>()) {
    box->CreateScreen(kW, kH);
    next = RandomUnit(24, 1);
    old = RandomUnit(24, 2);
    sprite = RandomUnit(32, 3);
    // A sprite as drawn in the game: opaque discs with soft edges on a transparent ground.
    discs = RandomUnit(32, 4);
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        const int dx = x % 200 - 100, dy = y % 200 - 100;
        const int d2 = dx * dx + dy * dy;
        discs->PixelAt(x, y)[3] = d2 < 80 * 80 ? 255 : (d2 < 90 * 90 ? static_cast<uint8_t>((90 * 90 - d2) / 7) : 0);
      }
    mask = std::make_unique<TDIBUnit>();
    mask->CreateBlank(kW, kH, 8);
    // A rule mask sweeping from the left edge to the right.
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) mask->PixelAt(x, y)[0] = static_cast<uint8_t>((x + y / 4) * 255 / (kW + kH / 4));
  }
  std::unique_ptr<TDIBBox> box;
  std::unique_ptr<TDIBUnit> next, old, sprite, discs, mask;
};

Scene& TheScene() {
  static Scene scene;
  return scene;
}

// The level an argument names: 0 scalar, 1 the best, 2 the 16-byte level.
SimdLevel LevelOf(int64_t argument) {
  if (argument == 0) return SimdLevel::Scalar;
  if (argument == 1) return DetectSimdLevel();
  return std::min(DetectSimdLevel(), SimdLevel::Ssse3);
}

// Runs `op` once per iteration at the level chosen by the argument.
template <class Op>
void Run(benchmark::State& state, int64_t bytesTouched, const Op& op) {
  Scene& s = TheScene();
  s.box->Simd = LevelOf(state.range(0));
  for (auto _ : state) {
    op(s);
    benchmark::DoNotOptimize(s.box->Screen->Pixels);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * bytesTouched);
}

// Copies half the given bytes (reads and writes count), the baseline for operations touching as many.
void BM_CompositorMemcpy(benchmark::State& state) {
  const int64_t copied = state.range(0) / 2;
  std::vector<uint8_t> src(copied, 1), dst(copied);
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data(), copied);
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * 2 * copied);
}
// The byte counts of the operations below.
BENCHMARK(BM_CompositorMemcpy)
    ->Arg(2 * kScreenBytes)
    ->Arg(3 * kScreenBytes)
    ->Arg(3 * kScreenBytes + kMaskBytes)
    ->Arg(4 * kScreenBytes)
    ->Arg(kSpriteBytes + 2 * kScreenBytes)
    ->Arg(kScreenBytes + kScreenBytes / 8);

void BM_DrawOpaque(benchmark::State& state) {
  Run(state, 2 * kScreenBytes, [](Scene& s) { s.box->Draw(nullptr, s.next.get(), 0, 0); });
}
BENCHMARK(BM_DrawOpaque)->Arg(1);

void BM_DrawAlpha(benchmark::State& state) {
  Run(state, kSpriteBytes + 2 * kScreenBytes, [](Scene& s) { s.box->Draw(nullptr, s.sprite.get(), 0, 0); });
}
BENCHMARK(BM_DrawAlpha)->Arg(0)->Arg(1)->Arg(2);

void BM_DrawAlphaDiscs(benchmark::State& state) {
  Run(state, kSpriteBytes + 2 * kScreenBytes, [](Scene& s) { s.box->Draw(nullptr, s.discs.get(), 0, 0); });
}
BENCHMARK(BM_DrawAlphaDiscs)->Arg(0)->Arg(1)->Arg(2);

void BM_BlendTable(benchmark::State& state) {
  Run(state, 3 * kScreenBytes, [](Scene& s) {
    s.box->UseMmx = false;
    s.box->Blend(nullptr, s.next.get(), s.old.get(), 0, 0, 100, 0);
  });
}
BENCHMARK(BM_BlendTable)->Arg(0)->Arg(1)->Arg(2);

void BM_BlendMmx(benchmark::State& state) {
  Run(state, 3 * kScreenBytes, [](Scene& s) {
    s.box->UseMmx = true;
    s.box->Blend(nullptr, s.next.get(), s.old.get(), 0, 0, 100, 0);
  });
}
BENCHMARK(BM_BlendMmx)->Arg(0)->Arg(1)->Arg(2);

void BM_BlendCheckerboard(benchmark::State& state) {
  Run(state, 4 * kScreenBytes, [](Scene& s) {
    s.box->UseMmx = false;
    s.box->Blend(nullptr, s.next.get(), s.old.get(), 0, 0, 100, 1);
  });
}
BENCHMARK(BM_BlendCheckerboard)->Arg(0)->Arg(1)->Arg(2);

void BM_WipeBelow(benchmark::State& state) {
  Run(state, 3 * kScreenBytes + kMaskBytes,
      [](Scene& s) { s.box->WipeBelow(nullptr, s.next.get(), 128, s.mask.get(), s.old.get()); });
}
BENCHMARK(BM_WipeBelow)->Arg(0)->Arg(1)->Arg(2);

void BM_SoftWipe(benchmark::State& state) {
  Run(state, 3 * kScreenBytes + kMaskBytes,
      [](Scene& s) { s.box->SoftWipe(nullptr, s.next.get(), -40, s.mask.get(), s.old.get()); });
}
BENCHMARK(BM_SoftWipe)->Arg(0)->Arg(1)->Arg(2);

// Midway through a soft wipe (offset running from 255 to -256): a band of blended pixels between
// parts that show one side.
void BM_SoftWipeMidway(benchmark::State& state) {
  Run(state, 3 * kScreenBytes + kMaskBytes,
      [](Scene& s) { s.box->SoftWipe(nullptr, s.next.get(), -128, s.mask.get(), s.old.get()); });
}
BENCHMARK(BM_SoftWipeMidway)->Arg(0)->Arg(1)->Arg(2);

void BM_Composite(benchmark::State& state) {
  Run(state, kSpriteBytes + 2 * kScreenBytes,
      [](Scene& s) { s.box->Composite(nullptr, s.old.get(), 0, 0, s.sprite.get()); });
}
BENCHMARK(BM_Composite)->Arg(0)->Arg(1)->Arg(2);

void BM_Mosaic(benchmark::State& state) {
  Run(state, kScreenBytes + kScreenBytes / 8, [](Scene& s) { s.box->Mosaic(nullptr, s.next.get(), 8); });
}
BENCHMARK(BM_Mosaic)->Arg(1);

void BM_ShiftRowAllRows(benchmark::State& state) {
  Run(state, 2 * kScreenBytes, [](Scene& s) {
    for (int row = 0; row < kH; ++row) s.box->ShiftRow(nullptr, s.next.get(), (row % 32) - 16, row);
  });
}
BENCHMARK(BM_ShiftRowAllRows)->Arg(1);

void BM_DarkenRect(benchmark::State& state) {
  Run(state, 2 * kScreenBytes, [](Scene& s) { s.box->DarkenRect(nullptr, s.next.get(), 0, 0, kW - 1, kH - 1); });
}
BENCHMARK(BM_DarkenRect)->Arg(1)->Arg(2);

void BM_CopyRect(benchmark::State& state) {
  Run(state, 2 * kScreenBytes, [](Scene& s) { s.box->CopyRect(nullptr, 0, 0, s.next.get(), 0, 0, kW, kH); });
}
BENCHMARK(BM_CopyRect)->Arg(1);

// A saved picture put back where it already lies (a message window's frame at a new page): only
// compared, nothing written or marked.
void BM_DrawChangedUnchanged(benchmark::State& state) {
  Run(state, 2 * kScreenBytes, [](Scene& s) { s.box->DrawChanged(nullptr, s.next.get(), 0, 0); });
}
BENCHMARK(BM_DrawChangedUnchanged)->Arg(1);

// The dialogue window's area (800 x 175) marked dirty with one line of text changed in it, presented
// into memory: argument 0 without the presented copy (all of the area goes out), 1 with it (the
// comparison finds the line). Bytes: the area.
void BM_PresentDirtyWindowWithOneLine(benchmark::State& state) {
  Scene& s = TheScene();
  s.box->Draw(nullptr, s.old.get(), 0, 0);
  platform::HeadlessPresenter presenter;
  if (state.range(0) == 0) {
    s.box->PresentAll(presenter, s.next.get());
  } else {
    s.box->PresentAll(presenter);
  }
  uint8_t flip = 0;
  for (auto _ : state) {
    flip ^= 0xFF;
    for (int y = 450; y < 474; ++y) std::memset(s.box->Screen->PixelAt(266, y), flip, 400 * 3);
    s.box->Screen->AddDirtyEdges(0, 425, kW - 1, kH - 1);
    s.box->PresentDirty(presenter);
  }
  state.SetBytesProcessed(state.iterations() * int64_t{kW} * 175 * 3);
}
BENCHMARK(BM_PresentDirtyWindowWithOneLine)->Arg(0)->Arg(1);

}  // namespace
}  // namespace tessel
