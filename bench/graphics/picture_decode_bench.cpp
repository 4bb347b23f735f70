// Picture decoding speed: an 800 x 600 24-bit "BC" picture and an 800 x 600 JPEG, each beside a
// memcpy of the decoded bytes; and the constant cross-fade primitive against its scalar form.
#include <benchmark/benchmark.h>
#include <jpeglib.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "formats/dib_unit.h"
#include "formats/picture_compression.h"
#include "formats/picture_writer.h"
#include "graphics/pixel_ops.h"
#include "platform/file_io.h"
#include "platform/memory_file.h"

namespace {

using tessel::TDIBUnit;

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr size_t kOutputBytes = static_cast<size_t>(kWidth) * 3 * kHeight;  // rows of 2400 bytes

// A game screen: a sky gradient, a textured ground, flat interface panels and text-like specks.
std::unique_ptr<TDIBUnit> Scene() {
  auto unit = std::make_unique<TDIBUnit>();
  unit->CreateBlank(kWidth, kHeight, 24);
  std::mt19937 rng(7);
  for (int y = 0; y < kHeight; ++y) {
    uint8_t* row = unit->RowStart(y);
    for (int x = 0; x < kWidth; ++x) {
      uint8_t* p = row + x * 3;
      if (y < 350) {
        p[0] = static_cast<uint8_t>(255 - y / 3);
        p[1] = static_cast<uint8_t>(180 - y / 4);
        p[2] = static_cast<uint8_t>(90 + y / 5);
      } else {
        const int n = static_cast<int>(rng() % 24);
        p[0] = static_cast<uint8_t>(40 + n);
        p[1] = static_cast<uint8_t>(90 + n + std::sin(x * 0.05) * 20);
        p[2] = static_cast<uint8_t>(60 + n);
      }
      const bool panel = y >= 440 && y < 590 && x >= 20 && x < 780;
      if (panel) {
        const bool speck = (y - 460) % 28 < 16 && y >= 460 && x >= 40 && x < 700 && (rng() % 5 == 0);
        p[0] = speck ? 255 : 60;
        p[1] = speck ? 255 : 30;
        p[2] = speck ? 255 : 20;
      }
    }
  }
  return unit;
}

// The scene (smoothed, without the panel) as a baseline JPEG of quality 85, encoded by libjpeg.
std::vector<uint8_t> SceneJpeg() {
  auto scene = Scene();
  jpeg_compress_struct cinfo;
  jpeg_error_mgr err;
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_compress(&cinfo);
  unsigned char* out = nullptr;
  unsigned long outSize = 0;
  jpeg_mem_dest(&cinfo, &out, &outSize);
  cinfo.image_width = kWidth;
  cinfo.image_height = kHeight;
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_EXT_BGR;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 85, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = scene->RowStart(static_cast<int>(cinfo.next_scanline));
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  std::vector<uint8_t> bytes(out, out + outSize);
  jpeg_destroy_compress(&cinfo);
  std::free(out);
  return bytes;
}

// Decodes the picture from an in-memory handle once per iteration.
void DecodeLoop(benchmark::State& state, const std::vector<uint8_t>& bytes) {
  const tessel::platform::FileHandle h = tessel::platform::OpenMemoryFile(bytes);
  for (auto _ : state) {
    tessel::platform::SeekTo(h, 0);
    TDIBUnit unit;
    unit.LoadPicture(h, static_cast<uint32_t>(bytes.size()), false);
    if (!unit.HasImage) state.SkipWithError("picture not decoded");
    benchmark::DoNotOptimize(unit.Pixels);
  }
  tessel::platform::Close(h);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kOutputBytes));
  state.counters["input_bytes"] = static_cast<double>(bytes.size());
}

void BM_DecodeBc800x600(benchmark::State& state) {
  static const auto bytes = tessel::EncodePicture(*Scene(), tessel::PictureFormat::BC);
  DecodeLoop(state, bytes);
}
BENCHMARK(BM_DecodeBc800x600);

// The decompression and prediction alone, without the handle and allocation.
void BM_DecompressBc800x600(benchmark::State& state) {
  static const auto bytes = tessel::EncodePicture(*Scene(), tessel::PictureFormat::BC);
  const std::span<const uint8_t> block(bytes.data() + 54, bytes.size() - 54);
  std::vector<uint8_t> out(kOutputBytes + tessel::kPictureSpareBytes);
  for (auto _ : state) {
    tessel::DecompressPicture(block, out);
    tessel::UndoHorizontalPrediction(out.data(), kWidth, kHeight, kWidth * 3, 3);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kOutputBytes));
}
BENCHMARK(BM_DecompressBc800x600);

void BM_DecodeBm800x600(benchmark::State& state) {
  static const auto bytes = tessel::EncodePicture(*Scene(), tessel::PictureFormat::BM);
  DecodeLoop(state, bytes);
}
BENCHMARK(BM_DecodeBm800x600);

void BM_DecodeJpeg800x600(benchmark::State& state) {
  static const auto bytes = SceneJpeg();
  DecodeLoop(state, bytes);
}
BENCHMARK(BM_DecodeJpeg800x600);

// Baseline: copying the decoded bytes of one 800 x 600 24-bit picture.
void BM_Memcpy800x600(benchmark::State& state) {
  std::vector<uint8_t> src(kOutputBytes, 1), dst(kOutputBytes);
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data(), kOutputBytes);
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kOutputBytes));
}
BENCHMARK(BM_Memcpy800x600);

// One full-screen cross-fade step with the constant blend, vector and scalar (range(0): pixel
// step, 3 for every pixel, 6 for the checkerboard half).
template <bool kVector>
void BM_BlendConstantScreen(benchmark::State& state) {
  const int step = static_cast<int>(state.range(0));
  std::vector<uint8_t> a(kOutputBytes, 200), b(kOutputBytes, 30), d(kOutputBytes);
  const int count = kWidth * 3 / step;
  for (auto _ : state) {
    for (int y = 0; y < kHeight; ++y) {
      const size_t o = static_cast<size_t>(y) * kWidth * 3;
      if (kVector) {
        tessel::BlendConstantMmx(a.data() + o, d.data() + o, b.data() + o, step, step, step, 100, count);
      } else {
        tessel::BlendConstantScalar(a.data() + o, d.data() + o, b.data() + o, step, step, step, 100, count);
      }
    }
    benchmark::DoNotOptimize(d.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kOutputBytes));
}
BENCHMARK(BM_BlendConstantScreen<true>)->Arg(3)->Arg(6);
BENCHMARK(BM_BlendConstantScreen<false>)->Arg(3)->Arg(6);

}  // namespace
