// The slot files of the save/load screen: their numbering and names, the slot the screen opens on,
// and what a row shows of a file (date, title line, summary lines, thumbnail), read without a
// player and bounded by the file.
#pragma once
#include <array>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "scenario/saves/save_image.h"

namespace tessel {

// Slots 1..35 are saved from the screen, 36 is the quick save, 37..40 the automatic saves.
inline constexpr int kSlotCount = 40;
inline constexpr int kLastManualSlot = 35;
inline constexpr int kSlotsPerPage = 4;
inline constexpr int kSavePages = 10;

// "TSL_" + slot + ".Sav" in the folder.
std::filesystem::path SlotFilePath(const std::filesystem::path& folder, int slot);

// The modification time of a slot file that is a regular file of its own (not a folder, not a
// symbolic link) and begins with the saved game's magic; none otherwise.
struct SlotTime {
  std::time_t seconds = 0;
  long nanoseconds = 0;
  auto operator<=>(const SlotTime&) const = default;
};
std::optional<SlotTime> SavedSlotTime(const std::filesystem::path& path);

// The manual slot (1..35) whose file was written last, the lower one on equal times; 0 when none.
int NewestManualSlot(const std::filesystem::path& folder);

// "yyyy/mm/dd hh:nn" in local time.
std::string FormatSlotTime(std::time_t time);

// What a row shows of a slot.
struct SlotView {
  std::string date;                // FormatSlotTime of the file's time
  std::string title;               // CP932
  std::vector<std::string> lines;  // CP932 summary lines, at most three
  std::array<uint8_t, kThumbnailBytes> thumbnail{};
};
// None for a missing, foreign, short or damaged file.
std::optional<SlotView> ReadSlotView(const std::filesystem::path& path);

}  // namespace tessel
