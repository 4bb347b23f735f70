// Reading the music file's tracks from disk as they play.
#include "sound/library/music_stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace tessel {

namespace {

// The device always takes stereo; a frame there is 2 channels × 2 bytes = 4 bytes, the unit that
// converter byte counts in Read are divided by.
constexpr int kDeviceChannels = 2;
constexpr int kDeviceFrameBytes = kDeviceChannels * sizeof(int16_t);
// Frames of the track decoded at a time: a few milliseconds of decoding, so that one mixing period
// never decodes much more than it plays.
constexpr size_t kBlockFrames = 1024;

}  // namespace

std::shared_ptr<const MusicFileHandle> MusicFileHandle::Open(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  // The handle owns the descriptor from here, so each early return below closes it through the
  // destructor.
  std::shared_ptr<MusicFileHandle> file(new MusicFileHandle(fd));
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return nullptr;
  // The directory is read through ReadAt, the same reader that tracks use later.
  file->directory_ = ReadMusicDirectory(static_cast<uint64_t>(info.st_size),
                                        [&file](uint64_t offset, auto out) { return file->ReadAt(offset, out); });
  if (!file->directory_.ok()) return nullptr;
  return file;
}

MusicFileHandle::~MusicFileHandle() {
  if (fd_ >= 0) ::close(fd_);
}

size_t MusicFileHandle::ReadAt(uint64_t offset, std::span<uint8_t> out) const {
  size_t done = 0;
  while (done < out.size()) {
    // pread may return fewer bytes than asked; the loop continues from `offset + done` until the
    // span is full.
    const ssize_t got = ::pread(fd_, out.data() + done, out.size() - done, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    // Zero (end of file) or an error other than EINTR ends the loop; the caller gets the partial
    // count.
    if (got <= 0) break;
    done += static_cast<size_t>(got);
  }
  return done;
}

void MusicFileHandle::ReadAhead(uint64_t offset, uint64_t size) const {
  // Only advisory: its result is ignored and nothing waits on it.
  posix_fadvise(fd_, static_cast<off_t>(offset), static_cast<off_t>(size), POSIX_FADV_WILLNEED);
}

std::unique_ptr<MusicStream> MusicStream::Open(std::shared_ptr<const MusicFileHandle> file,
                                               const MusicTrackEntry& entry, int device_rate) {
  if (!file) return nullptr;
  file->ReadAhead(entry.offset, entry.size);
  std::unique_ptr<MusicStream> stream(new MusicStream);
  // The lambda holds its own copy of the shared pointer, so the file stays open as long as the
  // decoder can read, even after the library lets go of it.
  auto read_at = [file](uint64_t offset, std::span<uint8_t> out) { return file->ReadAt(offset, out); };
  stream->decoder_ = TrackDecoder::Open(read_at, entry.offset, entry.size, entry.loop_start, entry.loop_end);
  if (!stream->decoder_) return nullptr;
  const int channels = stream->decoder_->channels();
  stream->converter_ = SDL_NewAudioStream(AUDIO_S16SYS, static_cast<Uint8>(channels), stream->decoder_->rate(),
                                          AUDIO_S16SYS, kDeviceChannels, device_rate);
  if (!stream->converter_) return nullptr;
  // One block is kBlockFrames interleaved frames at the track's own channel count, e.g. 1024 × 2 =
  // 2048 samples for stereo.
  stream->block_.resize(kBlockFrames * channels);
  return stream;
}

MusicStream::~MusicStream() {
  if (converter_) SDL_FreeAudioStream(converter_);
}

size_t MusicStream::Read(int16_t* out, size_t frames) {
  size_t done = 0;
  while (done < frames) {
    // Whole device frames only: 4100 bytes waiting gives 1025 frames.
    const int available = SDL_AudioStreamAvailable(converter_) / kDeviceFrameBytes;
    if (available > 0) {
      const size_t wanted = std::min<size_t>(static_cast<size_t>(available), frames - done);
      const int got =
          SDL_AudioStreamGet(converter_, out + done * kDeviceChannels, static_cast<int>(wanted * kDeviceFrameBytes));
      if (got <= 0) break;
      done += static_cast<size_t>(got) / kDeviceFrameBytes;
      continue;
    }
    // After the flush, the converter's leftover frames are taken above first; only once they are
    // gone does the read end short.
    if (drained_) break;
    const size_t decoded = decoder_->Decode(block_.data(), kBlockFrames);
    const int bytes = static_cast<int>(decoded * decoder_->channels() * sizeof(int16_t));
    if (decoded == 0 || SDL_AudioStreamPut(converter_, block_.data(), bytes) != 0) {
      // The track's last frames wait in the converter until it is told no more follow.
      SDL_AudioStreamFlush(converter_);
      drained_ = true;
    }
  }
  return done;
}

}  // namespace tessel
