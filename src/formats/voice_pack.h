// The voice pack "tessel.vpk" and its index "tessel.vpk.idx": clips (Ogg or WAV bytes) laid end to end
// without a header, and a UTF-8 text with one line "name<TAB>offset<TAB>size" per clip.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tessel {

// Offsets and sizes reach the sound library as 32-bit signed numbers, so a pack stays below 2 GiB.
inline constexpr uint32_t kVoicePackMaxSize = 0x7FFFFFFF;

// One clip to write; `name` is UTF-8 without tabs or line breaks.
struct VoiceClip {
  std::string name;
  std::vector<uint8_t> bytes;
};

// One line of the index.
struct VoicePackIndexEntry {
  std::string name;
  uint32_t offset = 0;
  uint32_t size = 0;
  bool operator==(const VoicePackIndexEntry&) const = default;
};

struct VoicePackImage {
  std::vector<uint8_t> pack;
  std::vector<VoicePackIndexEntry> index;  // in pack order
};

// The index as read, or an error naming the first bad line.
struct VoicePackIndex {
  std::vector<VoicePackIndexEntry> entries;
  std::string error;  // empty when every line is sound
  bool ok() const { return error.empty(); }
};

// True for "RIFF" .. "WAVE" at the start of the bytes.
bool IsWaveData(std::span<const uint8_t> bytes);
// True when a clip name can stand in the index: not empty, valid UTF-8, no tab or line break.
bool IsVoiceClipName(std::string_view name);

// Lays the clips end to end in the order given; empty with `error` set when a name is unusable or
// repeated, a clip is empty or neither Ogg nor WAV, or the pack would pass kVoicePackMaxSize.
std::optional<VoicePackImage> WriteVoicePack(std::span<const VoiceClip> clips, std::string* error);

// The index text: one "name\toffset\tsize\n" line per entry, numbers in decimal.
std::string WriteVoicePackIndex(std::span<const VoicePackIndexEntry> entries);

// Reads the index text; every line must have a clip name, an offset and a nonzero size in decimal,
// each within kVoicePackMaxSize, and no name may repeat. A last line without its line break counts.
VoicePackIndex ReadVoicePackIndex(std::string_view text);

// The clip at `offset` and `size` inside the pack bytes, or empty when the size is 0 or the range
// does not lie within the pack.
std::optional<std::span<const uint8_t>> VoiceClipBytes(std::span<const uint8_t> pack, uint32_t offset, uint32_t size);

}  // namespace tessel
