// The system file "TSL_X.SAV": the settings, the heroine's name and the player's marks, kept as one
// 20992-byte image for the life of the program, read once at start-up and written back whole.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "scenario/core/scenario_marks.h"

namespace tessel {

inline constexpr size_t kSystemFileSize = 20992;
inline constexpr std::string_view kSystemFileName = "TSL_X.SAV";
inline constexpr std::string_view kSystemFileMagic = "TSL0";

enum class SystemFieldKind {
  kNumber,  // unsigned little-endian, clamped to max_value when read from a file or set
  kText,    // CP932, NUL-terminated, at most size - 1 bytes
  kBytes,   // copied as they are
};

struct SystemFileField {
  size_t offset;
  size_t size;
  SystemFieldKind kind;
  uint32_t default_value;  // numbers; the magic's four bytes little-endian; 0 for text and bytes
  uint32_t max_value;      // numbers only
  std::string_view name;
};

// Every field of the image in order of offset; reader, writer and defaults all go through this list.
enum class SystemField : size_t {
  kMagic,
  kReserved4,
  kTextSpeed,
  kTextShadow,
  kFullScreen,
  kSkipScope,
  kTransitionSpeed,
  kReserved13,
  kFontFace,
  kTextOutline,
  kMuteBits,
  kMusicVolume,
  kEffectVolume,
  kVoiceVolume,
  kAutoWait,
  kSecondWait,
  kReserved90,
  kFirstCharacterVoiceVolume,
  kReserved94,
  kReserved95,
  kReserved96,
  kReserved98,
  kSurname,
  kGivenName,
  kReserved144,
  kPictureMarks,
  kScenarioMarks,
  kReadMarks,
  kCount,
};

namespace system_file_detail {
using K = SystemFieldKind;
inline constexpr uint32_t kMagicValue = 'T' | 'S' << 8 | 'L' << 16 | '0' << 24;
inline constexpr uint32_t kAny = 0xFFFFFFFF;
}  // namespace system_file_detail

inline constexpr std::array<SystemFileField, static_cast<size_t>(SystemField::kCount)> kSystemFileFields = {{
    {0, 4, system_file_detail::K::kNumber, system_file_detail::kMagicValue, system_file_detail::kAny, "magic"},
    {4, 4, system_file_detail::K::kNumber, 0, system_file_detail::kAny, "reserved 4"},
    {8, 1, system_file_detail::K::kNumber, 1, 3, "text speed"},
    {9, 1, system_file_detail::K::kNumber, 1, 0xFF, "text shadow"},
    {10, 1, system_file_detail::K::kNumber, 0, 0xFF, "full screen"},
    {11, 1, system_file_detail::K::kNumber, 0, 1, "skip scope"},
    {12, 1, system_file_detail::K::kNumber, 0, 1, "transition speed"},
    {13, 1, system_file_detail::K::kNumber, 2, 0xFF, "reserved 13"},
    {14, 64, system_file_detail::K::kText, 0, 0, "font face"},
    {78, 1, system_file_detail::K::kNumber, 0, 0xFF, "text outline"},
    {79, 1, system_file_detail::K::kNumber, 0, 0xFF, "mute bits"},
    {80, 2, system_file_detail::K::kNumber, 50, 99, "music volume"},
    {82, 2, system_file_detail::K::kNumber, 70, 99, "effect volume"},
    {84, 2, system_file_detail::K::kNumber, 70, 99, "voice volume"},
    {86, 2, system_file_detail::K::kNumber, 30, 70, "auto wait"},
    {88, 2, system_file_detail::K::kNumber, 30, 0xFFFF, "second wait"},
    {90, 2, system_file_detail::K::kNumber, 0, 0xFFFF, "reserved 90"},
    {92, 2, system_file_detail::K::kNumber, 70, 99, "first-character voice volume"},
    {94, 1, system_file_detail::K::kNumber, 0, 0xFF, "reserved 94"},
    {95, 1, system_file_detail::K::kNumber, 0, 0xFF, "reserved 95"},
    {96, 2, system_file_detail::K::kNumber, 200, 0xFFFF, "reserved 96"},
    {98, 30, system_file_detail::K::kBytes, 0, 0, "reserved 98"},
    {128, 8, system_file_detail::K::kText, 0, 0, "heroine surname"},
    {136, 8, system_file_detail::K::kText, 0, 0, "heroine given name"},
    {144, 368, system_file_detail::K::kBytes, 0, 0, "reserved 144"},
    {512, kSeenMarkCount, system_file_detail::K::kBytes, 0, 0, "picture seen-marks"},
    {2560, kSeenMarkCount, system_file_detail::K::kBytes, 0, 0, "scenario seen-marks"},
    {4608, kReadMarkBytes, system_file_detail::K::kBytes, 0, 0, "read marks"},
}};

// Name store: clears the field, then copies at most field.size() - 1 bytes of `text`, cutting before
// a two-byte CP932 character that would not fit whole.
void StoreName(std::span<uint8_t> field, std::string_view text);
// Name read: the bytes up to the first NUL, never more than field.size() - 1 (cut as StoreName cuts).
std::string ReadName(std::span<const uint8_t> field);

// True when the desktop is at most 800 pixels wide or at most 600 high: the window would cover it, so
// the game starts in full screen.
inline bool DesktopForcesFullScreen(int width, int height) { return width <= 800 || height <= 600; }

class SystemFile {
 public:
  SystemFile() = default;  // all zero until loaded

