// The picture writer ("BM" plain and "BC" compressed records) and decoding from memory.
#include "formats/picture_writer.h"

#include <algorithm>
#include <cstring>

#include "common/byte_writer.h"
#include "formats/picture_compression.h"
#include "platform/memory_file.h"

namespace tessel {

namespace {

constexpr int kMaxBlockSide = 32767;  // the block's row length and count are signed 16-bit

// Row length and count of the compression block for `bytes` = stride * height: the picture's own
// rows when they fit 16 bits, else each row cut into k equal pieces (the row length only steers
// which earlier bytes the codes can reach, so any split is lossless).
bool BlockShape(int32_t stride, int32_t height, int& row_length, int& row_count) {
  for (int k = 1; k <= 16; k *= 2) {
    if (stride % k != 0) break;
    const int64_t a = stride / k;
    const int64_t b = static_cast<int64_t>(height) * k;
    if (a <= kMaxBlockSide && b <= kMaxBlockSide) {
      row_length = static_cast<int>(a);
      row_count = static_cast<int>(b);
      return true;
    }
  }
  return false;
}

}  // namespace

std::vector<uint8_t> EncodePicture(const TDIBUnit& unit, PictureFormat format) {
  if (!unit.Pixels || unit.Width < 1 || unit.Height < 1) return {};
  const int32_t n = unit.BytesPerPixel;
  if (n < 1 || n > 4) return {};
  const size_t row_bytes = static_cast<size_t>(unit.Stride) * static_cast<size_t>(unit.Height);
  if (row_bytes > unit.MemoryBytes()) return {};

  std::vector<uint8_t> block;
  std::span<const uint8_t> pixels(unit.Pixels, row_bytes);
  if (format == PictureFormat::BC) {
    int row_length = 0;
    int row_count = 0;
    if (!BlockShape(unit.Stride, unit.Height, row_length, row_count)) return {};
    std::vector<uint8_t> rows(pixels.begin(), pixels.end());
    if (n > 1) ApplyHorizontalPrediction(rows.data(), unit.Width, unit.Height, unit.Stride, n);
    block = CompressPicture(rows, row_length, row_count);
    if (block.empty()) return {};
    pixels = block;
  }

  // 16-bit units with bit fields keep their three masks, so that 5-6-5 stays 5-6-5.
  const bool fields16 = n == 2 && unit.Info.Header.Compression == 3;
  size_t table_bytes = 0;
  if (n == 1) table_bytes = 1024;
  if (n == 4 || fields16) table_bytes = 12;
  const uint32_t off_bits = static_cast<uint32_t>(14 + 40 + table_bytes);
  const bool placed = n == 3 || n == 4;

  ByteWriter w;
  w.WriteBytes(format == PictureFormat::BC ? std::string_view("BC") : std::string_view("BM"));
  w.WriteU32LE(static_cast<uint32_t>(off_bits + pixels.size()));
  w.WriteI16LE(placed ? static_cast<int16_t>(unit.PosX) : 0);
  w.WriteI16LE(placed ? static_cast<int16_t>(unit.PosY) : 0);
  w.WriteU32LE(off_bits);
  w.WriteU32LE(40);
  w.WriteI32LE(unit.Width);
  w.WriteI32LE(unit.Height);
  w.WriteU16LE(1);
  w.WriteU16LE(static_cast<uint16_t>(n * 8));
  w.WriteU32LE(n == 4 || fields16 ? 3 : 0);  // bit fields for 32-bit pixels and masked 16-bit ones
  w.WriteU32LE(static_cast<uint32_t>(row_bytes));
  w.WriteI32LE(2835);  // 72 dots an inch
  w.WriteI32LE(2835);
  w.WriteU32LE(n == 1 ? 256 : 0);
  w.WriteU32LE(0);
  if (n == 1) {
    for (uint32_t c : unit.Info.Colors) w.WriteU32LE(c);
  } else if (n == 4) {
    w.WriteU32LE(0xFF0000);
    w.WriteU32LE(0xFF00);
    w.WriteU32LE(0xFF);
  } else if (fields16) {
    for (size_t k = 0; k < 3; ++k) w.WriteU32LE(unit.Info.Colors[k]);
  }
  w.WriteBytes(pixels);
  return std::move(w.bytes());
}

std::unique_ptr<TDIBUnit> LoadPictureFromBytes(std::span<const uint8_t> bytes) {
  auto unit = std::make_unique<TDIBUnit>();
  const platform::FileHandle h = platform::OpenMemoryFile(bytes);
  if (h == platform::kInvalidHandle) return unit;
  const uint32_t size = static_cast<uint32_t>(std::min<size_t>(bytes.size(), UINT32_MAX));
  unit->LoadPicture(h, size, true);
  return unit;
}

}  // namespace tessel
