// Fuzzes the slot-header reader of the save/load screen: the input is the start of a slot file. A
// header is read without reading past the bytes; an accepted one gives at most three summary lines
// that lie inside the header, and the reader agrees with itself on the header's own bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "scenario/saves/save_image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tessel;
  std::string error;
  const std::span<const uint8_t> bytes(data, size);
  const auto header = ReadSaveHeader(bytes, &error);
  if (!header) return 0;
  if (size < kSaveRegistersOffset || header->summary_count > kMaxSummaryRecords) std::abort();
  const std::vector<std::string> lines = SummaryLines(header->summary_count, header->summary);
  if (lines.size() > header->summary_count) std::abort();
  size_t total = 0;
  for (const std::string& line : lines) total += line.size() + 3;
  if (total > kSummaryBytes + 3 * lines.size()) std::abort();
  // The header alone reads the same.
  const auto again = ReadSaveHeader(bytes.first(kSaveRegistersOffset), &error);
  if (!again || again->title != header->title || again->summary != header->summary ||
      again->thumbnail != header->thumbnail) {
    std::abort();
  }
  return 0;
}
