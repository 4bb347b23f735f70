// One music track decoded as it plays: the Ogg Vorbis stream of a byte range read through a
// read-at function (libvorbisfile), a block at a time, going on at the loop start at the loop end.
#pragma once
#include <vorbis/vorbisfile.h>

#include <cstddef>
#include <cstdint>
#include <memory>

#include "formats/music_file.h"

namespace tessel {

class TrackDecoder {
 public:
  // Rates outside these are refused: no track is made at them, and the converter to the device's
  // rate would have to hold far too many frames for one block.
  static constexpr int kMinRate = 8000;
  static constexpr int kMaxRate = 192000;
  static constexpr int kMaxChannels = 2;

  // Reads the stream's headers (and its length, at its end) from the `size` bytes at `offset`;
  // null when they do not decode, or the stream is not 1 or 2 channels at a rate above. Loop points
  // are in samples per channel from the start; a loop end past the stream's end loops at the end,
  // and a loop start at or past that never loops.
  static std::unique_ptr<TrackDecoder> Open(ReadAtFn read_at, uint64_t offset, uint64_t size, uint32_t loop_start,
                                            uint32_t loop_end);
  ~TrackDecoder();
  TrackDecoder(const TrackDecoder&) = delete;
  TrackDecoder& operator=(const TrackDecoder&) = delete;

  int rate() const { return rate_; }
  int channels() const { return channels_; }
  bool looping() const { return loop_end_ > loop_start_; }
  uint64_t loop_start() const { return loop_start_; }
  uint64_t loop_end() const { return loop_end_; }
  // The number of the next sample per channel that Decode gives.
  uint64_t position() const { return position_; }

  // Writes up to `max_frames` frames of interleaved native-endian 16-bit samples (channels() per
  // frame) to `out`; fewer only when the track has ended (or its data is damaged), 0 after that.
  size_t Decode(int16_t* out, size_t max_frames);

 private:
  TrackDecoder() = default;
  bool SeekToLoopStart();

  struct Source {
    ReadAtFn read_at;
    uint64_t offset = 0;  // of the stream in the file
    uint64_t size = 0;
    uint64_t position = 0;  // from the stream's start
  };
  static size_t ReadCallback(void* out, size_t size, size_t count, void* source);
  static int SeekCallback(void* source, ogg_int64_t offset, int whence);
  static long TellCallback(void* source);

  Source source_;
  OggVorbis_File file_{};
  bool opened_ = false;
  bool ended_ = false;
  int rate_ = 0;
  int channels_ = 0;
  uint64_t loop_start_ = 0;
  uint64_t loop_end_ = 0;  // == loop_start_: no loop
  uint64_t position_ = 0;
};

}  // namespace tessel
