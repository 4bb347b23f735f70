// Fuzzes music-file reading: the input is the file's bytes; every track the directory accepts must
// lie within the input, start with "OggS", carry a unique number in range and sound loop points.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>

#include "sound/music_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tessel;
  const std::span<const uint8_t> bytes(data, size);
  const MusicDirectory dir = ReadMusicFile(bytes);
  if (!dir.ok() && !dir.tracks.empty()) std::abort();
  std::set<int32_t> numbers;
  for (const MusicTrackEntry& entry : dir.tracks) {
    const auto track = MusicTrackBytes(bytes, entry);
    if (track.size() != entry.size || !IsOggData(track)) std::abort();
    if (entry.number < kMusicTrackMin || entry.number > kMusicTrackMax) std::abort();
    if (!numbers.insert(entry.number).second || dir.Find(entry.number) == nullptr) std::abort();
    if (!LoopPointsValid(entry.loop_start, entry.loop_end)) std::abort();
  }
  return 0;
}
