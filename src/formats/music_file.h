// The music file "tessel.wsm": numbered Ogg Vorbis tracks with optional loop points, read and written.
//
// Layout, little-endian: "WSM0", u32 track count, then per track {u32 number, u32 offset, u32 size,
// u32 loop start, u32 loop end} (20 bytes), then the Ogg streams. Offsets count from the file start.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tessel {

inline constexpr char kMusicFileMagic[4] = {'W', 'S', 'M', '0'};
inline constexpr size_t kMusicFileHeaderSize = 8;
inline constexpr size_t kMusicDirectoryEntrySize = 20;
// Track numbers reach the library as the music command's 16-bit operand; 0 there means "stop".
inline constexpr int32_t kMusicTrackMin = 1;
inline constexpr int32_t kMusicTrackMax = 32767;

// One track to write.
struct MusicTrack {
  int32_t number = 0;
  uint32_t loop_start = 0;  // in samples; 0 and 0: the track does not loop
  uint32_t loop_end = 0;
  std::vector<uint8_t> ogg;
};

// One directory entry as read; offset and size lie within the bytes read.
struct MusicTrackEntry {
  int32_t number = 0;
  uint32_t offset = 0;
  uint32_t size = 0;
  uint32_t loop_start = 0;
  uint32_t loop_end = 0;
};

// The directory of a music file, or an error saying what is wrong with it.
struct MusicDirectory {
  std::vector<MusicTrackEntry> tracks;  // in file order
  std::string error;                    // empty when the file is sound
  bool ok() const { return error.empty(); }
  // The entry with the given number, or nullptr.
  const MusicTrackEntry* Find(int32_t number) const;
};

// True when the bytes start an Ogg stream ("OggS").
bool IsOggData(std::span<const uint8_t> bytes);

// Loop points are sound when both are 0 or start lies before end.
bool LoopPointsValid(uint32_t loop_start, uint32_t loop_end);

// Reads up to `out.size()` bytes at `offset` of a file into `out`; returns how many it read (fewer
// only at the end of the file or on a read error).
using ReadAtFn = std::function<size_t(uint64_t offset, std::span<uint8_t> out)>;
// A read-at function over bytes in memory (which must outlive it).
ReadAtFn ReadAtMemory(std::span<const uint8_t> bytes);

// Reads and checks the directory of a file of `file_size` bytes: the magic, the count against the
// size, every number, offset, size and loop pair, and that each track starts with "OggS". Reads only
// the header, the directory and the first 4 bytes of each track, never past `file_size`, so that a
// player can keep the file on disk and read each track as it plays.
MusicDirectory ReadMusicDirectory(uint64_t file_size, const ReadAtFn& read_at);
// The same over the file's bytes in memory.
MusicDirectory ReadMusicFile(std::span<const uint8_t> bytes);

// The bytes of a track the directory read from `bytes` returned.
std::span<const uint8_t> MusicTrackBytes(std::span<const uint8_t> bytes, const MusicTrackEntry& entry);

// Builds the file with the tracks in the order given; empty with `error` set when a track number is
// out of range or repeated, a track is empty or not Ogg, loop points are unsound, or the file would
// pass 4 GiB.
std::optional<std::vector<uint8_t>> WriteMusicFile(std::span<const MusicTrack> tracks, std::string* error);

}  // namespace tessel
