// What the reader has already met: one read bit per message, and the seen-marks of event pictures
// and scenario files, each a byte derived from the name and the archive index.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>

namespace tessel {

inline constexpr uint32_t kReadMarkCount = 131072;            // message numbers 0..131071
inline constexpr size_t kReadMarkBytes = kReadMarkCount / 8;  // 16384
inline constexpr size_t kSeenMarkCount = 2048;
// Picture seen-marks: index = base + the picture's index in its folder of the picture archive.
inline constexpr int kPictureMarkBaseEv = 0;     // folder "EV\"
inline constexpr int kPictureMarkBaseEv2 = 256;  // folder "EV2\"

// The mark byte for a name and an index: the bytes of the name summed as signed 8-bit values plus
// the index, kept as 16 bits (c); the low byte of c, or when that is 0 the low byte of c | c >> 8.
uint8_t SeenMarkValue(std::string_view name, int index);

struct ScenarioMarks {
  std::array<uint8_t, kReadMarkBytes> read{};      // bit n % 8 of byte n / 8 for message n
  std::array<uint8_t, kSeenMarkCount> pictures{};  // event pictures
  std::array<uint8_t, kSeenMarkCount> files{};     // scenario files

  // Message numbers of kReadMarkCount and above have no bit: both return false / do nothing.
  bool IsRead(uint32_t message) const;
  void MarkRead(uint32_t message);

  // Seen-marks keyed by name and index; an index outside 0..2047 has no slot (never marked).
  static bool Marked(const std::array<uint8_t, kSeenMarkCount>& marks, std::string_view name, int index);
  static void Mark(std::array<uint8_t, kSeenMarkCount>& marks, std::string_view name, int index);
};

}  // namespace tessel
