// The voice pack "tessel.vpk" and its index "tessel.vpk.idx": a header with a directory, the clips
// (Ogg or WAV bytes) laid end to end after it, and a UTF-8 text with one line
// "name<TAB>offset<TAB>size" per clip.
//
// Pack layout, little-endian: "TVPK", u32 version (1), u32 clip count N, then per clip {u32 offset,
// u32 size, u32 clip id} (12 bytes), then the clips. Offsets count from the file start, so no clip
// starts at 0 (a voice's offset 0 means "no voice"). The clip id is VoiceClipId of the clip's name.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formats/music_file.h"

namespace tessel {

// Offsets and sizes reach the sound library as 32-bit signed numbers, so a pack stays below 2 GiB.
inline constexpr uint32_t kVoicePackMaxSize = 0x7FFFFFFF;
inline constexpr char kVoicePackMagic[4] = {'T', 'V', 'P', 'K'};
inline constexpr uint32_t kVoicePackVersion = 1;
inline constexpr size_t kVoicePackHeaderSize = 12;
inline constexpr size_t kVoicePackEntrySize = 12;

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

// One clip of the pack's directory.
struct VoicePackClip {
  uint32_t offset = 0;
  uint32_t size = 0;
  uint32_t id = 0;  // VoiceClipId of the clip's name
  bool operator==(const VoicePackClip&) const = default;
};

// The directory of a pack, or an error saying what is wrong with it.
struct VoicePackDirectory {
  std::vector<VoicePackClip> clips;  // in pack order
  std::string error;                 // empty when the pack is sound
  bool ok() const { return error.empty(); }
  // The clip at exactly `offset` and `size`, or nullptr: a range that is not one whole clip of this
  // pack (a scenario built against a pack whose clips lay elsewhere) plays nothing.
  const VoicePackClip* Find(uint32_t offset, uint32_t size) const;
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

// The id the directory gives a clip: FNV-1a (32 bits) of its UTF-8 name.
uint32_t VoiceClipId(std::string_view name);

// True when the bytes start with the pack's magic.
bool IsVoicePackData(std::span<const uint8_t> bytes);

// Reads and checks the header and directory of a pack of `file_size` bytes: the magic, the version,
// the count against the size, and that each clip is not empty and lies after the directory and
// within the file and within kVoicePackMaxSize. Reads only the header and the directory.
VoicePackDirectory ReadVoicePackDirectory(uint64_t file_size, const ReadAtFn& read_at);
// The same over the pack's bytes in memory.
VoicePackDirectory ReadVoicePack(std::span<const uint8_t> pack);

// Writes the header and directory, then the clips end to end in the order given; empty with `error` set when a name is
// unusable or repeated, a clip is empty or neither Ogg nor WAV, or the pack would pass kVoicePackMaxSize.
std::optional<VoicePackImage> WriteVoicePack(std::span<const VoiceClip> clips, std::string* error);

// The index text: one "name\toffset\tsize\n" line per entry, numbers in decimal.
std::string WriteVoicePackIndex(std::span<const VoicePackIndexEntry> entries);

// Reads the index text; every line must have a clip name, an offset past the pack's header and a
// nonzero size in decimal, each within kVoicePackMaxSize, and no name may repeat. A last line without its line break
// counts.
VoicePackIndex ReadVoicePackIndex(std::string_view text);

// The clip at `offset` and `size` inside the pack bytes, or empty when the pack's directory does not
// read or lists no clip at exactly that range.
std::optional<std::span<const uint8_t>> VoiceClipBytes(std::span<const uint8_t> pack, uint32_t offset, uint32_t size);

}  // namespace tessel
