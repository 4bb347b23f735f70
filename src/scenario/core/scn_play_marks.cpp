// TScnPlay variables and marks: flag and register access, read-mark records, the seen-marks of
// event pictures and scenario files, and switching skip mode.
#include "common/text.h"
#include "formats/archive.h"
#include "scenario/core/scn_play.h"
#include "scenario/sound/scenario_sound.h"
#include "scenario/windows/message_windows.h"

namespace tessel {
namespace {

// Folder part of "folder\file" (empty when there is none), respecting two-byte characters.
std::string_view FolderOf(std::string_view name) {
  size_t last = std::string_view::npos;
  for (size_t i = 0; i < name.size(); ++i) {
    if (IsCp932LeadByte(static_cast<unsigned char>(name[i]))) {
      ++i;
    } else if (name[i] == '\\') {
      last = i;
    }
  }
  return last == std::string_view::npos ? std::string_view() : name.substr(0, last);
}

// Mark base of an event-picture folder, -1 for folders without marks.
int PictureMarkBase(std::string_view name) {
  std::string folder = AsciiUpper(FolderOf(name));
  if (folder == "EV") return kPictureMarkBaseEv;
  if (folder == "EV2") return kPictureMarkBaseEv2;
  return -1;
}

}  // namespace

// ---- flags and registers (slots outside 0..2047 read as 0 and are never written)

namespace {
bool FlagSlot(int slot) { return slot >= 0 && static_cast<size_t>(slot) < kFlagCount; }
}  // namespace

uint8_t TScnPlay::Flag(int slot) const { return FlagSlot(slot) ? variables_.Flags[slot] : 0; }

int16_t TScnPlay::Register(int slot) const { return RegisterSlotValid(slot) ? variables_.Registers[slot] : 0; }

void TScnPlay::SetFlag(int slot, bool on) {
  if (FlagSlot(slot)) variables_.Flags[slot] = on ? 1 : 0;
}

void TScnPlay::SetRegister(int slot, int16_t value) {
  if (RegisterSlotValid(slot)) variables_.Registers[slot] = value;
}

void TScnPlay::LoadTables() { image_.LoadTables(); }
int16_t* TScnPlay::FindRegister(std::string_view name) { return image_.FindRegister(name); }
int TScnPlay::RegisterSlot(std::string_view name) const { return image_.RegisterSlot(name); }
uint8_t* TScnPlay::FindFlag(std::string_view name) { return image_.FindFlag(name); }

// ---- read marks

void TScnPlay::ReadMark(uint32_t message) {
  current_message_ = message;
  windows_->SetTextColor(kDefaultTextColor);
  if (message < kReadMarkCount) {
    current_message_read_ = marks_.IsRead(message);
    if (!current_message_read_ && skip_read_only_) SetSkip(false);
    marks_.MarkRead(message);
  }
  windows_->BeginMessage();
}

// ---- seen-marks

void TScnPlay::MarkPictureSeen(std::string_view name) {
  if (!picture_archive_) return;
  const int base = PictureMarkBase(name);
  if (base < 0) return;
  const int index = picture_archive_->FindEntryIndex(name);
  picture_archive_->CloseEntry();
  if (index < 0) return;
  ScenarioMarks::Mark(marks_.pictures, AsciiUpper(name), base + index);
}

// Event pictures are checked where they are marked: "EV\" at their index, "EV2\" at 256 plus
// their index; a name in any other folder is checked at index 0.
bool TScnPlay::PictureSeen(std::string_view name) {
  int index = 0;
  const int base = PictureMarkBase(name);
  if (base >= 0) {
    if (!picture_archive_) return false;
    const int entry = picture_archive_->FindEntryIndex(name);
    picture_archive_->CloseEntry();
    if (entry < 0) return false;
    index = base + entry;
  }
  return ScenarioMarks::Marked(marks_.pictures, AsciiUpper(name), index);
}

bool TScnPlay::FileSeen(std::string_view name) {
  if (!scenario_archive_) return false;
  const int index = scenario_archive_->FindEntryIndex(name);
  scenario_archive_->CloseEntry();
  if (index < 0) return false;
  return ScenarioMarks::Marked(marks_.files, name, index);
}

// ---- skip mode

void TScnPlay::SetSkip(bool on) {
  if (!running_) return;
  const bool window0_shown = windows_->Visible() && windows_->CurrentIndex() == 0;
  if (on) {
    if (skip_read_only_ && !current_message_read_) return;
    if (skip_active_) return;
    sound_->StopVoice();
    skip_active_ = true;
  } else {
    if (!skip_active_) return;
    skip_active_ = false;
  }
  if (window0_shown) CallSkipOrAutoChanged();
}

}  // namespace tessel
