// Fuzzes music-file reading as the sound library reads it, through a read-at function over the
// input: no read may reach past the input or read more than the header, the directory and four
// bytes of each track; every track the directory accepts must lie within the input, start with
// "OggS", carry a unique number in range and sound loop points.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>

#include "formats/music_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tessel;
  const std::span<const uint8_t> bytes(data, size);
  size_t bytes_read = 0;
  const MusicDirectory dir = ReadMusicDirectory(size, [&](uint64_t offset, std::span<uint8_t> out) -> size_t {
    if (offset > size || out.size() > size - offset) std::abort();
    std::memcpy(out.data(), data + offset, out.size());
    bytes_read += out.size();
    return out.size();
  });
  if (!dir.ok() && !dir.tracks.empty()) std::abort();
  if (bytes_read > kMusicFileHeaderSize + (kMusicTrackMax + 1) * (kMusicDirectoryEntrySize + 4)) std::abort();
  std::set<int32_t> numbers;
  for (const MusicTrackEntry& entry : dir.tracks) {
    const auto track = MusicTrackBytes(bytes, entry);
    if (track.size() != entry.size || !IsOggData(track)) std::abort();
    if (entry.number < kMusicTrackMin || entry.number > kMusicTrackMax) std::abort();
    if (!numbers.insert(entry.number).second || dir.Find(entry.number) == nullptr) std::abort();
    if (!LoopPointsValid(entry.loop_start, entry.loop_end)) std::abort();
  }
  if (dir.ok() && bytes_read != kMusicFileHeaderSize + dir.tracks.size() * (kMusicDirectoryEntrySize + 4)) std::abort();
  return 0;
}
