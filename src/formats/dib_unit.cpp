// TDIBUnit: construction, the "BM" / "BC" / JPEG picture decoder, copies and pixel access.
//
// Sections: construction and storage; picture decoding; copies; pixel access; dirty rectangle.
//
// Beyond the picture format's own rules the decoder refuses (leaving the unit without HasImage):
// sizes outside 1..kMaxPictureSide, bit counts other than 8/16/24/32, info headers shorter than
// 40 bytes, colour-used counts above 256, "BM" pictures with a compression other than none or
// bit fields (run-length bitmaps would decode as noise), pixel rows, colour tables or "BC" records that the file
// does not hold, "BC" pictures whose block could never fill them, and damaged compression blocks
// (codes that reach outside the output or input that ends early; the unit keeps its memory then).
#include "formats/dib_unit.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

#include "common/byte_reader.h"
#include "formats/jpeg_decode.h"
#include "formats/picture_compression.h"
#include "platform/memory_file.h"

namespace tessel {

namespace {

constexpr size_t kFileHeaderSize = 14;
constexpr size_t kInfoHeaderSize = 40;
constexpr uint32_t kBitFields = 3;
// One code of the picture compression produces at most 255 bytes from at least 2 input bytes.
constexpr int64_t kMaxCompressionRatio = 128;

int32_t StrideOf(int32_t width, int32_t bytes_per_pixel) { return (width * bytes_per_pixel + 3) & ~3; }

// Reads up to `count` bytes from the handle in chunks, so that a claimed size larger than the file
// costs no more memory than the file holds. Returns the bytes read.
std::vector<uint8_t> ReadUpTo(platform::FileHandle handle, uint64_t count) {
  constexpr size_t kChunk = 1 << 20;
  std::vector<uint8_t> bytes;
  while (bytes.size() < count) {
    const size_t want = static_cast<size_t>(std::min<uint64_t>(kChunk, count - bytes.size()));
    const size_t at = bytes.size();
    bytes.resize(at + want);
    const long got = platform::ReadBytes(handle, bytes.data() + at, want);
    if (got <= 0) {
      bytes.resize(at);
      break;
    }
    bytes.resize(at + static_cast<size_t>(got));
    if (static_cast<size_t>(got) < want) break;
  }
  return bytes;
}

// One channel of a 16-bit pixel under `mask`, widened to 8 bits by repeating its bits (5 bits abcde
// become abcdeabc), as bitmap readers commonly do.
uint8_t Channel16(uint16_t pixel, uint32_t mask) {
  mask &= 0xFFFF;
  if (mask == 0) return 0;
  int shift = 0;
  while (((mask >> shift) & 1) == 0) ++shift;
  const uint32_t field = mask >> shift;
  int width = 0;
  while ((field >> width) != 0) ++width;
  const uint32_t value = (pixel >> shift) & field;
  if (width >= 8) return static_cast<uint8_t>(value >> (width - 8));
  uint32_t out = 0;
  int filled = 0;
  for (; filled < 8; filled += width) out = (out << width) | value;
  return static_cast<uint8_t>(out >> (filled - 8));
}

// Reads `bytes` (at most 1024) of colour entries or masks at `at` into the first entries of
// `colours`; false, with `colours` unchanged, when they cannot all be read.
bool ReadColours(platform::FileHandle handle, int64_t at, size_t bytes, std::array<uint32_t, 256>& colours) {
  uint8_t table[1024];
  if (bytes > sizeof table || !platform::SeekTo(handle, at) ||
      platform::ReadBytes(handle, table, bytes) != static_cast<long>(bytes)) {
    return false;
  }
  ByteReader r(table, bytes);
  for (size_t k = 0; k < bytes / 4; ++k) colours[k] = r.ReadU32LE();
  return true;
}

BitmapInfoHeader ParseInfoHeader(ByteReader& r) {
  BitmapInfoHeader h;
  h.Size = r.ReadU32LE();
  h.Width = r.ReadI32LE();
  h.Height = r.ReadI32LE();
  h.Planes = r.ReadU16LE();
  h.BitCount = r.ReadU16LE();
  h.Compression = r.ReadU32LE();
  h.SizeImage = r.ReadU32LE();
  h.XPelsPerMeter = r.ReadI32LE();
  h.YPelsPerMeter = r.ReadI32LE();
  h.ClrUsed = r.ReadU32LE();
  h.ClrImportant = r.ReadU32LE();
  return h;
}

}  // namespace

// ---- construction and storage ----

TDIBUnit::TDIBUnit() = default;
TDIBUnit::~TDIBUnit() = default;

void TDIBUnit::Release() {
  pixel_memory_.reset();
  pixel_bytes_ = 0;
  Pixels = nullptr;
}

void TDIBUnit::ResetPicture() {
  Release();
  Touched = kAllTouched;
  Width = Height = Stride = BytesPerPixel = 0;
  FileAlpha = 0;
  HasAlpha = false;
  HasImage = false;
  Info = BitmapInfo{};
}

void TDIBUnit::Allocate(size_t bytes) {
  pixel_memory_ = AllocatePixels(bytes);
  if (!pixel_memory_) throw std::bad_alloc();
  pixel_bytes_ = bytes;
  Pixels = pixel_memory_.get();
}

void TDIBUnit::SetGdiSurface(bool flag) {
  if (Width != 0) return;
  GdiSurface = flag;
}

// Fills the size members and the info header of a unit made by this program: 24-bit units as
// plain RGB, 4-byte units with bit fields, the colour-used count 12 and the three channel masks.
void TDIBUnit::SetFormat(int32_t width, int32_t height, int32_t bytes_per_pixel) {
  Width = width;
  Height = height;
  BytesPerPixel = bytes_per_pixel;
  Stride = StrideOf(width, bytes_per_pixel);
  HasAlpha = bytes_per_pixel == 4;
  Info = BitmapInfo{};
  BitmapInfoHeader& h = Info.Header;
  h.Size = 40;
  h.Width = width;
  h.Height = height;
  h.Planes = 1;
  h.SizeImage = static_cast<uint32_t>(Stride) * static_cast<uint32_t>(height);
  // The bit count follows the pixel size, so that units of different pixel sizes never compare
  // as the same format.
  h.BitCount = static_cast<uint16_t>(bytes_per_pixel * 8);
  if (bytes_per_pixel == 4) {
    h.Compression = kBitFields;
    h.ClrUsed = 12;
    Info.Colors[0] = 0xFF0000;
    Info.Colors[1] = 0xFF00;
    Info.Colors[2] = 0xFF;
  }
}

void TDIBUnit::CreateBlank(int32_t width, int32_t height, int32_t bits_per_pixel) {
  if (Width != 0) return;
  if (width < 1 || height < 1 || width > kMaxPictureSide || height > kMaxPictureSide) return;
  const int32_t bytes = bits_per_pixel == 8 ? 1 : bits_per_pixel == 16 ? 2 : bits_per_pixel == 32 ? 4 : 3;
  SetFormat(width, height, bytes);
  FileAlpha = 0;
  // Blank units hold one spare row of Stride bytes below their last row (height + 1 rows in all).
  Allocate(static_cast<size_t>(height + 1) * static_cast<size_t>(Stride));
  HasImage = true;
}

// ---- picture decoding ----

void TDIBUnit::LoadPicture(platform::FileHandle handle, uint32_t size, bool close_after) {
  Decode(handle, size);
  if (close_after) platform::Close(handle);
}

void TDIBUnit::Decode(platform::FileHandle handle, uint32_t size) {
  const int64_t start = platform::Tell(handle);
  if (start < 0) return;
  const int64_t file_size = platform::FileSize(handle);
  // Bytes from the picture start to the end of the file; unbounded when the size is unknown.
  const int64_t available =
      file_size >= 0 ? std::max<int64_t>(0, file_size - start) : std::numeric_limits<int64_t>::max();

  uint8_t file_header[kFileHeaderSize];
  if (platform::ReadBytes(handle, file_header, sizeof file_header) != static_cast<long>(sizeof file_header)) return;
  if (std::memcmp(file_header + 6, "JFIF", 4) == 0) {
    DecodeJpegAt(handle, start, size, available);
    return;
  }
  const bool plain = file_header[0] == 'B' && file_header[1] == 'M';
  const bool compressed = file_header[0] == 'B' && file_header[1] == 'C';
  if (!plain && !compressed) return;
  ByteReader fh(file_header, sizeof file_header);
  fh.Seek(2);
  const uint32_t bf_size = fh.ReadU32LE();
  const int16_t place_x = fh.ReadI16LE();
  const int16_t place_y = fh.ReadI16LE();
  const uint32_t bf_off_bits = fh.ReadU32LE();

  uint8_t info_bytes[kInfoHeaderSize];
  if (platform::ReadBytes(handle, info_bytes, sizeof info_bytes) != static_cast<long>(sizeof info_bytes)) return;
  ByteReader ir(info_bytes, sizeof info_bytes);
  const BitmapInfoHeader header = ParseInfoHeader(ir);

  // Refusals that leave the unit as it was.
  const uint16_t bits = header.BitCount;
  if (bits != 8 && bits != 16 && bits != 24 && bits != 32) return;
  if (header.Size < kInfoHeaderSize) return;
  if (header.Width < 1 || header.Height < 1 || header.Width > kMaxPictureSide || header.Height > kMaxPictureSide) {
    return;
  }
  if (header.ClrUsed > 256) return;
  // Plain pictures hold their rows as they are: run-length and other compressed bitmaps are not read.
  if (plain && header.Compression != 0 && header.Compression != kBitFields) return;
  const int32_t bytes_per_pixel = bits / 8;
  const int32_t stride = bits == 32 ? header.Width * 4 : StrideOf(header.Width, bytes_per_pixel);
  const int64_t row_bytes = static_cast<int64_t>(stride) * header.Height;
  if (plain && static_cast<int64_t>(bf_off_bits) + row_bytes > available) return;
  if (compressed && (static_cast<int64_t>(bf_size) > available || bf_off_bits > bf_size)) return;

  ResetPicture();
  PosX = PosY = 0;
  Info.Header = header;
  Width = header.Width;
  Height = header.Height;
  BytesPerPixel = bytes_per_pixel;
  Stride = stride;
  if (bits == 24 || bits == 32) {
    PosX = place_x;
    PosY = place_y;
  }
  if (bits == 32) {
    HasAlpha = true;
    FileAlpha = 1;
  }

  // Colour table (8-bit palettes; the masks of 32-bit pictures, replaced by the standard ones).
  size_t table_bytes = 0;
  if (header.ClrUsed > 0) {
    table_bytes = bits == 32 ? 12 : static_cast<size_t>(header.ClrUsed) * 4;
  } else if (bits == 8) {
    table_bytes = 1024;
  }
  if (table_bytes > 0 &&
      !ReadColours(handle, start + static_cast<int64_t>(kFileHeaderSize) + header.Size, table_bytes, Info.Colors)) {
    ResetPicture();
    return;
  }
  if (bits == 32) {
    Info.Colors[0] = 0xFF0000;
    Info.Colors[1] = 0xFF00;
    Info.Colors[2] = 0xFF;
  }
  // 16-bit bit-field pictures keep their red, green and blue masks (5-6-5 and others), which
  // follow the first 40 header bytes (inside a longer header they sit at the same place).
  if (bits == 16 && header.Compression == kBitFields &&
      !ReadColours(handle, start + static_cast<int64_t>(kFileHeaderSize + kInfoHeaderSize), 12, Info.Colors)) {
    ResetPicture();
    return;
  }

  if (!platform::SeekTo(handle, start + static_cast<int64_t>(bf_off_bits))) {
    ResetPicture();
    return;
  }
  const size_t pixel_bytes = static_cast<size_t>(row_bytes);

  if (plain) {
    Allocate(pixel_bytes + kPictureSpareBytes);
    if (platform::ReadBytes(handle, Pixels, pixel_bytes) != static_cast<long>(pixel_bytes)) {
      ResetPicture();
      return;
    }
    HasImage = true;
    return;
  }

  // "BC": the record's bfSize bytes from the block on (the picture format reads that many even
  // though the block is shorter), bounded by what the file holds.
  const uint64_t want = std::min<uint64_t>(bf_size, static_cast<uint64_t>(available - bf_off_bits));
  const std::vector<uint8_t> block = ReadUpTo(handle, want);
  platform::SeekTo(handle, start + static_cast<int64_t>(bf_size));
  if (static_cast<int64_t>(pixel_bytes) > kMaxCompressionRatio * static_cast<int64_t>(block.size()) + 2) {
    ResetPicture();
    return;
  }
  Allocate(pixel_bytes + kPictureSpareBytes);
  const int64_t produced = DecompressPicture(block, std::span<uint8_t>(Pixels, pixel_bytes_));
  if (produced <= 0) return;  // bad block: no HasImage, the memory stays as allocated
  if (bytes_per_pixel > 1) UndoHorizontalPrediction(Pixels, Width, Height, Stride, bytes_per_pixel);
  HasImage = true;
}

void TDIBUnit::DecodeJpegAt(platform::FileHandle handle, int64_t start, uint32_t size, int64_t available) {
  if (size == 0 || static_cast<int64_t>(size) > available) return;
  if (!platform::SeekTo(handle, start)) return;
  const std::vector<uint8_t> bytes = ReadUpTo(handle, size);
  if (bytes.size() != size) return;
  JpegPicture picture;
  if (!DecodeJpeg(bytes, kMaxPictureSide, kPictureSpareBytes, picture)) return;
  ResetPicture();
  SetFormat(picture.Width, picture.Height, 3);
  pixel_memory_ = std::move(picture.Pixels);
  pixel_bytes_ = picture.Bytes;
  Pixels = pixel_memory_.get();
  HasImage = true;
}

std::array<uint8_t, 3> Rgb16(const BitmapInfo& info, uint16_t pixel) {
  const bool fields = info.Header.Compression == kBitFields;
  return {Channel16(pixel, fields ? info.Colors[0] : 0x7C00), Channel16(pixel, fields ? info.Colors[1] : 0x3E0),
          Channel16(pixel, fields ? info.Colors[2] : 0x1F)};
}

// ---- copies ----

std::unique_ptr<TDIBUnit> TDIBUnit::Clone() const {
  auto copy = std::make_unique<TDIBUnit>();
  copy->Width = Width;
  copy->Height = Height;
  copy->Stride = Stride;
  copy->BytesPerPixel = BytesPerPixel;
  copy->FileAlpha = FileAlpha;
  copy->Info = Info;
  copy->HasAlpha = HasAlpha;
  copy->HasImage = HasImage;
  copy->GdiSurface = GdiSurface;
  copy->PosX = PosX;
  copy->PosY = PosY;
  if (pixel_memory_) {
    copy->Allocate(pixel_bytes_);
    std::memcpy(copy->Pixels, Pixels, pixel_bytes_);
  }
  return copy;
}

std::unique_ptr<TDIBUnit> TDIBUnit::ScaledCopy(int32_t width, int32_t height) const {
  if (!Pixels || Width < 1 || Height < 1) return nullptr;
  if (width < 1 || height < 1 || width > kMaxPictureSide || height > kMaxPictureSide) return nullptr;
  auto copy = std::make_unique<TDIBUnit>();
  const int32_t b = BytesPerPixel;
  copy->Info = Info;
  copy->Width = width;
  copy->Height = height;
  copy->BytesPerPixel = b;
  copy->Stride = StrideOf(width, b);
  copy->FileAlpha = FileAlpha;
  copy->HasAlpha = HasAlpha;
  copy->PosX = PosX;
  copy->PosY = PosY;
  copy->Info.Header.Width = width;
  copy->Info.Header.Height = height;
  copy->Info.Header.SizeImage = static_cast<uint32_t>(copy->Stride) * static_cast<uint32_t>(height);
  copy->Allocate(static_cast<size_t>(height + 1) * static_cast<size_t>(copy->Stride));

  // Error terms: the vertical step comes before a destination row, the horizontal one after a
  // destination pixel; the horizontal term carries over from row to row.
  int64_t e = height;
  int32_t r = 0;
  int64_t f = width;
  for (int32_t j = 0; j < height; ++j) {
    e -= Height;
    while (e <= 0) {
      e += height;
      ++r;
    }
    const uint8_t* src = RowStart(r);
    const uint8_t* src_end = src + static_cast<size_t>(Width - 1) * b;  // last pixel of the row
    uint8_t* dst = copy->RowStart(j);
    for (int32_t x = 0; x < width; ++x) {
      std::memcpy(dst, std::min(src, src_end), static_cast<size_t>(b));
      dst += b;
      f -= Width;
      while (f <= 0) {
        f += width;
        src += b;
      }
    }
  }
  copy->HasImage = true;
  return copy;
}

// ---- pixel access ----

uint8_t* TDIBUnit::RowStart(int32_t y) { return const_cast<uint8_t*>(std::as_const(*this).RowStart(y)); }

const uint8_t* TDIBUnit::RowStart(int32_t y) const {
  if (!Pixels || Height < 1) return nullptr;
  y = std::clamp(y, 0, Height - 1);
  return Pixels + static_cast<size_t>(Height - 1 - y) * static_cast<size_t>(Stride);
}

uint8_t* TDIBUnit::PixelAt(int32_t x, int32_t y) { return const_cast<uint8_t*>(std::as_const(*this).PixelAt(x, y)); }

const uint8_t* TDIBUnit::PixelAt(int32_t x, int32_t y) const {
  if (!Pixels || x < 0 || y < 0 || x >= Width || y >= Height) return nullptr;
  return RowStart(y) + static_cast<size_t>(x) * static_cast<size_t>(BytesPerPixel);
}

bool TDIBUnit::IsOpaqueAt(int32_t x, int32_t y) const {
  if (x < 0 || x >= Width) return false;
  const uint8_t* row = RowStart(y);
  if (!row) return false;
  if (BytesPerPixel != 4) return true;
  return row[static_cast<size_t>(x) * 4 + 3] != 0;
}

void TDIBUnit::Clear() {
  if (!Pixels) return;
  Touched = kAllTouched;
  std::memset(Pixels, 0, std::min(pixel_bytes_, static_cast<size_t>(Stride) * static_cast<size_t>(Height)));
}

// ---- dirty rectangle ----

void TDIBUnit::ResetDirty() { Dirty = Rect{2000, 2000, 0, 0}; }

namespace {

void Widen(Rect& r, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  r.left = std::min(r.left, left);
  r.top = std::min(r.top, top);
  r.right = std::max(r.right, right);
  r.bottom = std::max(r.bottom, bottom);
}

}  // namespace

void TDIBUnit::AddDirtyEdges(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  Widen(Dirty, left, top, right, bottom);
  Widen(Touched, left, top, right, bottom);
}

void TDIBUnit::Touch(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  Widen(Touched, left, top, right, bottom);
}

Rect TDIBUnit::TakeTouched() {
  const Rect touched = Touched;
  Touched = kNoneTouched;
  return touched;
}

void TDIBUnit::AddDirtyRect(int32_t x, int32_t y, int32_t height, int32_t width) {
  AddDirtyEdges(x, y, x + width - 1, y + height - 1);
}

}  // namespace tessel
