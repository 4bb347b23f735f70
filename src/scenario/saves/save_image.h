// Saved-game file as data: every field of the file in one structure, a parser that checks each
// count, name and size before accepting a file, a writer, a header reader for slot lists, and the
// summary records that both the writer and the slot list use. Parser and writer walk the same
// field list, so the two directions cannot drift apart.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "scenario/backlog/backlog.h"
#include "scenario/buttons/script_buttons.h"
#include "scenario/pictures/picture_commands.h"
#include "scenario/windows/message_windows.h"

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
inline constexpr int kMaxSummaryRecords = 3;
// The kind byte of a summary record made from a text (as a page's text records have).
inline constexpr uint8_t kSummaryTextKind = 9;
inline constexpr size_t kColourTableBytes = 64;
// After the voice reference, a file may list the picture sets the scenario had loaded: a magic, a
// count and one 64-byte zero-terminated archive name each. Written only when a set is loaded, so a
// game without any keeps the plain layout; a file without the list restores with none.
inline constexpr char kPictureSetListMagic[4] = {'T', 'S', 'L', 'P'};
inline constexpr size_t kMaxSavedPictureSets = 64;
inline constexpr size_t kSavedPictureSetNameSize = 64;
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
  uint8_t summary_count = 0;                         // records in `summary`, 0..3
  std::array<uint8_t, kSummaryBytes> summary{};      // records: length, kind, text, zero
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
  // Archive names of the picture sets the scenario loaded (at most 64, each under 64 bytes).
  std::vector<std::string> picture_sets;
};

// What the save/load screen shows of a slot.
struct SaveHeader {
  uint32_t date = 0;  // packed date of the scenario archive at save time (not the file's date)
  std::string title;
  uint8_t summary_count = 0;  // 0..3 (a larger count byte reads as 3, a negative one as 0)
  std::array<uint8_t, kSummaryBytes> summary{};
  std::array<uint8_t, kThumbnailBytes> thumbnail{};  // 160 x 120, 3 bytes a pixel, rows bottom-up
  // The file's modification time in seconds since 1970 (UTC); the path reader fills it, 0 else.
  int64_t modified = 0;
};

// The file's size for `call_records` records (the current position counts as one).
constexpr size_t SaveImageSize(size_t call_records) { return kSaveFixedSize + kCallRecordSize * call_records; }

// The list of picture sets after the voice reference, for `count` sets.
constexpr size_t PictureSetListSize(size_t count) { return 8 + kSavedPictureSetNameSize * count; }

// The largest file a reader takes in: one with the deepest call stack the player keeps and the
// longest list of picture sets.
inline constexpr size_t kMaxSaveFileSize = SaveImageSize(4097) + PictureSetListSize(kMaxSavedPictureSets);

// Parses a whole file; nullopt with a reason in `error` for a file that cannot be restored:
// another magic, fewer bytes than the call count needs, a window, overlay or button count beyond
// its array, a name in use without its zero byte, a negative offset, no current file. What a
// written file may hold and a restore takes as it comes is accepted and mended: a summary count
// above 3 (3), a file without the trailing voice reference (none), a current window at or past the
// window count (the last window), a history write index of 256 or more (modulo 256) or a line
// count above 256 (256); stale bytes in records beyond the counts, and in picture slots not in
// use, are cleared. Bytes after the voice reference that do not begin with the picture-set list's
// magic are ignored; a list with the magic that is cut short, counts more than 64 sets or holds a
// name without its zero byte refuses the file.
std::optional<SaveImage> ParseSaveImage(std::span<const uint8_t> bytes, std::string* error);
// The file's bytes; block.call_count is taken from calls.
std::vector<uint8_t> WriteSaveImage(const SaveImage& image);
// Title, date, summary and thumbnail of a file, read without a player. Never reads past `bytes`;
// nullopt for a short, foreign or damaged header.
std::optional<SaveHeader> ReadSaveHeader(std::span<const uint8_t> bytes, std::string* error);
// The same from a slot file, reading no more than the header: nullopt when the file is missing,
// is not a regular file (a folder, a link, a device), or its header is refused.
std::optional<SaveHeader> ReadSaveHeader(const std::filesystem::path& path, std::string* error);

// Summary records from texts: at most three, one record (length, kind, text, zero) each; a text
// longer than a record can hold (the length byte is signed) is cut on a character boundary, and
// records that no longer fit the summary bytes are left out. Returns the record count.
uint8_t PutSummaryRecords(std::span<const std::string_view> texts, uint8_t kind,
                          std::array<uint8_t, kSummaryBytes>& summary);
// The texts of the first min(count, 3) records. A record of length 0 or a negative length ends
// the list; a record is never read past the summary bytes.
std::vector<std::string> SummaryLines(uint8_t count, std::span<const uint8_t, kSummaryBytes> summary);

}  // namespace tessel