  // Start-up: reads save_folder/TSL_X.SAV (its name found whatever its case). A file that cannot be
  // opened gives the defaults and creates the save folder; a short file with the magic keeps what it
  // has and reads the rest as zero; another magic gives the defaults with the two names kept.
  void Load(const std::filesystem::path& save_folder, bool desktop_forces_full_screen);
  // The same on the bytes read from the file (empty when it could not be opened); the save folder is
  // not touched. Bytes past the image's size are ignored.
  void LoadBytes(std::span<const uint8_t> file, bool desktop_forces_full_screen);
  // Writes the image to save_folder/TSL_X.SAV after taking the skip scope and the marks. False when it
  // could not be written; the previous file then stays as it was.
  bool Save(const std::filesystem::path& save_folder, bool skip_read_only, const ScenarioMarks& marks);

  // Clears the image and writes the magic and every default.
  void ResetToDefaults();

  uint32_t Number(SystemField field) const;
  void SetNumber(SystemField field, uint32_t value);  // clamped to the field's largest value
  std::string Text(SystemField field) const;
  void SetText(SystemField field, std::string_view text);
  std::span<uint8_t> Block(SystemField field);
  std::span<const uint8_t> Block(SystemField field) const;
  std::span<const uint8_t> Bytes() const { return image_; }

  int TextSpeed() const { return static_cast<int>(Number(SystemField::kTextSpeed)); }
  bool TextShadow() const { return Number(SystemField::kTextShadow) != 0; }
  // Only the value 1 asks for full screen.
  bool FullScreen() const { return Number(SystemField::kFullScreen) == 1; }
  int SkipScope() const { return static_cast<int>(Number(SystemField::kSkipScope)); }  // 1: read text only
  int TransitionSpeed() const { return static_cast<int>(Number(SystemField::kTransitionSpeed)); }
  std::string FontFace() const { return Text(SystemField::kFontFace); }
  bool TextOutline() const { return Number(SystemField::kTextOutline) != 0; }
  // Bit 0 music off, bit 1 voices off, bit 2 effects off, bit 3 the first character's voice off.
  uint8_t MuteBits() const { return static_cast<uint8_t>(Number(SystemField::kMuteBits)); }
  int MusicVolume() const { return static_cast<int>(Number(SystemField::kMusicVolume)); }
  int EffectVolume() const { return static_cast<int>(Number(SystemField::kEffectVolume)); }
  int VoiceVolume() const { return static_cast<int>(Number(SystemField::kVoiceVolume)); }
  int AutoWait() const { return static_cast<int>(Number(SystemField::kAutoWait)); }
  int SecondWait() const { return static_cast<int>(Number(SystemField::kSecondWait)); }
  int FirstCharacterVoiceVolume() const { return static_cast<int>(Number(SystemField::kFirstCharacterVoiceVolume)); }
  std::string Surname() const { return Text(SystemField::kSurname); }
  std::string GivenName() const { return Text(SystemField::kGivenName); }

  void SetTextSpeed(int v) { SetNumber(SystemField::kTextSpeed, Unsigned(v)); }
  void SetTextShadow(bool on) { SetNumber(SystemField::kTextShadow, on); }
  void SetFullScreen(bool on) { SetNumber(SystemField::kFullScreen, on); }
  void SetSkipScope(int v) { SetNumber(SystemField::kSkipScope, Unsigned(v)); }
  void SetTransitionSpeed(int v) { SetNumber(SystemField::kTransitionSpeed, Unsigned(v)); }
  void SetFontFace(std::string_view face) { SetText(SystemField::kFontFace, face); }
  void SetTextOutline(bool on) { SetNumber(SystemField::kTextOutline, on); }
  void SetMuteBits(uint8_t bits) { SetNumber(SystemField::kMuteBits, bits); }
  void SetMusicVolume(int v) { SetNumber(SystemField::kMusicVolume, Unsigned(v)); }
  void SetEffectVolume(int v) { SetNumber(SystemField::kEffectVolume, Unsigned(v)); }
  void SetVoiceVolume(int v) { SetNumber(SystemField::kVoiceVolume, Unsigned(v)); }
  void SetAutoWait(int v) { SetNumber(SystemField::kAutoWait, Unsigned(v)); }
  void SetSecondWait(int v) { SetNumber(SystemField::kSecondWait, Unsigned(v)); }
  void SetFirstCharacterVoiceVolume(int v) { SetNumber(SystemField::kFirstCharacterVoiceVolume, Unsigned(v)); }
  void SetSurname(std::string_view name) { SetText(SystemField::kSurname, name); }
  void SetGivenName(std::string_view name) { SetText(SystemField::kGivenName, name); }

  // The volume rule for a voice command's operands: class 0 (operand byte 9) takes the voice volume,
  // class 1 the first character's, each 0 while its mute bit (1 or 3) is set; other classes, and
  // operands too short to hold a class, give 0.
  int VoiceVolumeFor(std::span<const uint8_t> voice) const;

  // The three mark blocks, in the player's order and sizes.
  std::span<uint8_t> PictureMarks() { return Block(SystemField::kPictureMarks); }
  std::span<uint8_t> ScenarioFileMarks() { return Block(SystemField::kScenarioMarks); }
  std::span<uint8_t> ReadMarks() { return Block(SystemField::kReadMarks); }
  // Copies the three blocks out of the image into the player's marks, and back.
  void CopyMarksTo(ScenarioMarks& marks) const;
  void CopyMarksFrom(const ScenarioMarks& marks);

 private:
  static uint32_t Unsigned(int v) { return v < 0 ? 0 : static_cast<uint32_t>(v); }
  // Brings every number into its range and cuts every text at its field.
  void Mend();

  std::array<uint8_t, kSystemFileSize> image_{};
};

}  // namespace tessel
