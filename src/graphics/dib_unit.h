// TDIBUnit: a bitmap in memory (bottom-up rows, blue-green-red(-alpha) channels) with a name,
// a placement offset and a dirty rectangle; decodes "BM", "BC" and JPEG pictures.
//
// Sections: unit members; construction and decoding; pixel access; dirty rectangle.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "graphics/rect.h"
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
  void CreateBlank(int32_t width, int32_t height, int32_t bitsPerPixel);
  // Decodes one picture at the handle's current position (see the decoder for the rules).
  // `size` is the bytes available for a JPEG picture (0: unknown). Never throws; on failure the
  // unit has no HasImage.
  void LoadPicture(platform::FileHandle handle, uint32_t size, bool closeAfter);
  std::unique_ptr<TDIBUnit> Clone() const;
  std::unique_ptr<TDIBUnit> ScaledCopy(int32_t width, int32_t height) const;

  uint8_t* RowStart(int32_t y);
  const uint8_t* RowStart(int32_t y) const;
  uint8_t* PixelAt(int32_t x, int32_t y);
  const uint8_t* PixelAt(int32_t x, int32_t y) const;
  bool IsOpaqueAt(int32_t x, int32_t y) const;
  void Clear();
  void ResetDirty();
  void AddDirtyEdges(int32_t left, int32_t top, int32_t right, int32_t bottom);
  // Note the argument order: height before width.
  void AddDirtyRect(int32_t x, int32_t y, int32_t height, int32_t width);
  int BitCount() const { return Info.Header.BitCount; }
  bool DirtyEmpty() const { return Dirty.left > Dirty.right || Dirty.top > Dirty.bottom; }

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

 private:
  void Release();
  void Allocate(size_t bytes);
  std::vector<uint8_t> pixel_memory_;
};

}  // namespace tessel
