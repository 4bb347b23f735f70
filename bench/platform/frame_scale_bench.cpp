// Scaling of presented areas into a window surface: the whole 800 x 600 picture at factors 1 and 2
// and a text-sized area at factor 2, at the scalar level (argument 0) and the processor's best (1),
// and at a full-screen size that is no whole factor (index tables). Bytes processed
// count the bytes written to the target; the memcpy baseline copies as many bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "platform/frame_scale.h"

namespace tessel::platform {
namespace {

constexpr int32_t kW = 800, kH = 600;

struct Buffers {
  Buffers() : frame(static_cast<size_t>(kW) * kH * 3), target(static_cast<size_t>(kW) * 3 * kH * 3 * 4) {
    std::mt19937 rng(1);
    for (uint8_t& b : frame) b = static_cast<uint8_t>(rng());
  }
  FrameView Frame() const { return {frame.data(), kW, kH, kW * 3}; }
  XrgbTarget Target(int32_t width, int32_t height) { return {target.data(), width, height, width * 4}; }
  std::vector<uint8_t> frame;
  std::vector<uint8_t> target;
};

Buffers& TheBuffers() {
  static Buffers buffers;
  return buffers;
}

ScaleKernel LevelOf(const benchmark::State& state) {
  return state.range(0) == 0 ? ScaleKernel::kScalar : BestScaleKernel();
}

// `area` of the picture at a whole factor.
void RunWhole(benchmark::State& state, int32_t factor, const PresentArea& area) {
  Buffers& b = TheBuffers();
  const XrgbTarget target = b.Target(kW * factor, kH * factor);
  const ScaledPlacement placement{{0, 0, kW * factor, kH * factor}, {kW, kH}};
  for (auto _ : state) {
    benchmark::DoNotOptimize(DrawScaled(LevelOf(state), b.Frame(), area, placement, target));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * int64_t{area.Width} * area.Height * factor * factor * 4);
}

void BM_WholePictureFactor1(benchmark::State& state) { RunWhole(state, 1, {0, 0, kW, kH, 0, 0}); }
void BM_WholePictureFactor2(benchmark::State& state) { RunWhole(state, 2, {0, 0, kW, kH, 0, 0}); }
// A few glyphs of revealed text.
void BM_TextAreaFactor2(benchmark::State& state) { RunWhole(state, 2, {240, 470, 96, 32, 240, 470}); }
BENCHMARK(BM_WholePictureFactor1)->Arg(0)->Arg(1);
BENCHMARK(BM_WholePictureFactor2)->Arg(0)->Arg(1);
BENCHMARK(BM_TextAreaFactor2)->Arg(0)->Arg(1);

// A 1366 x 768 display in full screen: the picture at 1024 x 768, not a whole factor.
void BM_WholePictureIndexTable(benchmark::State& state) {
  Buffers& b = TheBuffers();
  const XrgbTarget target = b.Target(1366, 768);
  const ScaledPlacement placement{{171, 0, 1024, 768}, {kW, kH}};
  for (auto _ : state) {
    benchmark::DoNotOptimize(DrawScaled(ScaleKernel::kScalar, b.Frame(), {0, 0, kW, kH, 0, 0}, placement, target));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * int64_t{1024} * 768 * 4);
}
BENCHMARK(BM_WholePictureIndexTable);

// The baseline: memcpy of the bytes the factor-2 picture writes.
void BM_MemcpyFactor2Bytes(benchmark::State& state) {
  const size_t bytes = size_t{kW} * 2 * kH * 2 * 4;
  std::vector<uint8_t> from(bytes, 1), to(bytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
}
BENCHMARK(BM_MemcpyFactor2Bytes);

}  // namespace
}  // namespace tessel::platform
