// Little-endian writer that appends to a growing byte vector; the counterpart of ByteReader.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace tessel {

class ByteWriter {
 public:
  std::vector<uint8_t>& bytes() { return bytes_; }
  const std::vector<uint8_t>& bytes() const { return bytes_; }
  size_t size() const { return bytes_.size(); }

  void WriteU8(uint8_t v) { bytes_.push_back(v); }
  void WriteU16LE(uint16_t v) { WriteLE(v, 2); }
  void WriteI16LE(int16_t v) { WriteLE(static_cast<uint16_t>(v), 2); }
  void WriteU32LE(uint32_t v) { WriteLE(v, 4); }
  void WriteI32LE(int32_t v) { WriteLE(static_cast<uint32_t>(v), 4); }
  void WriteBytes(std::span<const uint8_t> b) { bytes_.insert(bytes_.end(), b.begin(), b.end()); }
  void WriteBytes(std::string_view s) { bytes_.insert(bytes_.end(), s.begin(), s.end()); }
  void WriteZeros(size_t count) { bytes_.insert(bytes_.end(), count, 0); }
  // Writes the string's bytes followed by one zero byte.
  void WriteCString(std::string_view s) {
    WriteBytes(s);
    WriteU8(0);
  }
  // Overwrites bytes already written (for offsets and sizes known only later).
  void PatchU16LE(size_t pos, uint16_t v) { PatchLE(pos, v, 2); }
  void PatchU32LE(size_t pos, uint32_t v) { PatchLE(pos, v, 4); }

 private:
  void WriteLE(uint32_t v, int width) {
    for (int i = 0; i < width; ++i) bytes_.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
  void PatchLE(size_t pos, uint32_t v, int width) {
    for (int i = 0; i < width; ++i) bytes_.at(pos + i) = static_cast<uint8_t>(v >> (8 * i));
  }
  std::vector<uint8_t> bytes_;
};

}  // namespace tessel
