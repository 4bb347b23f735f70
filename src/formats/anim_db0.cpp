// The "DB0" cell bank of animation files: cell records and the bitmap images of the cells, read in
// both record sizes, checked against the data block, and written back.
#include <algorithm>

#include "common/byte_reader.h"
#include "formats/anim_source.h"
#include "formats/dib_unit.h"

namespace tessel {

namespace {

// The 16-byte header holds the magic, a version digit, four skipped bytes, the u32 cell count and
// four more bytes.
constexpr size_t kDb0HeaderSize = 16;
// Each cell image is a 14-byte bitmap file header, a 40-byte info header and, for 8-bit cells, a
// 1024-byte palette.
constexpr size_t kFileHeaderSize = 14;
constexpr size_t kInfoHeaderSize = 40;
constexpr size_t kPaletteSize = 256 * 4;

// Version 0 uses 16-byte records; every other version uses 32.
size_t RecordSize(int version) { return version == 0 ? 16 : 32; }

// Locates the pixels of one bitmap image inside `data`; none unless everything lies inside.
std::optional<AnimCellImage> LocateImage(std::span<const uint8_t> data, int64_t offset) {
  // The offset is relative to `data`; an offset equal to its size passes here, but the header
  // reads that follow cannot succeed.
  if (offset < 0 || static_cast<uint64_t>(offset) > data.size()) return std::nullopt;
  ByteReader r(data.subspan(static_cast<size_t>(offset)));
  r.Skip(kFileHeaderSize);
  r.Skip(4);  // info header size: always 40 here
  const int32_t width = r.ReadI32LE();
  const int32_t height = r.ReadI32LE();
  r.Skip(2);  // planes
  const uint16_t bits = r.ReadU16LE();
  r.Skip(16);  // compression, image size, resolutions
  const uint32_t colors_used = r.ReadU32LE();
  r.Skip(4);
  // A single check after all the header reads rejects headers that run past the end of `data`.
  if (!r.ok()) return std::nullopt;
  if (width <= 0 || height <= 0 || width > kMaxPictureSide || height > kMaxPictureSide) return std::nullopt;

  AnimCellImage image;
  image.Width = width;
  image.Height = height;
  image.BitsPerPixel = bits;
  uint64_t palette_bytes;
  if (bits == 8) {
    palette_bytes = kPaletteSize;  // 8-bit cells always carry 256 entries
    // 8-bit rows are padded to four bytes: width 5 gives stride 8.
    image.Stride = (width + 3) & ~3;
  } else if (bits == 32) {
    palette_bytes = colors_used;  // bytes, as the colour-used count gives them
    // Width 10 gives a stride of 40 bytes.
    image.Stride = width * 4;
  } else {
    return std::nullopt;
  }
  // Worked case: offset 0, 8-bit, 5x3 gives palette 54, pixels 1078 and end 1078 + 8 * 3 = 1102,
  // which must not exceed data.size().
  const uint64_t palette_offset = static_cast<uint64_t>(offset) + kFileHeaderSize + kInfoHeaderSize;
  const uint64_t pixel_offset = palette_offset + palette_bytes;
  const uint64_t end = pixel_offset + static_cast<uint64_t>(image.Stride) * static_cast<uint64_t>(height);
  if (end > data.size()) return std::nullopt;
  image.PaletteOffset = static_cast<size_t>(palette_offset);
  image.PixelOffset = static_cast<size_t>(pixel_offset);
  return image;
}

}  // namespace

const AnimCellRecord* TDBL::Record(int cell) const {
  if (cell < 0 || static_cast<size_t>(cell) >= Records.size()) return nullptr;
  return &Records[static_cast<size_t>(cell)];
}

const AnimCellImage* TDBL::Image(int cell) const {
  if (cell < 0 || static_cast<size_t>(cell) >= images_.size() || !images_[static_cast<size_t>(cell)]) return nullptr;
  return &*images_[static_cast<size_t>(cell)];
}

// Both flag bits of 0x30 are required; 0x10 alone is not opaque.
bool TDBL::Opaque(int cell) const {
  const AnimCellRecord* record = Record(cell);
  return record && (record->Flags & kCellOpaqueFlags) == kCellOpaqueFlags;
}

// Leaves one slot per record; records with HasBitmap 0 and images that fail the checks stay empty,
// so call this after any change to Records or Data.
void TDBL::CheckImages() {
  images_.assign(Records.size(), std::nullopt);
  for (size_t i = 0; i < Records.size(); ++i) {
    if (Records[i].HasBitmap != 0) images_[i] = LocateImage(Data, Records[i].DataOffset);
  }
}

// Returns an empty vector for any invalid input, which WriteDb0Block treats as failure; Pixels
// must be tightly packed, exactly width * height * bytes per pixel.
std::vector<uint8_t> BuildCellImage(const AnimCellSource& cell) {
  if (cell.BitsPerPixel != 8 && cell.BitsPerPixel != 32) return {};
  if (cell.Width <= 0 || cell.Height <= 0 || cell.Width > kMaxPictureSide || cell.Height > kMaxPictureSide) return {};
  const size_t bytes_per_pixel = static_cast<size_t>(cell.BitsPerPixel / 8);
  const size_t width = static_cast<size_t>(cell.Width);
  const size_t height = static_cast<size_t>(cell.Height);
  if (cell.Pixels.size() != width * height * bytes_per_pixel) return {};
  const size_t stride = cell.BitsPerPixel == 8 ? (width + 3) & ~size_t{3} : width * 4;
  // 32-bit images get no palette and write 0 colours used, which LocateImage reads back as zero
  // palette bytes.
  const size_t palette_bytes = cell.BitsPerPixel == 8 ? kPaletteSize : 0;
  const size_t pixel_offset = kFileHeaderSize + kInfoHeaderSize + palette_bytes;
  // A 5x3 8-bit cell gives 14 + 40 + 1024 = 1078 header bytes plus 8 * 3 = 1102 in total.
  const size_t total = pixel_offset + stride * height;

  ByteWriter w;
  w.WriteBytes(std::string_view("BM"));
  w.WriteU32LE(static_cast<uint32_t>(total));
  w.WriteZeros(4);
  w.WriteU32LE(static_cast<uint32_t>(pixel_offset));
  w.WriteU32LE(kInfoHeaderSize);
  w.WriteI32LE(cell.Width);
  w.WriteI32LE(cell.Height);  // positive: bottom-up rows
  w.WriteU16LE(1);
  w.WriteU16LE(static_cast<uint16_t>(cell.BitsPerPixel));
  w.WriteU32LE(0);  // no compression
  w.WriteU32LE(static_cast<uint32_t>(stride * height));
  w.WriteZeros(8);
  w.WriteU32LE(cell.BitsPerPixel == 8 ? 256 : 0);
  w.WriteU32LE(0);
  if (cell.BitsPerPixel == 8) {
    // 0x00RRGGBB is written as blue, green, red and a zero byte.
    for (uint32_t rgb : cell.Palette) {
      w.WriteU8(static_cast<uint8_t>(rgb));
      w.WriteU8(static_cast<uint8_t>(rgb >> 8));
      w.WriteU8(static_cast<uint8_t>(rgb >> 16));
      w.WriteU8(0);
    }
  }
  // Rows go out bottom-up, from row height-1 down to 0; testing `row-- > 0` stops before the
  // unsigned index wraps.
  for (size_t row = height; row-- > 0;) {
    const uint8_t* src = cell.Pixels.data() + row * width * bytes_per_pixel;
    w.WriteBytes(std::span<const uint8_t>(src, width * bytes_per_pixel));
    // Pads each row to the stride, 3 bytes for a 5-wide 8-bit cell.
    w.WriteZeros(stride - width * bytes_per_pixel);
  }
  return std::move(w.bytes());
}

namespace anim_detail {

// Everything is cleared before the magic check, so after any early failure the bank is empty and
// its image list matches.
bool ReadDb0Block(BalSource& source, uint64_t offset, TDBL& cells) {
  cells.CellCount = 0;
  cells.Records.clear();
  cells.Data.clear();
  cells.CheckImages();
  std::vector<uint8_t> buf;
  if (!source.Read(offset, kDb0HeaderSize, buf)) return false;
  ByteReader r(buf);
  if (!HasMagic(r.ReadBytes(3), "DB0")) return false;
  cells.Version = static_cast<int>(r.ReadU8()) - '0';
  r.Skip(4);
  const uint32_t count = r.ReadU32LE();

  // count cell records and the end record; version 0 records are 16 bytes, later ones 32.
  const uint64_t record_size = RecordSize(cells.Version);
  // Reads count + 1 records, including the end record, in 64 bits so that a count of 0xFFFFFFFF
  // does not wrap.
  const uint64_t record_bytes = (uint64_t{count} + 1) * record_size;
  if (!source.Read(offset + kDb0HeaderSize, record_bytes, buf)) return false;
  ByteReader records(buf);
  const uint64_t header_and_records = kDb0HeaderSize + record_bytes;
  std::vector<AnimCellRecord> parsed(static_cast<size_t>(count) + 1);
  for (auto& record : parsed) {
    // Each record starts at `start` and the reader seeks to start + record_size, skipping the
    // extra 16 bytes of 32-byte records.
    const size_t start = records.position();
    record.X = records.ReadI16LE();
    record.Y = records.ReadI16LE();
    record.HasBitmap = records.ReadU32LE();
    records.Skip(2);
    record.Flags = records.ReadU16LE();
    // Stored offsets count from the block start, so subtracting the header and records makes them
    // relative to Data: with 2 cells in version 1, 16 + 3 * 32 = 112, so a stored 112 becomes 0.
    record.DataOffset = static_cast<int64_t>(records.ReadU32LE()) - static_cast<int64_t>(header_and_records);
    records.Seek(start + record_size);
  }
  // The end record's offset gives the length of the cell data.
  const int64_t data_length = std::max<int64_t>(parsed.back().DataOffset, 0);
  parsed.pop_back();
  cells.Records = std::move(parsed);
  cells.CellCount = count;
  // If the data is missing, the records are kept but Data is emptied, so CheckImages finds no
  // image.
  const bool have_data = source.Read(offset + header_and_records, static_cast<uint64_t>(data_length), cells.Data);
  if (!have_data) cells.Data.clear();
  cells.CheckImages();
  return have_data;
}

// Every image is built and the total size checked before anything is appended, so a failure leaves
// `w` unchanged.
bool WriteDb0Block(ByteWriter& w, const std::vector<AnimCellSource>& cells, int version, std::string* error) {
  auto fail = [&](std::string message) {
    if (error) *error = std::move(message);
    return false;
  };
  if (version < 0 || version > 9) return fail("DB0 version must be 0 to 9");
  std::vector<std::vector<uint8_t>> images;
  images.reserve(cells.size());
  for (size_t i = 0; i < cells.size(); ++i) {
    images.push_back(cells[i].BitsPerPixel == 0 ? std::vector<uint8_t>{} : BuildCellImage(cells[i]));
    if (cells[i].BitsPerPixel != 0 && images.back().empty()) {
      return fail("cell " + std::to_string(i) + ": needs 8 or 32 bits, a size of 1 to " +
                  std::to_string(kMaxPictureSide) + " and one pixel value per pixel");
    }
  }
  const size_t record_size = RecordSize(version);
  // For 3 cells in version 1 this is 16 + 4 * 32 = 144.
  const uint64_t header_and_records = kDb0HeaderSize + (cells.size() + 1) * uint64_t{record_size};
  uint64_t data_end = header_and_records;
  for (const auto& image : images) data_end += image.size();
  // Record offsets are stored as u32.
  if (data_end > 0xFFFFFFFFu) return fail("cell data larger than 4 GiB");

  w.WriteBytes(std::string_view("DB0"));
  w.WriteU8(static_cast<uint8_t>('0' + version));
  w.WriteZeros(4);
  w.WriteU32LE(static_cast<uint32_t>(cells.size()));
  w.WriteZeros(4);
  uint64_t data_offset = header_and_records;
  // The extra final record carries zeros and the end offset, which ReadDb0Block takes as the data
  // length.
  for (size_t i = 0; i <= cells.size(); ++i) {
    const bool is_end = i == cells.size();
    const size_t image_size = is_end ? 0 : images[i].size();
    w.WriteI16LE(is_end ? 0 : cells[i].X);
    w.WriteI16LE(is_end ? 0 : cells[i].Y);
    // A cell without a bitmap has an empty image, so it stores 0 here.
    w.WriteU32LE(static_cast<uint32_t>(image_size));  // non-zero: the cell has a bitmap
    w.WriteZeros(2);
    // The opaque bits are written for any cell with Opaque set, whatever its bit depth.
    w.WriteU16LE(!is_end && cells[i].Opaque ? kCellOpaqueFlags : 0);
    w.WriteU32LE(static_cast<uint32_t>(data_offset));
    // This pads 32-byte records and adds nothing in version 0.
    w.WriteZeros(record_size - 16);
    data_offset += image_size;
  }
  // Images follow in cell order, matching the offsets accumulated in the records.
  for (const auto& image : images) w.WriteBytes(image);
  return true;
}

}  // namespace anim_detail
}  // namespace tessel
