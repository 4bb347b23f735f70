// TScnPlay control flow: loading scenario files, jumps to files and labels, calls and returns with
// stop marks, the end of a file and of the scenario, and skipping if/else blocks.
#include <cstring>

#include "graphics/archive.h"
#include "scenario/message_windows.h"
#include "scenario/scenario_sound.h"
#include "scenario/scn_play.h"

namespace tessel {
namespace {

constexpr uint8_t kOpLabel = ':';
constexpr uint8_t kOpSystem = '.';

// Splits an "@file:label" target (the "@" already dropped) at its first ":".
void SplitTarget(std::string_view rest, std::string_view& file, std::string_view& label, bool& has_label) {
  size_t colon = rest.find(':');
  has_label = colon != std::string_view::npos;
  file = has_label ? rest.substr(0, colon) : rest;
  label = has_label ? rest.substr(colon + 1) : std::string_view();
}

// The zero-terminated text of a record from byte 2, bounded by the record.
std::string_view RecordText(std::span<const uint8_t> record) {
  if (record.size() <= 2) return {};
  const char* start = reinterpret_cast<const char*>(record.data() + 2);
  size_t max = record.size() - 2;
  const void* zero = std::memchr(start, 0, max);
  return std::string_view(start, zero ? static_cast<const char*>(zero) - start : max);
}

}  // namespace

bool TScnPlay::LoadFile(std::string_view name, bool seen_mark) {
  if (!scenario_archive_) return false;
  if (!scenario_archive_->OpenEntry(name, true)) return false;
  if (seen_mark) ScenarioMarks::Mark(marks_.files, name, scenario_archive_->EntryIndex);
  const size_t size = scenario_archive_->EntrySize;
  // Read into a separate block so that a failed read leaves the resident file as it was.
  std::vector<uint8_t> block(std::max(buffer_.size(), size + 2), 0);
  long got = size == 0 ? 0 : scenario_archive_->Read(block.data(), size);
  scenario_archive_->CloseEntry();
  if (got < 0 || static_cast<size_t>(got) != size) return false;
  block[size] = 0xFF;
  block[size + 1] = 0x00;
  buffer_ = std::move(block);
  file_size_ = size;
  position_ = 0;
  file_name_ = std::string(name);
  return true;
}

bool TScnPlay::FindLabel(std::string_view label) {
  size_t p = 0;
  while (p < file_size_) {
    const uint8_t len = buffer_[p];
    if (len == 0 || p + len > file_size_) break;
    if (len >= 2 && buffer_[p + 1] == kOpLabel &&
        RecordText(std::span<const uint8_t>(buffer_.data() + p, len)) == label) {
      position_ = static_cast<uint32_t>(p + len);
      return true;
    }
    p += len;
  }
  return false;
}

void TScnPlay::Jump(std::string_view target) {
  sound_->ClearReplayReference();
  std::string_view label = target;
  if (!target.empty() && target[0] == '@') {
    std::string_view file;
    bool has_label = false;
    SplitTarget(target.substr(1), file, label, has_label);
    // The name of the file (and of the scene) changes only when the file could be loaded, so that
    // the call records and saves made afterwards name the file that is really resident.
    const std::string file_copy(file);
    if (!LoadFile(file_copy, true)) return;
    if (scene_name_.empty()) scene_name_ = file_copy;
    CallFileLoaded();
    SetPaused(false);
    if (!has_label) return;
  }
  if (FindLabel(label)) {
    if (hooks.LabelReached) hooks.LabelReached(target);
  }
}

void TScnPlay::PushCall(std::string file, uint32_t position) {
  if (call_stack_.size() >= kMaxCallDepth) call_stack_.erase(call_stack_.begin());
  call_stack_.push_back(tagCALLDATA{std::move(file), position});
}

void TScnPlay::PushStopMark() { PushCall(std::string(), 0); }

void TScnPlay::Return() {
  sound_->ClearReplayReference();
  if (call_stack_.empty()) {
    state_ = kStateEnded;
    return;
  }
  tagCALLDATA call = std::move(call_stack_.back());
  call_stack_.pop_back();
  bool stop_mark = false;
  if (call.file.empty()) {
    if (call_stack_.empty()) {
      state_ = kStateEnded;
      return;
    }
    stop_mark = true;
    call = std::move(call_stack_.back());
    call_stack_.pop_back();
  }
  if (scene_name_.empty()) scene_name_ = call.file;
  if (!LoadFile(call.file, false)) return;
  // A stored position is only meaningful in its own file; one past the end reads as its end.
  position_ = static_cast<uint32_t>(std::min<size_t>(call.position, file_size_));
  paused_ = stop_mark;
  if (stop_mark && hooks.AfterStopMark) {
    auto hook = std::move(hooks.AfterStopMark);
    hooks.AfterStopMark = nullptr;
    hook(*this);
  }
}

ReadOutcome TScnPlay::EndOfFile() {
  if (!call_stack_.empty()) {
    Return();
  } else {
    state_ = kStateEnded;
  }
  return ReadOutcome::kStop;
}

void TScnPlay::EndScenario() {
  SetSkip(false);
  running_ = false;
  state_ = kStateEnded;
  end_flag_ = true;
  if (hooks.End) hooks.End(0);
}

bool TScnPlay::SkipForward(bool stop_at_else) {
  size_t p = position_;
  bool first = true;
  for (;;) {
    // Past the end of the file's bytes reads as a length byte of 0, so the walk always ends.
    const uint8_t len = p < file_size_ ? buffer_[p] : 0;
    if (len == 0 || p + len > file_size_) {
      position_ = static_cast<uint32_t>(std::min(p, file_size_));
      Stop();
      return false;
    }
    const bool ends = !first && len >= 3 && buffer_[p + 1] == kOpSystem &&
                      (buffer_[p + 2] == 4 || (stop_at_else && buffer_[p + 2] == 3));
    p += len;
    first = false;
    if (ends) break;
  }
  position_ = static_cast<uint32_t>(p);
  return true;
}

// ---- name tables

void TScnPlay::LoadTables() {
  auto load = [this](std::string_view name, std::vector<uint8_t>& table, bool& loaded) {
    if (loaded || !scenario_archive_) return;
    if (!scenario_archive_->OpenEntry(name, true)) return;
    std::vector<uint8_t> bytes(scenario_archive_->EntrySize);
    long got = bytes.empty() ? 0 : scenario_archive_->Read(bytes.data(), bytes.size());
    scenario_archive_->CloseEntry();
    if (got < 0 || static_cast<size_t>(got) != bytes.size()) return;
    table = std::move(bytes);
    loaded = true;
  };
  load("FlgTbl", flag_table_, flag_table_loaded_);
  load("RegTbl", register_table_, register_table_loaded_);
}

namespace {

// Walks a name table; `slot_size` is 1 for flags and 2 for registers. -1 when not found.
int TableSlot(const std::vector<uint8_t>& table, std::string_view name, int slot_size) {
  size_t p = 0;
  while (p < table.size()) {
    const int len = static_cast<int8_t>(table[p]);
    // A length that cannot hold its own fields ends the walk (a zero byte ends the table).
    if (len <= 1 + slot_size || p + len > table.size()) return -1;
    const uint8_t* rec = table.data() + p;
    const char* text = reinterpret_cast<const char*>(rec + 1 + slot_size);
    size_t max = static_cast<size_t>(len - 1 - slot_size);
    const void* zero = std::memchr(text, 0, max);
    if (zero && std::string_view(text, static_cast<const char*>(zero) - text) == name) {
      return slot_size == 1 ? static_cast<int8_t>(rec[1]) : static_cast<int16_t>(rec[1] | (rec[2] << 8));
    }
    p += len;
  }
  return -1;
}

}  // namespace

int TScnPlay::RegisterSlot(std::string_view name) const { return TableSlot(register_table_, name, 2); }

int16_t* TScnPlay::FindRegister(std::string_view name) {
  int slot = RegisterSlot(name);
  return slot >= 0 && slot < kRegisterCount ? &registers_[slot] : nullptr;
}

uint8_t* TScnPlay::FindFlag(std::string_view name) {
  int slot = TableSlot(flag_table_, name, 1);
  return slot >= 0 && slot < kFlagCount ? &flags_[slot] : nullptr;
}

}  // namespace tessel
