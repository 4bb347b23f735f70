/*
 * Names the slot files, decides which of them hold a save and when each was written, and reads
 * what a row shows of one. SavedSlotTime is the gate: NewestManualSlot and ReadSlotView both go
 * through it, so anything that is not a regular file beginning with "TSL0" counts as empty
 * everywhere. ReadSlotView then takes the title, summary and thumbnail from ReadSaveHeader.
 */
#include "screens/save_slots.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace tessel {

namespace fs = std::filesystem;

// Slot 7 gives "TSL_7.Sav" in the folder.
fs::path SlotFilePath(const fs::path& folder, int slot) { return folder / ("TSL_" + std::to_string(slot) + ".Sav"); }

std::optional<SlotTime> SavedSlotTime(const fs::path& path) {
  // lstat: a link is not followed, so a slot that points elsewhere shows as empty.
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  char magic[4] = {};
  if (!in.read(magic, sizeof magic) || std::memcmp(magic, "TSL0", 4) != 0) return std::nullopt;
  // Nanoseconds are kept so that two saves within the same second still order.
  return SlotTime{st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
}

int NewestManualSlot(const fs::path& folder) {
  int newest = 0;
  SlotTime newest_time;
  for (int slot = 1; slot <= kLastManualSlot; ++slot) {
    const std::optional<SlotTime> time = SavedSlotTime(SlotFilePath(folder, slot));
    // Strictly later only: on equal times the lower slot stays.
    if (time && (newest == 0 || *time > newest_time)) {
      newest = slot;
      newest_time = *time;
    }
  }
  return newest;
}

std::string FormatSlotTime(std::time_t time) {
  std::tm tm{};
  // A time localtime_r cannot convert gives an empty date.
  if (!::localtime_r(&time, &tm)) return {};
  char text[64];
  std::snprintf(text, sizeof text, "%04d/%02d/%02d %02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
                tm.tm_min);
  return text;
}

std::optional<SlotView> ReadSlotView(const fs::path& path) {
  const std::optional<SlotTime> time = SavedSlotTime(path);
  if (!time) return std::nullopt;
  const std::optional<SaveHeader> header = ReadSaveHeader(path, nullptr);
  // A file that passes the magic check but whose header cannot be read is shown as empty.
  if (!header) return std::nullopt;
  SlotView view;
  view.date = FormatSlotTime(time->seconds);
  view.title = header->title;
  view.lines = SummaryLines(header->summary_count, header->summary);
  view.thumbnail = header->thumbnail;
  return view;
}

}  // namespace tessel
