// The flag and register name tables ("FlgTbl", "RegTbl"): reader, writer and the player's lookup.
//
// Each record: a signed length byte (the whole record), the slot (i8 for flags, i16 for
// registers), the CP932 name and its zero byte; a length byte of 0 ends the table.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tessel {

// One name of a table with its slot (-1: the name has no storage).
struct TableEntry {
  std::string name;  // CP932
  int slot = -1;
  bool operator==(const TableEntry&) const = default;
};

// Table records as bytes, closing zero byte included. Empty optional when a name or slot does not
// fit (a record longer than 127 bytes, a slot out of range, a zero byte inside a name).
std::optional<std::vector<uint8_t>> WriteFlagTable(std::span<const TableEntry> entries);
std::optional<std::vector<uint8_t>> WriteRegisterTable(std::span<const TableEntry> entries);

// Reads a whole table up to its zero byte; empty optional when a record runs past the data, is
// shorter than its fields, has bytes behind its name, or the zero byte is missing.
std::optional<std::vector<TableEntry>> ReadFlagTable(std::span<const uint8_t> bytes);
std::optional<std::vector<TableEntry>> ReadRegisterTable(std::span<const uint8_t> bytes);

// The slot of the first record named `name`, as the player looks names up: the walk ends at a
// length byte of 0 or below and at a record past the end of `bytes`; records that do not read
// whole are passed over. Empty optional when the name is not found.
std::optional<int> FindFlagSlot(std::span<const uint8_t> bytes, std::string_view name);
std::optional<int> FindRegisterSlot(std::span<const uint8_t> bytes, std::string_view name);

}  // namespace tessel
