// Read bits and seen-mark bytes.
#include "scenario/core/scenario_marks.h"

namespace tessel {

// The sum starts at the index and adds each byte as a signed value, so bytes 0x80 and above
// subtract, and the 16-bit sum wraps. For example, name "A" (65) with index 3 gives c = 68, and
// the mark is 68.
uint8_t SeenMarkValue(std::string_view name, int index) {
  uint16_t c = static_cast<uint16_t>(index);
  for (char ch : name) c = static_cast<uint16_t>(c + static_cast<int8_t>(ch));
  uint8_t low = static_cast<uint8_t>(c);
  if (low != 0) return low;
  // The high byte is ORed in, so a zero low byte gives a nonzero mark whenever c's high byte is
  // nonzero. For example, "A" with index 191 gives c = 256, and 256 | 1 = 257 keeps the low byte
  // 1.
  return static_cast<uint8_t>(c | (c >> 8));
}

bool ScenarioMarks::IsRead(uint32_t message) const {
  if (message >= kReadMarkCount) return false;
  // Message 10 is bit 2 of byte 1.
  return (read[message / 8] >> (message % 8)) & 1;
}

void ScenarioMarks::MarkRead(uint32_t message) {
  if (message >= kReadMarkCount) return;
  read[message / 8] = static_cast<uint8_t>(read[message / 8] | (1u << (message % 8)));
}

bool ScenarioMarks::Marked(const std::array<uint8_t, kSeenMarkCount>& marks, std::string_view name, int index) {
  if (index < 0 || static_cast<size_t>(index) >= kSeenMarkCount) return false;
  return marks[index] == SeenMarkValue(name, index);
}

void ScenarioMarks::Mark(std::array<uint8_t, kSeenMarkCount>& marks, std::string_view name, int index) {
  if (index < 0 || static_cast<size_t>(index) >= kSeenMarkCount) return;
  marks[index] = SeenMarkValue(name, index);
}

}  // namespace tessel
