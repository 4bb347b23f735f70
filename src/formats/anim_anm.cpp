// The "ANM" block of animation files: patterns (cells placed at offsets) and sequences (command
// lists), read in every version and written back.
#include "common/byte_reader.h"
#include "formats/anim_source.h"

namespace tessel::anim_detail {
namespace {

// The 12-byte header holds the three magic letters, a version digit, two skipped bytes, the
// sequence count, two more skipped bytes and then the pattern count.
constexpr size_t kAnmHeaderSize = 12;
// Each pattern item is a 16-bit cell, two bytes the reader skips and the writer zeroes, then a
// signed 16-bit Dx and Dy.
constexpr size_t kItemSize = 8;
// A sequence header is two skipped bytes, the 16-bit command count and a 28-byte zero-terminated
// name field.
constexpr size_t kSequenceHeaderSize = 32;
// Both command layouts take 16 bytes: eight words in version 3 and later, or 1 + 1 + 8 + 6 bytes
// in older versions.
constexpr size_t kCommandSize = 16;

// Pattern headers grew from 16 to 32 bytes (longer names) in version 4.
size_t PatternHeaderSize(int version) { return version >= 4 ? 32 : 16; }

// Consumes exactly kCommandSize bytes in either layout, so the next command starts at the right
// byte; in the old layout W[6] and W[7] keep their zero from value-initialisation.
AnimCommand ParseCommand(ByteReader& r, int version) {
  AnimCommand c;
  if (version >= 3) {
    for (auto& word : c.W) word = r.ReadU16LE();
  } else {
    // Old layout: opcode and argument as bytes, then four words; the last two words are 0.
    c.W[0] = r.ReadU8();
    c.W[1] = r.ReadU8();
    for (int i = 2; i < 6; ++i) c.W[i] = r.ReadU16LE();
    r.Skip(6);
  }
  return c;
}

// Stores the message only when the caller passed an error slot, and always returns false so
// callers can write `return Fail(...)`.
bool Fail(std::string* error, std::string message) {
  if (error) *error = std::move(message);
  return false;
}

}  // namespace

// Reads all patterns and then all sequences, each as a header followed by its payload, moving
// `pos` along; on a wrong magic `anm` is untouched, and on a later short read it keeps the
// patterns and sequences completed so far.
bool ReadAnmBlock(BalSource& source, uint64_t offset, TAnm& anm) {
  std::vector<uint8_t> buf;
  if (!source.Read(offset, kAnmHeaderSize, buf)) return false;
  ByteReader r(buf);
  if (!HasMagic(r.ReadBytes(3), "ANM")) return false;
  // The version is one ASCII digit, so '4' gives 4.
  const int version = static_cast<int>(r.ReadU8()) - '0';
  r.Skip(2);
  const uint16_t sequence_count = r.ReadU16LE();
  r.Skip(2);
  const uint16_t pattern_count = r.ReadU16LE();

  anm.Version = version;
  anm.Patterns.clear();
  anm.Sequences.clear();
  uint64_t pos = offset + kAnmHeaderSize;

  // Version 4 gives a 32-byte header with a 28-byte name field, and version 3 gives 16 bytes with
  // a 12-byte field.
  const size_t header_size = PatternHeaderSize(version);
  for (int i = 0; i < pattern_count; ++i) {
    if (!source.Read(pos, header_size, buf)) return false;
    pos += header_size;
    ByteReader h(buf);
    h.Skip(2);
    const uint16_t item_count = h.ReadU16LE();
    AnimPattern pattern;
    pattern.Name = FixedName(h.ReadBytes(header_size - 4));
    // The product is computed in 64 bits; at most 65535 * 8 bytes are requested.
    if (!source.Read(pos, uint64_t{item_count} * kItemSize, buf)) return false;
    pos += uint64_t{item_count} * kItemSize;
    ByteReader items(buf);
    pattern.Items.resize(item_count);
    for (auto& item : pattern.Items) {
      const uint16_t cell = items.ReadU16LE();
      // In versions 0 and 1 a stored 0x0500 is cell 5.
      item.Cell = version < 2 ? static_cast<uint16_t>(cell >> 8) : cell;  // old files keep it in the high byte
      items.Skip(2);
      item.Dx = items.ReadI16LE();
      item.Dy = items.ReadI16LE();
    }
    anm.Patterns.push_back(std::move(pattern));
  }

  // Sequences follow every pattern in the file, although the header gives their count first.
  for (int i = 0; i < sequence_count; ++i) {
    if (!source.Read(pos, kSequenceHeaderSize, buf)) return false;
    pos += kSequenceHeaderSize;
    ByteReader h(buf);
    h.Skip(2);
    const uint16_t command_count = h.ReadU16LE();
    AnimSequence sequence;
    sequence.Name = FixedName(h.ReadBytes(kSequenceHeaderSize - 4));
    if (!source.Read(pos, uint64_t{command_count} * kCommandSize, buf)) return false;
    pos += uint64_t{command_count} * kCommandSize;
    ByteReader commands(buf);
    sequence.Commands.reserve(command_count);
    for (int k = 0; k < command_count; ++k) sequence.Commands.push_back(ParseCommand(commands, version));
    anm.Sequences.push_back(std::move(sequence));
  }
  return true;
}

// Validates while it appends, so on a false return `w` already holds part of the block; WriteBal
// then returns nothing.
bool WriteAnmBlock(ByteWriter& w, const std::vector<AnimPattern>& patterns, const std::vector<AnimSequence>& sequences,
                   int version, std::string* error) {
  if (version < 0 || version > 9) return Fail(error, "ANM version must be 0 to 9");
  if (patterns.size() > 0xFFFF) return Fail(error, "more than 65535 patterns");
  if (sequences.size() > 0xFFFF) return Fail(error, "more than 65535 sequences");
  w.WriteBytes(std::string_view("ANM"));
  w.WriteU8(static_cast<uint8_t>('0' + version));
  w.WriteZeros(2);
  w.WriteU16LE(static_cast<uint16_t>(sequences.size()));
  w.WriteZeros(2);
  // Counts go in the order ReadAnmBlock expects, sequences before patterns.
  w.WriteU16LE(static_cast<uint16_t>(patterns.size()));

  const size_t header_size = PatternHeaderSize(version);
  for (const auto& pattern : patterns) {
    if (pattern.Items.size() > 0xFFFF) return Fail(error, "pattern '" + pattern.Name + "' has more than 65535 items");
    w.WriteZeros(2);
    w.WriteU16LE(static_cast<uint16_t>(pattern.Items.size()));
    // The name needs room for its zero terminator, so version 4 allows 27 bytes and version 3
    // allows 11.
    if (!WriteFixedName(w, pattern.Name, header_size - 4)) {
      return Fail(error, "pattern name '" + pattern.Name + "' is longer than " + std::to_string(header_size - 5) +
                             " bytes in version " + std::to_string(version));
    }
    for (const auto& item : pattern.Items) {
      if (version < 2 && item.Cell > 0xFF) {
        return Fail(error, "pattern '" + pattern.Name + "' uses cell " + std::to_string(item.Cell) +
                               ", above 255, which versions below 2 cannot store");
      }
      // The check above guarantees the shift loses no bits: cell 5 is stored as 0x0500.
      w.WriteU16LE(version < 2 ? static_cast<uint16_t>(item.Cell << 8) : item.Cell);
      w.WriteZeros(2);
      w.WriteI16LE(item.Dx);
      w.WriteI16LE(item.Dy);
    }
  }

  for (const auto& sequence : sequences) {
    if (sequence.Commands.size() > 0xFFFF) {
      return Fail(error, "sequence '" + sequence.Name + "' has more than 65535 commands");
    }
    w.WriteZeros(2);
    w.WriteU16LE(static_cast<uint16_t>(sequence.Commands.size()));
    if (!WriteFixedName(w, sequence.Name, kSequenceHeaderSize - 4)) {
      return Fail(error, "sequence name '" + sequence.Name + "' is longer than 27 bytes");
    }
    for (const auto& c : sequence.Commands) {
      if (version >= 3) {
        for (uint16_t word : c.W) w.WriteU16LE(word);
        continue;
      }
      // The old layout has one byte each for opcode and argument and no room for words 6 and 7, so
      // such values are rejected.
      if (c.W[0] > 0xFF || c.W[1] > 0xFF || c.W[6] != 0 || c.W[7] != 0) {
        return Fail(error, "sequence '" + sequence.Name +
                               "': versions below 3 store opcode and argument as bytes and no words 6 and 7");
      }
      w.WriteU8(static_cast<uint8_t>(c.W[0]));
      w.WriteU8(static_cast<uint8_t>(c.W[1]));
      for (int i = 2; i < 6; ++i) w.WriteU16LE(c.W[i]);
      // These six bytes pad the command to 16 bytes; ParseCommand skips them.
      w.WriteZeros(6);
    }
  }
  return true;
}

}  // namespace tessel::anim_detail
