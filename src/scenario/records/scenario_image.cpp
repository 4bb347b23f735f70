// Loading of scenario files into the resident buffer, label search, jump targets and name tables.
#include "scenario/records/scenario_image.h"

#include <algorithm>

#include "common/byte_reader.h"
#include "formats/archive.h"
#include "formats/name_tables.h"
#include "scenario/records/variables.h"

namespace tessel {
namespace {

// Calls `visit(record)` for each record of a walk that steps by the signed length byte, starting at
// 0. The walk ends at a length byte of 0, at a negative one (it would step backwards) and at a
// record that does not lie wholly inside `bytes`; `visit` returns true to stop early. `record`
// covers exactly the record's bytes.
template <typename Visit>
void WalkRecords(std::span<const uint8_t> bytes, Visit visit) {
  size_t pos = 0;
  while (pos < bytes.size()) {
    auto length = static_cast<int8_t>(bytes[pos]);
    if (length <= 0 || static_cast<size_t>(length) > bytes.size() - pos) return;
    if (visit(ByteReader(bytes.subspan(pos, static_cast<size_t>(length))), pos)) return;
    pos += static_cast<size_t>(length);
  }
}

}  // namespace

JumpTarget SplitTarget(std::string_view target) {
  JumpTarget out;
  if (target.empty() || target.front() != '@') {
    out.Form = TargetForm::kLabel;
    out.Label = target;
    return out;
  }
  std::string_view rest = target.substr(1);
  size_t colon = rest.find(':');
  if (colon == std::string_view::npos) {
    out.Form = TargetForm::kFile;
    out.File = rest;
  } else {
    out.Form = TargetForm::kFileAndLabel;
    out.File = rest.substr(0, colon);
    out.Label = rest.substr(colon + 1);
  }
  return out;
}

TScenarioImage::TScenarioImage(ScenarioVariables& variables) : variables_(variables), buffer_(kInitialCapacity) {}

bool TScenarioImage::LoadFile(std::string_view name, bool record_seen) {
  if (!archive_ || !archive_->OpenEntry(name, true)) return false;
  if (record_seen && seen_hook_) seen_hook_(name, archive_->EntryIndex);
  const size_t size = archive_->EntrySize;
  if (buffer_.size() < size + 2) {
    buffer_ = std::vector<uint8_t>();  // free the old buffer before taking the larger one
    buffer_.resize(size + 2);
  }
  long got = archive_->Read(buffer_.data(), size);
  archive_->CloseEntry();
  // A short read leaves zeros, which end the scenario where the bytes ran out.
  size_t filled = got > 0 ? std::min(static_cast<size_t>(got), size) : 0;
  std::fill(buffer_.begin() + static_cast<std::ptrdiff_t>(filled), buffer_.begin() + static_cast<std::ptrdiff_t>(size),
            uint8_t{0});
  buffer_[size] = 0xFF;
  buffer_[size + 1] = 0x00;
  resident_size_ = size + 2;
  read_position_ = FileStart();
  current_file_.assign(name);
  return true;
}

bool TScenarioImage::FindLabel(std::string_view label) {
  bool found = false;
  WalkRecords(Resident(), [&](ByteReader record, size_t pos) {
    record.Skip(1);
    if (record.ReadU8() != ':') return false;
    std::string_view text = record.ReadCString();
    if (!record.ok() || text != label) return false;
    read_position_ = pos + record.size();
    found = true;
    return true;
  });
  return found;
}

bool TScenarioImage::SetReadPosition(size_t position) {
  if (position > resident_size_) return false;
  read_position_ = position;
  return true;
}

std::optional<std::vector<uint8_t>> TScenarioImage::LoadTable(const char* name) {
  if (!archive_ || !archive_->OpenEntry(name, true)) return std::nullopt;
  std::vector<uint8_t> table(archive_->EntrySize);
  long got = archive_->Read(table.data(), table.size());
  archive_->CloseEntry();
  // Missing bytes read as zeros, which end the table.
  if (got < static_cast<long>(table.size())) std::fill(table.begin() + std::max(got, 0L), table.end(), uint8_t{0});
  return table;
}

void TScenarioImage::LoadTables() {
  if (!flag_table_) flag_table_ = LoadTable("FlgTbl");
  if (!register_table_) register_table_ = LoadTable("RegTbl");
}

int TScenarioImage::RegisterSlot(std::string_view name) const {
  auto slot = register_table_ ? FindRegisterSlot(*register_table_, name) : std::nullopt;
  if (!slot || *slot < 0 || static_cast<size_t>(*slot) >= kRegisterCount) return -1;
  return *slot;
}

int16_t* TScenarioImage::FindRegister(std::string_view name) {
  int slot = RegisterSlot(name);
  return slot < 0 ? nullptr : &variables_.Registers[static_cast<size_t>(slot)];
}

uint8_t* TScenarioImage::FindFlag(std::string_view name) {
  auto slot = flag_table_ ? FindFlagSlot(*flag_table_, name) : std::nullopt;
  if (!slot || *slot < 0 || static_cast<size_t>(*slot) >= kFlagCount) return nullptr;
  return &variables_.Flags[static_cast<size_t>(*slot)];
}

}  // namespace tessel
