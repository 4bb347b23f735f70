// Loading, saving and field access of the system file image, all through the one field list.
#include "screens/system_file.h"

#include <algorithm>
#include <cstring>

#include "common/text.h"
#include "platform/files.h"

namespace tessel {
namespace {

// Indexes the table by the enum's value; the table holds kCount entries, so its order must follow
// the enum.
const SystemFileField& FieldOf(SystemField field) { return kSystemFileFields[static_cast<size_t>(field)]; }

// The fields must tile the image: every byte belongs to exactly one field.
constexpr bool FieldsTileTheImage() {
  // Checked at compile time: each field starts where the last ended, is non-empty, and a number is
  // at most four bytes, so Number never shifts past 32 bits. With read marks at 4608,
  // kReadMarkBytes must be 16384.
  size_t next = 0;
  for (const SystemFileField& f : kSystemFileFields) {
    if (f.offset != next || f.size == 0) return false;
    if (f.kind == SystemFieldKind::kNumber && f.size > 4) return false;
    next = f.offset + f.size;
  }
  return next == kSystemFileSize;
}
static_assert(FieldsTileTheImage());

}  // namespace

// An empty field is left alone; otherwise its last byte stays zero, so an eight-byte name field
// takes at most seven bytes.
void StoreName(std::span<uint8_t> field, std::string_view text) {
  if (field.empty()) return;
  std::fill(field.begin(), field.end(), uint8_t{0});
  size_t length = Cp932CutLength(text, field.size() - 1);
  std::memcpy(field.data(), text.data(), length);
}

std::string ReadName(std::span<const uint8_t> field) {
  if (field.empty()) return {};
  // With no NUL the whole field is taken, then cut to size - 1, so a damaged name never fills its
  // field.
  auto length = static_cast<size_t>(std::find(field.begin(), field.end(), uint8_t{0}) - field.begin());
  std::string_view text(reinterpret_cast<const char*>(field.data()), length);
  return std::string(text.substr(0, Cp932CutLength(text, field.size() - 1)));
}

uint32_t SystemFile::Number(SystemField field) const {
  const SystemFileField& f = FieldOf(field);
  uint32_t value = 0;
  // Little-endian, read from the highest offset down: bytes 0x32 0x00 at offset 80 give a music
  // volume of 50.
  for (size_t i = f.size; i-- > 0;) value = value << 8 | image_[f.offset + i];
  return value;
}

void SystemFile::SetNumber(SystemField field, uint32_t value) {
  const SystemFileField& f = FieldOf(field);
  // Text and byte fields are left unchanged. A music volume of 500 is stored as 99, bytes 0x63
  // 0x00.
  if (f.kind != SystemFieldKind::kNumber) return;
  value = std::min(value, f.max_value);
  for (size_t i = 0; i < f.size; ++i) image_[f.offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

std::string SystemFile::Text(SystemField field) const { return ReadName(Block(field)); }

void SystemFile::SetText(SystemField field, std::string_view text) {
  if (FieldOf(field).kind == SystemFieldKind::kText) StoreName(Block(field), text);
}

std::span<uint8_t> SystemFile::Block(SystemField field) {
  const SystemFileField& f = FieldOf(field);
  return std::span<uint8_t>(image_).subspan(f.offset, f.size);
}

std::span<const uint8_t> SystemFile::Block(SystemField field) const {
  const SystemFileField& f = FieldOf(field);
  return std::span<const uint8_t>(image_).subspan(f.offset, f.size);
}

void SystemFile::ResetToDefaults() {
  // Text and byte fields stay zero, so the names and font face are empty and the marks cleared;
  // the magic's largest value is kAny, so its default passes the clamp.
  image_.fill(0);
  for (size_t i = 0; i < kSystemFileFields.size(); ++i) {
    if (kSystemFileFields[i].kind == SystemFieldKind::kNumber)
      SetNumber(static_cast<SystemField>(i), kSystemFileFields[i].default_value);
  }
}

void SystemFile::Mend() {
  for (size_t i = 0; i < kSystemFileFields.size(); ++i) {
    auto field = static_cast<SystemField>(i);
    switch (kSystemFileFields[i].kind) {
      case SystemFieldKind::kNumber:
        // Writing each value back through its setter clamps numbers and cuts texts; byte blocks
        // have no range.
        SetNumber(field, Number(field));
        break;
      case SystemFieldKind::kText:
        SetText(field, Text(field));
        break;
      case SystemFieldKind::kBytes:
        break;
    }
  }
}

void SystemFile::LoadBytes(std::span<const uint8_t> file, bool desktop_forces_full_screen) {
  image_.fill(0);
  // A short file leaves the rest zero; an empty span leaves it all zero, which fails the magic
  // check.
  std::copy_n(file.begin(), std::min(file.size(), image_.size()), image_.begin());
  // Taken before the magic check so they survive the reset below.
  std::string surname = Surname();
  std::string given_name = GivenName();
  if (Number(SystemField::kMagic) != FieldOf(SystemField::kMagic).default_value) {
    ResetToDefaults();
    SetSurname(surname);
    SetGivenName(given_name);
  }
  // Values from the file are brought into their ranges, so nothing downstream meets a volume of 500
  // or a font name without its end.
  Mend();
  SetNumber(SystemField::kReserved95, 0);
  // Applied last, so it overrides the file; false keeps the file's value.
  if (desktop_forces_full_screen) SetFullScreen(true);
}

void SystemFile::Load(const std::filesystem::path& save_folder, bool desktop_forces_full_screen) {
  platform::Files files({}, save_folder);
  std::optional<std::vector<uint8_t>> bytes;
  // A missing or unreadable file leaves bytes empty, which LoadBytes turns into the defaults.
  if (auto path = files.FindSaved(kSystemFileName)) bytes = platform::Files::ReadAll(*path, kSystemFileSize);
  if (!bytes) platform::Files::CreateFolders(save_folder);
  LoadBytes(bytes ? std::span<const uint8_t>(*bytes) : std::span<const uint8_t>(), desktop_forces_full_screen);
}

bool SystemFile::Save(const std::filesystem::path& save_folder, bool skip_read_only, const ScenarioMarks& marks) {
  // The skip scope and the marks go into the image just before the write, so the file holds the
  // current state.
  platform::Files::CreateFolders(save_folder);
  SetSkipScope(skip_read_only ? 1 : 0);
  CopyMarksFrom(marks);
  // The image goes to a temporary file renamed over the old one: a failed write keeps the previous
  // file whole, where writing in place could leave it empty.
  return platform::Files::WriteReplacing(platform::Files({}, save_folder).SavePath(kSystemFileName), image_);
}

int SystemFile::VoiceVolumeFor(std::span<const uint8_t> voice) const {
  constexpr size_t kClassOffset = 9;
  // Operands of nine bytes or fewer give 0. With MuteBits 0x0A both classes give 0; with 0x02 only
  // class 1 sounds.
  if (voice.size() <= kClassOffset) return 0;
  switch (voice[kClassOffset]) {
    case 0:
      return (MuteBits() & 0x02) ? 0 : VoiceVolume();
    case 1:
      return (MuteBits() & 0x08) ? 0 : FirstCharacterVoiceVolume();
    default:
      return 0;
  }
}

void SystemFile::CopyMarksTo(ScenarioMarks& marks) const {
  // Each copy writes the block's bytes to the start of the matching array.
  std::ranges::copy(Block(SystemField::kPictureMarks), marks.pictures.begin());
  std::ranges::copy(Block(SystemField::kScenarioMarks), marks.files.begin());
  std::ranges::copy(Block(SystemField::kReadMarks), marks.read.begin());
}

void SystemFile::CopyMarksFrom(const ScenarioMarks& marks) {
  std::ranges::copy(marks.pictures, PictureMarks().begin());
  std::ranges::copy(marks.files, ScenarioFileMarks().begin());
  std::ranges::copy(marks.read, ReadMarks().begin());
}

}  // namespace tessel
