// Decoding one music track's Ogg Vorbis stream a block at a time, with its loop.
#include "sound/library/track_decoder.h"

#include <algorithm>
#include <bit>
#include <cstdio>

namespace tessel {

namespace {

// Steps that give no samples before the decoder gives up on damaged data.
constexpr int kMaxStepsWithoutSamples = 16;

}  // namespace

// Copies at most what vorbisfile asked for and never past the range's end, then reports whole
// elements; for example size 1 and count 4096 with 100 bytes left reads 100 and returns 100, and
// with no bytes left it returns 0, which vorbisfile takes as the end of the data.
size_t TrackDecoder::ReadCallback(void* out, size_t size, size_t count, void* source) {
  auto& s = *static_cast<Source*>(source);
  if (size == 0 || s.position >= s.size) return 0;
  // The product is formed in 64 bits so that size times count cannot wrap before it is clipped to
  // the bytes left.
  const size_t wanted = static_cast<size_t>(std::min<uint64_t>(uint64_t{size} * count, s.size - s.position));
  const size_t got = s.read_at(s.offset + s.position, std::span<uint8_t>(static_cast<uint8_t*>(out), wanted));
  s.position += got;
  return got / size;
}

// Positions are relative to the stream's start. A move is accepted only when it lands within 0 ..
// size; for example with size 1000, SEEK_END and -200 gives 800, while SEEK_END and +1 is refused
// with -1.
int TrackDecoder::SeekCallback(void* source, ogg_int64_t offset, int whence) {
  auto& s = *static_cast<Source*>(source);
  int64_t base = 0;
  if (whence == SEEK_CUR) base = static_cast<int64_t>(s.position);
  if (whence == SEEK_END) base = static_cast<int64_t>(s.size);
  if (offset < -base || offset > static_cast<int64_t>(s.size) - base) return -1;
  s.position = static_cast<uint64_t>(base + offset);
  return 0;
}

long TrackDecoder::TellCallback(void* source) { return static_cast<long>(static_cast<Source*>(source)->position); }

std::unique_ptr<TrackDecoder> TrackDecoder::Open(ReadAtFn read_at, uint64_t offset, uint64_t size, uint32_t loop_start,
                                                 uint32_t loop_end) {
  std::unique_ptr<TrackDecoder> decoder(new TrackDecoder);
  decoder->source_ = {std::move(read_at), offset, size, 0};
  // There is no close callback because the range belongs to the decoder and there is nothing to
  // close. vorbisfile keeps &source_, which stays put because the decoder is heap-allocated and
  // cannot be copied.
  const ov_callbacks callbacks = {ReadCallback, SeekCallback, nullptr, TellCallback};
  if (ov_open_callbacks(&decoder->source_, &decoder->file_, nullptr, 0, callbacks) != 0) return nullptr;
  // This is set before the layout checks, so a stream that is refused below is still cleared by
  // the destructor.
  decoder->opened_ = true;
  const vorbis_info* info = ov_info(&decoder->file_, -1);
  const ogg_int64_t total = ov_pcm_total(&decoder->file_, -1);
  if (!info || info->channels < 1 || info->channels > kMaxChannels || info->rate < kMinRate || info->rate > kMaxRate ||
      total < 0)
    return nullptr;
  decoder->rate_ = static_cast<int>(info->rate);
  decoder->channels_ = info->channels;
  // The loop end is clamped to the stream's length and the loop start to the loop end. For
  // example, with 100000 samples and loop points 200000 / 0xFFFFFFFF, both become 100000 and
  // looping() is false.
  decoder->loop_end_ = std::min<uint64_t>(loop_end, static_cast<uint64_t>(total));
  decoder->loop_start_ = std::min<uint64_t>(loop_start, decoder->loop_end_);
  return decoder;
}

TrackDecoder::~TrackDecoder() {
  if (opened_) ov_clear(&file_);
}

bool TrackDecoder::SeekToLoopStart() {
  if (ov_pcm_seek(&file_, static_cast<ogg_int64_t>(loop_start_)) != 0) return false;
  position_ = loop_start_;
  return true;
}

size_t TrackDecoder::Decode(int16_t* out, size_t max_frames) {
  // Asking ov_read for the machine's own byte order gives native int16 samples.
  constexpr int kBigEndian = std::endian::native == std::endian::big ? 1 : 0;
  size_t done = 0;
  int steps_without_samples = 0;
  while (done < max_frames && !ended_) {
    // This counter is reset whenever samples arrive, so 16 holes, seeks or empty reads in a row
    // end the track instead of spinning.
    if (++steps_without_samples > kMaxStepsWithoutSamples) {
      ended_ = true;
      break;
    }
    if (looping() && position_ >= loop_end_) {
      if (!SeekToLoopStart()) ended_ = true;
      continue;
    }
    uint64_t wanted = max_frames - done;
    // While looping, a read stops at the loop end. For example, at position 9900 with the loop end
    // at 10000, a request for 4096 frames reads 100. The byte count is capped at 1 MiB so that it
    // fits the int that ov_read takes.
    if (looping()) wanted = std::min(wanted, loop_end_ - position_);
    const int bytes_wanted = static_cast<int>(std::min<uint64_t>(wanted * channels_ * sizeof(int16_t), 1 << 20));
    int link = 0;
    const long bytes = ov_read(&file_, reinterpret_cast<char*>(out + done * channels_), bytes_wanted, kBigEndian,
                               sizeof(int16_t), 1, &link);
    if (bytes == OV_HOLE) continue;  // a gap in the data: decoding goes on after it
    if (bytes < 0) {
      ended_ = true;
      break;
    }
    if (bytes == 0) {
      // The stream's end: a loop whose end lies past it goes on at its start.
      if (!looping() || !SeekToLoopStart()) ended_ = true;
      continue;
    }
    // A chained stream whose next part has another layout ends the track there.
    const vorbis_info* info = ov_info(&file_, -1);
    if (!info || info->channels != channels_ || info->rate != rate_) {
      ended_ = true;
      break;
    }
    // The byte count becomes frames, for example 4096 bytes of stereo 16-bit audio is 1024 frames,
    // and position_ advances by the same amount.
    const size_t frames = static_cast<size_t>(bytes) / (channels_ * sizeof(int16_t));
    done += frames;
    position_ += frames;
    steps_without_samples = 0;
  }
  return done;
}

}  // namespace tessel
