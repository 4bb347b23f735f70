// Saved-game file as data: every field of the file in one structure, a parser that checks each
// count, name and size before accepting a file, a writer, and a header reader for slot lists.
// Parser and writer walk the same field list, so the two directions cannot drift apart.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "scenario/backlog.h"
#include "scenario/message_windows.h"
#include "scenario/picture_commands.h"
#include "scenario/script_buttons.h"

namespace tessel {

inline constexpr size_t kThumbnailWidth = 160;
inline constexpr size_t kThumbnailHeight = 120;
inline constexpr size_t kThumbnailBytes = kThumbnailWidth * kThumbnailHeight * 3;  // 57600
inline constexpr size_t kStateBlockSize = 37452;
inline constexpr size_t kCallRecordSize = 132;
inline constexpr size_t kMenuRecordSize = 76;
inline constexpr size_t kSaveRegisterCount = 2048;
inline constexpr size_t kSaveFlagCount = 2048;
inline constexpr size_t kSummaryBytes = 255;
inline constexpr size_t kColourTableBytes = 64;
// Size of an image with no call record at all; every image holds 1 + pending calls records.
inline constexpr size_t kSaveFixedSize = 118076;
// Offsets in the image.
inline constexpr size_t kSaveDateOffset = 4;
inline constexpr size_t kSaveTitleOffset = 8;
inline constexpr size_t kSaveSummaryOffset = 72;
inline constexpr size_t kSaveColourOffset = 328;
inline constexpr size_t kSaveThumbnailOffset = 392;
inline constexpr size_t kSaveRegistersOffset = kSaveThumbnailOffset + kThumbnailBytes;
inline constexpr size_t kSaveStateBlockOffset = kSaveRegistersOffset + 22536;
inline constexpr size_t kSaveCallsOffset = kSaveStateBlockOffset + kStateBlockSize;
// Where the call count lies in the state block.
inline constexpr size_t kStateBlockCallCountOffset = 28;

// A script button as its save record holds it (254 bytes).
struct SaveButtonRecord {
  std::array<char, 48> resource{};
  std::array<char, 64> label{};
  std::array<char, 128> target{};
  int16_t x = 0, y = 0, left = 0, top = 0, right = 0, bottom = 0, kind = 0;
};

// The player's state block (37452 bytes).
struct SaveStateBlock {
  int32_t window_index = 0;
  int32_t state = 0;
  int32_t window_count = 0;
  int32_t overlay_count = 0;
  int32_t button_count = 0;
  int32_t call_count = 0;  // call records in the file: the current position and the pending calls
  int32_t selected_item = 0;
  std::array<GPIC, kPictureSlots> slots{};
  std::array<MessageWindowRecord, kMaxMessageWindows> windows{};
  std::array<OverlayRecord, kMaxOverlays> overlays{};
  std::array<SaveButtonRecord, kMaxScriptButtons> buttons{};
};

// A position in a scenario file (132 bytes).
struct SaveCallRecord {
  std::array<char, 128> file{};
  int32_t offset = 0;
};

// Script menu 1 (76 bytes, all zero without an open menu). The two state values are the menu's
// focused item (-1 for none) and whether it takes input (1) or is locked (0); they are written
// for the record's completeness and not read back.
struct SaveMenuRecord {
  std::array<char, 64> name{};
  uint8_t shown = 0;
  int32_t focus = 0;
  int32_t active = 0;
};

struct SaveImage {
  // Header.
  std::array<uint8_t, 4> magic{'T', 'S', 'L', '0'};
  uint32_t date = 0;  // packed date and time of the scenario archive
  std::array<char, 64> title{};
  uint8_t summary_count = 0;
  std::array<uint8_t, kSummaryBytes> summary{};
  std::array<uint8_t, kColourTableBytes> colours{};  // 16 entries: red, green, blue, 0
  std::array<uint8_t, kThumbnailBytes> thumbnail{};  // 160 x 120, 3 bytes a pixel, rows bottom-up
  // Variables and history.
  std::array<int16_t, kSaveRegisterCount> registers{};
  std::array<uint8_t, kSaveFlagCount> flags{};
  uint32_t history_write_index = 0;
  uint32_t history_count = 0;
  std::array<uint8_t, kHistoryLines * kHistoryLineSize> history{};
  SaveStateBlock block;
  // The current position first, then the pending calls from the oldest. Written with as many
  // records as block.call_count says.
  std::vector<SaveCallRecord> calls;
  SaveMenuRecord menu1;
  std::array<uint8_t, kVoiceReferenceSize> voice{};
};

// What the save/load screen shows of a slot.
struct SaveHeader {
  uint32_t date = 0;
  std::string title;
  uint8_t summary_count = 0;
  std::array<uint8_t, kSummaryBytes> summary{};
  std::array<uint8_t, kThumbnailBytes> thumbnail{};
};

// The file's size for `call_records` records (the current position counts as one).
constexpr size_t SaveImageSize(size_t call_records) { return kSaveFixedSize + kCallRecordSize * call_records; }

// Parses a whole file; nullopt with a reason in `error` for anything not written by the writer
// below: another magic, a size that does not match the call count, a count beyond its array, a
// name without its zero byte, a negative offset.
std::optional<SaveImage> ParseSaveImage(std::span<const uint8_t> bytes, std::string* error);
// The file's bytes; block.call_count is taken from calls.
std::vector<uint8_t> WriteSaveImage(const SaveImage& image);
// Title, date, summary and thumbnail of a file, read without a player.
std::optional<SaveHeader> ReadSaveHeader(std::span<const uint8_t> bytes, std::string* error);
std::optional<SaveHeader> ReadSaveHeader(const std::filesystem::path& path, std::string* error);

}  // namespace tessel
