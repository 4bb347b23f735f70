// Bounded random access to the bytes of one animation file, from memory or from a read handle,
// shared by the readers of the "BAL0" header and its "ANM" and "DB0" blocks.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "common/byte_writer.h"
#include "formats/animation.h"
#include "platform/file_io.h"

namespace tessel::anim_detail {

class BalSource {
 public:
  virtual ~BalSource() = default;
  // Replaces `out` by the `count` bytes at `offset` from the start of the file; false when they
  // are not all there.
  virtual bool Read(uint64_t offset, uint64_t count, std::vector<uint8_t>& out) = 0;
};

class MemorySource : public BalSource {
 public:
  explicit MemorySource(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  bool Read(uint64_t offset, uint64_t count, std::vector<uint8_t>& out) override;

 private:
  std::span<const uint8_t> bytes_;
};

// Reads through a handle from the position it had when constructed. `limit` bounds the file
// (0: up to the end of the underlying file). Large reads go in chunks, so memory only grows with
// bytes actually present.
class HandleSource : public BalSource {
 public:
  HandleSource(platform::FileHandle handle, uint32_t limit);
  bool valid() const { return start_ >= 0; }
  bool Read(uint64_t offset, uint64_t count, std::vector<uint8_t>& out) override;

 private:
  platform::FileHandle handle_;
  int64_t start_;
  uint64_t limit_;
};

// True when `bytes` are exactly the characters of `magic`.
bool HasMagic(std::span<const uint8_t> bytes, std::string_view magic);
// Fixed-size, zero-terminated name field: the bytes up to the first zero (all of them when the
// field has none).
std::string FixedName(std::span<const uint8_t> field);
// Writes `name` into a field of `width` bytes, zero-padded; false when it does not fit with its
// terminating zero or contains a zero byte.
bool WriteFixedName(ByteWriter& w, const std::string& name, size_t width);

// Block readers: fill what they could read; false on a wrong magic or missing bytes.
bool ReadAnmBlock(BalSource& source, uint64_t offset, TAnm& anm);
bool ReadDb0Block(BalSource& source, uint64_t offset, TDBL& cells);

// Block writers: append the block; false with `error` set when the content does not fit.
bool WriteAnmBlock(ByteWriter& w, const std::vector<AnimPattern>& patterns, const std::vector<AnimSequence>& sequences,
                   int version, std::string* error);
bool WriteDb0Block(ByteWriter& w, const std::vector<AnimCellSource>& cells, int version, std::string* error);

}  // namespace tessel::anim_detail
