// The resident scenario file and the flag and register name tables: loads a scenario file from the
// scenario archive into the one buffer, finds labels in it, splits jump targets and looks up named
// flags and registers.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tessel {

class TArcLoad;
struct ScenarioVariables;

// Jump targets: "@file:label", "@file" or "label".
enum class TargetForm {
  kLabel,         // "label": a label in the resident file
  kFile,          // "@file": the first record of another file
  kFileAndLabel,  // "@file:label" (the label may be empty: "@file:")
};

struct JumpTarget {
  TargetForm Form = TargetForm::kLabel;
  std::string_view File;   // between "@" and the first ":"; empty for kLabel
  std::string_view Label;  // behind the first ":", or the whole target for kLabel; empty for kFile
};

// Splits a target; the views point into `target`.
JumpTarget SplitTarget(std::string_view target);

class TScenarioImage {
 public:
  static constexpr size_t kInitialCapacity = 0x40000;
  // Called when a file is recorded as seen: its name and its index in the scenario archive.
  using SeenHook = std::function<void(std::string_view name, int entry_index)>;

  // Named lookups point into `variables`, which must outlive this object.
  explicit TScenarioImage(ScenarioVariables& variables);

  // The scenario archive the files and tables are read from (not owned; may be none).
  void SetArchive(TArcLoad* archive) { archive_ = archive; }
  TArcLoad* Archive() const { return archive_; }
  void SetSeenHook(SeenHook hook) { seen_hook_ = std::move(hook); }

  // Makes scenario file `name` (CP932) resident; with `record_seen` the seen hook is called. On a
  // missing entry (the archive shows its message) nothing changes and false is returned.
  bool LoadFile(std::string_view name, bool record_seen = true);
  // Moves the read position behind the first label record named `label` (exact bytes); false and
  // no change when the resident file has none.
  bool FindLabel(std::string_view label);

  // Loads "FlgTbl" and "RegTbl" unless already loaded; a missing table stays absent.
  void LoadTables();
  bool HasFlagTable() const { return flag_table_.has_value(); }
  bool HasRegisterTable() const { return register_table_.has_value(); }
  // Address of the named register or flag; none when the name is missing, has slot -1 or its slot
  // lies outside the storage.
  int16_t* FindRegister(std::string_view name);
  uint8_t* FindFlag(std::string_view name);
  // Slot of the named register, -1 when not found (or not a valid slot).
  int RegisterSlot(std::string_view name) const;

  // Buffer capacity in bytes: starts at kInitialCapacity, grows to exactly file size + 2.
  size_t Capacity() const { return buffer_.size(); }
  // The resident file's bytes followed by 0xFF, 0x00; empty before the first load.
  std::span<const uint8_t> Resident() const { return {buffer_.data(), resident_size_}; }
  size_t FileSize() const { return resident_size_ >= 2 ? resident_size_ - 2 : 0; }
  // Offset of the first record of the resident file within the buffer.
  size_t FileStart() const { return 0; }
  // Offset of the next record to execute.
  size_t ReadPosition() const { return read_position_; }
  // Refused (false) for a position beyond the resident bytes.
  bool SetReadPosition(size_t position);
  const std::string& CurrentFile() const { return current_file_; }
  // A jump to another file names it before loading it; a failed load keeps the new name.
  void SetCurrentFile(std::string_view name) { current_file_.assign(name); }

 private:
  std::optional<std::vector<uint8_t>> LoadTable(const char* name);

  ScenarioVariables& variables_;
  TArcLoad* archive_ = nullptr;
  SeenHook seen_hook_;
  std::vector<uint8_t> buffer_;  // size() is the capacity
  size_t resident_size_ = 0;     // file size + 2 once a file is loaded
  size_t read_position_ = 0;
  std::string current_file_;
  std::optional<std::vector<uint8_t>> flag_table_;
  std::optional<std::vector<uint8_t>> register_table_;
};

}  // namespace tessel
