// The music file kept open on disk, and one of its tracks streamed: decoded a block at a time as the
// mixer asks for frames and converted to the device's rate and layout.
#pragma once
#include <SDL.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <vector>

#include "formats/music_file.h"
#include "sound/library/track_decoder.h"

namespace tessel {

// The open music file and its directory. Tracks are read from the file as they play; only the header
// and the directory are read when it opens.
class MusicFileHandle {
 public:
  // Null when the file does not open or its directory is not sound.
  static std::shared_ptr<const MusicFileHandle> Open(const std::filesystem::path& path);
  ~MusicFileHandle();
  MusicFileHandle(const MusicFileHandle&) = delete;
  MusicFileHandle& operator=(const MusicFileHandle&) = delete;

  const MusicDirectory& directory() const { return directory_; }
  // Bytes at `offset`; fewer at the end of the file or on a read error. Safe from any thread.
  size_t ReadAt(uint64_t offset, std::span<uint8_t> out) const;
  // Asks the system to read the range into its cache ahead of its use, without waiting for it.
  void ReadAhead(uint64_t offset, uint64_t size) const;

 private:
  explicit MusicFileHandle(int fd) : fd_(fd) {}
  int fd_ = -1;
  MusicDirectory directory_;
};

// One track playing: 16-bit stereo frames at the device's rate.
class MusicStream {
 public:
  // Reads the track's headers (on the calling thread) and starts the system reading the rest of its
  // bytes ahead; null when the track does not decode.
  static std::unique_ptr<MusicStream> Open(std::shared_ptr<const MusicFileHandle> file, const MusicTrackEntry& entry,
                                           int device_rate);
  ~MusicStream();
  MusicStream(const MusicStream&) = delete;
  MusicStream& operator=(const MusicStream&) = delete;

  // Writes up to `frames` frames to `out`, decoding as much of the track as they need; fewer only
  // at the end of a track that does not loop (or whose data is damaged).
  size_t Read(int16_t* out, size_t frames);

 private:
  MusicStream() = default;

  std::unique_ptr<TrackDecoder> decoder_;
  SDL_AudioStream* converter_ = nullptr;  // track rate and channels to the device's
  std::vector<int16_t> block_;            // one decoded block of the track
  bool drained_ = false;                  // the decoder has given its last frames
};

}  // namespace tessel
