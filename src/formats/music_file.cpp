// Reader and writer of the music file "tessel.wsm".
#include "formats/music_file.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <set>

#include "common/byte_reader.h"
#include "common/byte_writer.h"

namespace tessel {

namespace {

// Sets the message only when the caller gave a place for it, and returns empty so that each
// failing check in WriteMusicFile is a single return.
std::optional<std::vector<uint8_t>> WriteFailed(std::string* error, std::string message) {
  if (error) *error = std::move(message);
  return std::nullopt;
}

}  // namespace

// Linear search. ReadMusicDirectory refuses repeated numbers, so in a directory it built at most
// one entry matches.
const MusicTrackEntry* MusicDirectory::Find(int32_t number) const {
  for (const MusicTrackEntry& entry : tracks)
    if (entry.number == number) return &entry;
  return nullptr;
}

// Only the four-byte "OggS" at the start is checked; anything shorter is never Ogg.
bool IsOggData(std::span<const uint8_t> bytes) {
  return bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0;
}

// 0 and 0 means no loop; otherwise start must be strictly below end. So 0 and 100 pass, but 100
// and 100 are refused.
bool LoopPointsValid(uint32_t loop_start, uint32_t loop_end) {
  return (loop_start == 0 && loop_end == 0) || loop_start < loop_end;
}

// Every read goes through read_at, which returns the bytes it filled; a short count means the data
// ran out. On any error `tracks` is empty and `error` says why.
MusicDirectory ReadMusicDirectory(uint64_t file_size, const ReadAtFn& read_at) {
  MusicDirectory dir;
  std::array<uint8_t, kMusicFileHeaderSize> header{};
  const size_t header_read = read_at(0, std::span<uint8_t>(header).first(std::min<uint64_t>(file_size, header.size())));
  // The magic is checked before the length, so a short file without it is reported as not a music
  // file rather than as cut short.
  if (header_read < sizeof(kMusicFileMagic) ||
      std::memcmp(header.data(), kMusicFileMagic, sizeof(kMusicFileMagic)) != 0) {
    dir.error = "not a music file (no \"WSM0\" at the start)";
    return dir;
  }
  if (header_read < header.size()) {
    dir.error = "file ends inside the header";
    return dir;
  }
  ByteReader header_reader(header);
  header_reader.Skip(sizeof(kMusicFileMagic));
  const uint32_t count = header_reader.ReadU32LE();
  // Compare by division so that a huge count cannot overflow the directory size.
  if (count > (file_size - kMusicFileHeaderSize) / kMusicDirectoryEntrySize) {
    dir.error = "directory of " + std::to_string(count) + " tracks does not fit in the file";
    return dir;
  }
  // More entries than track numbers cannot all be sound; refusing them keeps the read small.
  if (count > static_cast<uint32_t>(kMusicTrackMax)) {
    dir.error = "directory of " + std::to_string(count) + " tracks has more entries than track numbers";
    return dir;
  }
  // Track data may start only here; an entry pointing into the header or the directory is refused
  // below.
  const size_t data_start = kMusicFileHeaderSize + static_cast<size_t>(count) * kMusicDirectoryEntrySize;
  std::vector<uint8_t> entries(static_cast<size_t>(count) * kMusicDirectoryEntrySize);
  // An empty directory asks for nothing: a read of no bytes has no buffer to hand over.
  if (!entries.empty() && read_at(kMusicFileHeaderSize, entries) != entries.size()) {
    dir.error = "file cannot be read inside the directory";
    return dir;
  }
  ByteReader reader(entries);
  std::set<int32_t> seen;
  dir.tracks.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    MusicTrackEntry entry;
    const uint32_t number = reader.ReadU32LE();
    entry.offset = reader.ReadU32LE();
    entry.size = reader.ReadU32LE();
    entry.loop_start = reader.ReadU32LE();
    entry.loop_end = reader.ReadU32LE();
    const std::string which = "track entry " + std::to_string(i + 1);
    std::array<uint8_t, 4> start{};
    if (number < kMusicTrackMin || number > kMusicTrackMax) {
      dir.error = which + ": track number " + std::to_string(number) + " out of range";
    } else if (!seen.insert(static_cast<int32_t>(number)).second) {
      dir.error = which + ": track number " + std::to_string(number) + " repeated";
    } else if (entry.size == 0) {
      dir.error = which + ": empty track";
    } else if (entry.offset < data_start || entry.offset > file_size || entry.size > file_size - entry.offset) {
      dir.error = which + ": data lies outside the file";
    } else if (!LoopPointsValid(entry.loop_start, entry.loop_end)) {
      dir.error = which + ": loop start not before loop end";
    } else if (entry.size < start.size() || read_at(entry.offset, start) < start.size() || !IsOggData(start)) {
      dir.error = which + ": data is not an Ogg stream";
    }
    // The first failing check ends the read and discards the entries kept so far, so a directory
    // is either complete or empty with an error.
    if (!dir.ok()) {
      dir.tracks.clear();
      return dir;
    }
    entry.number = static_cast<int32_t>(number);
    dir.tracks.push_back(entry);
  }
  return dir;
}

