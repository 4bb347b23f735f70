// TDIBUnit: a bitmap in memory (bottom-up rows, blue-green-red(-alpha) channels) with a name,
// a placement offset and a dirty rectangle; decodes "BM", "BC" and JPEG pictures.
//
// Sections: unit members; construction and decoding; pixel access; dirty rectangle.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/pixel_memory.h"
#include "common/rect.h"
#include "platform/file_io.h"

namespace tessel {

// The 40-byte bitmap info header as stored in "BM"/"BC" pictures.
struct BitmapInfoHeader {
  uint32_t Size = 40;
  int32_t Width = 0;
  int32_t Height = 0;
  uint16_t Planes = 1;
  uint16_t BitCount = 0;
  uint32_t Compression = 0;  // 0 plain RGB, 3 bit fields
  uint32_t SizeImage = 0;
  int32_t XPelsPerMeter = 0;
  int32_t YPelsPerMeter = 0;
  uint32_t ClrUsed = 0;
  uint32_t ClrImportant = 0;
};

// Header followed by 256 four-byte colour entries (for 32-bit units the first three entries hold
// the channel masks 0xFF0000, 0xFF00, 0xFF).
struct BitmapInfo {
  BitmapInfoHeader Header;
  std::array<uint32_t, 256> Colors{};
};

// Red, green and blue (0-255) of a 16-bit pixel. A bit-field picture (Compression 3) keeps its red,
// green and blue masks in Colors[0..2] (5-6-5 is 0xF800, 0x7E0, 0x1F); any other has five bits a
// channel (0x7C00, 0x3E0, 0x1F). Each channel widens to 8 bits by repeating its bits.
std::array<uint8_t, 3> Rgb16(const BitmapInfo& info, uint16_t pixel);

// Pictures larger than this in either direction are refused by the decoder.
inline constexpr int32_t kMaxPictureSide = 16384;

class TDIBUnit {
 public:
  TDIBUnit();
  ~TDIBUnit();
  TDIBUnit(const TDIBUnit&) = delete;
  TDIBUnit& operator=(const TDIBUnit&) = delete;

  void SetGdiSurface(bool flag);
  // 8 -> 1 byte a pixel, 16 -> 2, 32 -> 4 with alpha, anything else -> 3. No-op once sized.
  void CreateBlank(int32_t width, int32_t height, int32_t bits_per_pixel);
  // Decodes one "BM", "BC" or JPEG picture at the handle's current position. `size` is the bytes
  // available for a JPEG picture (0: unknown, and a JPEG picture is then not decoded). The handle
  // is closed on return when `close_after`; otherwise it is left after the picture ("BM": after the
  // pixel rows, "BC": at the picture start + bfSize). Never reports an error: a refused picture
  // leaves the unit without HasImage (see dib_unit.cpp for what is refused).
  void LoadPicture(platform::FileHandle handle, uint32_t size, bool close_after);
  // Same size, format, flags, header, position and pixel bytes (not the names).
  std::unique_ptr<TDIBUnit> Clone() const;
  // Nearest-neighbour copy of the given size, same format and position; null for a unit without
  // rows or a size outside 1..kMaxPictureSide.
  std::unique_ptr<TDIBUnit> ScaledCopy(int32_t width, int32_t height) const;

  // Row at picture coordinate y (0 at the top), y clamped into the unit; null without rows.
  uint8_t* RowStart(int32_t y);
  const uint8_t* RowStart(int32_t y) const;
  // Pixel (x, y); null outside the unit.
  uint8_t* PixelAt(int32_t x, int32_t y);
  const uint8_t* PixelAt(int32_t x, int32_t y) const;
  // False outside 0..Width-1 (y is clamped); true unless a 4-byte pixel has alpha 0.
  bool IsOpaqueAt(int32_t x, int32_t y) const;
  // Sets the Stride * Height pixel bytes to 0.
  void Clear();
  void ResetDirty();
  // Widens Dirty, and Touched, to include the given (inclusive) edges.
  void AddDirtyEdges(int32_t left, int32_t top, int32_t right, int32_t bottom);
  // Widens Touched only: for writes that are not marked dirty.
  void Touch(int32_t left, int32_t top, int32_t right, int32_t bottom);
  // Touched, which then becomes empty.
  Rect TakeTouched();
  // Widens Dirty to include x .. x + width - 1 and y .. y + height - 1. Note the argument order:
  // height before width.
  void AddDirtyRect(int32_t x, int32_t y, int32_t height, int32_t width);
  int BitCount() const { return Info.Header.BitCount; }
  bool DirtyEmpty() const { return Dirty.left > Dirty.right || Dirty.top > Dirty.bottom; }
  // Bytes of pixel memory the unit owns (rows plus any spare bytes); 0 without pixels.
  size_t MemoryBytes() const { return pixel_bytes_; }

  int32_t Width = 0;
  int32_t Height = 0;
  int32_t Stride = 0;         // bytes per row
  int32_t BytesPerPixel = 0;  // 1, 2, 3 or 4
  int32_t FileAlpha = 0;      // 1 for a 32-bit picture read from a file
  BitmapInfo Info;
  bool HasAlpha = false;
  bool HasImage = false;
  bool GdiSurface = false;
  uint8_t* Pixels = nullptr;  // first byte of the bottom row
  std::string Name;
  std::string SourceName;
  int32_t PosX = 0;
  int32_t PosY = 0;
  Point ClipPos;
  Rect ClipSrc;
  Rect ClipDst;
  Rect Dirty{2000, 2000, 0, 0};  // min x, min y, max x, max y (inclusive); empty as given
  // Everything written since TakeTouched was last called, as far as the writers say (every dirty
  // mark, and Touch); inclusive edges, empty when left > right. A new unit, and one given new pixels
  // (cleared, decoded), counts as written all over.
  Rect Touched = kAllTouched;
  static constexpr Rect kAllTouched{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
  static constexpr Rect kNoneTouched{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};

 private:
  void Release();
  void ResetPicture();
  void Allocate(size_t bytes);
  void SetFormat(int32_t width, int32_t height, int32_t bytes_per_pixel);
  void Decode(platform::FileHandle handle, uint32_t size);
  void DecodeJpegAt(platform::FileHandle handle, int64_t start, uint32_t size, int64_t available);

  PixelMemory pixel_memory_;
  size_t pixel_bytes_ = 0;
};

}  // namespace tessel
