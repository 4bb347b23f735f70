// The flag and register name tables: writer, strict reader and the player's lookup side by side.
#include "formats/name_tables.h"

#include "common/byte_reader.h"
#include "common/byte_writer.h"

namespace tessel {
namespace {

constexpr size_t kMaxTableRecord = 127;  // the length byte is read signed

// `slot_size` is 1 for flags and 2 for registers.
std::optional<std::vector<uint8_t>> WriteTable(std::span<const TableEntry> entries, int slot_size) {
  // A slot of -1 marks a name with no storage, so the range is -1 up to the largest i8 (flags) or
  // i16 (registers).
  const int max_slot = slot_size == 1 ? 127 : 32767;
  ByteWriter w;
  for (const TableEntry& e : entries) {
    // The whole record is the length byte, the slot, the name and its zero byte; a flag named "ab"
    // gives 1 + 1 + 2 + 1 = 5.
    const size_t length = 1 + static_cast<size_t>(slot_size) + e.name.size() + 1;
    // A zero byte inside a name would end the name early when read back, so such names are
    // refused.
    if (length > kMaxTableRecord || e.slot < -1 || e.slot > max_slot || e.name.find('\0') != std::string::npos)
      return std::nullopt;
    w.WriteU8(static_cast<uint8_t>(length));
    if (slot_size == 1) {
      w.WriteU8(static_cast<uint8_t>(static_cast<int8_t>(e.slot)));
    } else {
      w.WriteI16LE(static_cast<int16_t>(e.slot));
    }
    w.WriteCString(e.name);
  }
  // This zero length byte ends the table for both readers below.
  w.WriteU8(0);
  return std::move(w.bytes());
}

std::optional<std::vector<TableEntry>> ReadTable(std::span<const uint8_t> bytes, int slot_size) {
  std::vector<TableEntry> out;
  size_t pos = 0;
  while (true) {
    if (pos >= bytes.size()) return std::nullopt;  // no closing zero byte
    const int8_t length = static_cast<int8_t>(bytes[pos]);
    if (length == 0) return out;
    // The shortest record is the length byte, the slot and an empty name's zero byte: 3 bytes for
    // flags, 4 for registers.
    if (length < 2 + slot_size || pos + static_cast<size_t>(length) > bytes.size()) return std::nullopt;
    ByteReader r(bytes.subspan(pos, static_cast<size_t>(length)));
    r.Skip(1);
    TableEntry e;
    e.slot = slot_size == 1 ? r.ReadI8() : r.ReadI16LE();
    std::string_view name = r.ReadCString();
    // The name's zero byte must be the record's last byte, so every record read here has the
    // length WriteTable would give it.
    if (!r.ok() || r.remaining() != 0) return std::nullopt;
    e.name.assign(name);
    out.push_back(std::move(e));
    pos += static_cast<size_t>(length);
  }
}

std::optional<int> FindSlot(std::span<const uint8_t> bytes, int slot_size, std::string_view name) {
  size_t pos = 0;
  while (pos < bytes.size()) {
    const auto length = static_cast<int8_t>(bytes[pos]);
    // Unlike ReadTable, a negative length or a record past the end ends the walk with no match
    // rather than failing the table.
    if (length <= 0 || static_cast<size_t>(length) > bytes.size() - pos) return std::nullopt;
    ByteReader record(bytes.subspan(pos, static_cast<size_t>(length)));
    record.Skip(1);
    const int slot = slot_size == 1 ? record.ReadI8() : record.ReadI16LE();
    const std::string_view record_name = record.ReadCString();
    // A record whose fields do not read whole is passed over by its length, and only the first
    // record with a matching name counts.
    if (record.ok() && record_name == name) return slot;
    pos += static_cast<size_t>(length);
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::vector<uint8_t>> WriteFlagTable(std::span<const TableEntry> entries) {
  return WriteTable(entries, 1);
}
std::optional<std::vector<uint8_t>> WriteRegisterTable(std::span<const TableEntry> entries) {
  return WriteTable(entries, 2);
}

std::optional<std::vector<TableEntry>> ReadFlagTable(std::span<const uint8_t> bytes) { return ReadTable(bytes, 1); }
std::optional<std::vector<TableEntry>> ReadRegisterTable(std::span<const uint8_t> bytes) { return ReadTable(bytes, 2); }

std::optional<int> FindFlagSlot(std::span<const uint8_t> bytes, std::string_view name) {
  return FindSlot(bytes, 1, name);
}
std::optional<int> FindRegisterSlot(std::span<const uint8_t> bytes, std::string_view name) {
  return FindSlot(bytes, 2, name);
}

}  // namespace tessel