// The lambda captures the span, not the bytes, so the bytes must outlive the returned function. A
// read at or past the end gives 0; otherwise it copies what fits. For example, 10 bytes read at
// offset 8 into a 4-byte buffer give 2.
ReadAtFn ReadAtMemory(std::span<const uint8_t> bytes) {
  return [bytes](uint64_t offset, std::span<uint8_t> out) -> size_t {
    if (offset >= bytes.size()) return 0;
    const size_t n = std::min<uint64_t>(out.size(), bytes.size() - offset);
    std::memcpy(out.data(), bytes.data() + offset, n);
    return n;
  };
}

MusicDirectory ReadMusicFile(std::span<const uint8_t> bytes) {
  return ReadMusicDirectory(bytes.size(), ReadAtMemory(bytes));
}

std::span<const uint8_t> MusicTrackBytes(std::span<const uint8_t> bytes, const MusicTrackEntry& entry) {
  // The same bounds test as the directory reader, done without overflow; an entry outside `bytes`
  // gives an empty span.
  if (entry.offset > bytes.size() || entry.size > bytes.size() - entry.offset) return {};
  return bytes.subspan(entry.offset, entry.size);
}

std::optional<std::vector<uint8_t>> WriteMusicFile(std::span<const MusicTrack> tracks, std::string* error) {
  std::set<int32_t> seen;
  // Header, directory and every track are totalled in 64 bits so that the 4 GiB check cannot wrap.
  uint64_t total = kMusicFileHeaderSize + static_cast<uint64_t>(tracks.size()) * kMusicDirectoryEntrySize;
  for (const MusicTrack& track : tracks) {
    const std::string which = "track " + std::to_string(track.number);
    if (track.number < kMusicTrackMin || track.number > kMusicTrackMax)
      return WriteFailed(error, which + ": number out of range 1..32767");
    if (!seen.insert(track.number).second) return WriteFailed(error, which + ": number given twice");
    if (track.ogg.empty()) return WriteFailed(error, which + ": empty");
    if (!IsOggData(track.ogg)) return WriteFailed(error, which + ": not an Ogg stream (no \"OggS\" at the start)");
    if (!LoopPointsValid(track.loop_start, track.loop_end))
      return WriteFailed(error, which + ": loop start must lie before loop end");
    total += track.ogg.size();
  }
  if (total > std::numeric_limits<uint32_t>::max()) return WriteFailed(error, "music file would pass 4 GiB");

  ByteWriter out;
  out.WriteBytes(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(kMusicFileMagic), sizeof(kMusicFileMagic)));
  out.WriteU32LE(static_cast<uint32_t>(tracks.size()));
  // The first track starts right after the directory, and each next offset adds the previous
  // track's size. The 4 GiB check above keeps these uint32 sums from wrapping.
  uint32_t offset = static_cast<uint32_t>(kMusicFileHeaderSize + tracks.size() * kMusicDirectoryEntrySize);
  for (const MusicTrack& track : tracks) {
    out.WriteU32LE(static_cast<uint32_t>(track.number));
    out.WriteU32LE(offset);
    out.WriteU32LE(static_cast<uint32_t>(track.ogg.size()));
    out.WriteU32LE(track.loop_start);
    out.WriteU32LE(track.loop_end);
    offset += static_cast<uint32_t>(track.ogg.size());
  }
  // Track data is written in the same order as the directory entries, so each stored offset points
  // at its own track.
  for (const MusicTrack& track : tracks) out.WriteBytes(track.ogg);
  return std::move(out.bytes());
}

}  // namespace tessel
