// Bounded little-endian cursor over a byte span: every read checks the bytes left and fails instead
// of reading past the end. After a failed read `ok()` stays false and reads return zero/empty.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tessel {

class ByteReader {
 public:
  ByteReader() = default;
  explicit ByteReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  ByteReader(const uint8_t* data, size_t size) : bytes_(data, size) {}

  bool ok() const { return ok_; }
  size_t position() const { return pos_; }
  size_t size() const { return bytes_.size(); }
  size_t remaining() const { return bytes_.size() - pos_; }
  std::span<const uint8_t> bytes() const { return bytes_; }

  // Moves to an absolute position; a position past the end fails.
  bool Seek(size_t pos) {
    if (!ok_ || pos > bytes_.size()) return Fail();
    pos_ = pos;
    return true;
  }
  bool Skip(size_t count) {
    if (!ok_ || count > remaining()) return Fail();
    pos_ += count;
    return true;
  }

  uint8_t ReadU8() { return static_cast<uint8_t>(ReadLE(1)); }
  int8_t ReadI8() { return static_cast<int8_t>(ReadLE(1)); }
  uint16_t ReadU16LE() { return static_cast<uint16_t>(ReadLE(2)); }
  int16_t ReadI16LE() { return static_cast<int16_t>(ReadLE(2)); }
  uint32_t ReadU32LE() { return static_cast<uint32_t>(ReadLE(4)); }
  int32_t ReadI32LE() { return static_cast<int32_t>(ReadLE(4)); }

  // Reads `count` bytes; fails (empty span) when fewer remain.
  std::span<const uint8_t> ReadBytes(size_t count) {
    if (!ok_ || count > remaining()) {
      Fail();
      return {};
    }
    auto out = bytes_.subspan(pos_, count);
    pos_ += count;
    return out;
  }

  // Reads a zero-terminated string and steps over its zero byte; fails when no zero byte
  // lies within the bytes left.
  std::string_view ReadCString() {
    if (!ok_) return {};
    for (size_t i = pos_; i < bytes_.size(); ++i) {
      if (bytes_[i] == 0) {
        std::string_view s(reinterpret_cast<const char*>(bytes_.data() + pos_), i - pos_);
        pos_ = i + 1;
        return s;
      }
    }
    Fail();
    return {};
  }

  // Little-endian value of `width` bytes at `pos` without moving; 0 when out of range.
  uint32_t PeekLE(size_t pos, int width) const {
    if (pos > bytes_.size() || static_cast<size_t>(width) > bytes_.size() - pos) return 0;
    uint32_t v = 0;
    for (int i = width - 1; i >= 0; --i) v = (v << 8) | bytes_[pos + i];
    return v;
  }

 private:
  uint32_t ReadLE(int width) {
    if (!ok_ || static_cast<size_t>(width) > remaining()) {
      Fail();
      return 0;
    }
    uint32_t v = PeekLE(pos_, width);
    pos_ += width;
    return v;
  }
  bool Fail() {
    ok_ = false;
    return false;
  }

  std::span<const uint8_t> bytes_;
  size_t pos_ = 0;
  bool ok_ = true;
};

}  // namespace tessel
