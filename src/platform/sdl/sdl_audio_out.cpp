// Movie sound over SDL: SDL_mixer's post-mix hook when its device is open, else a queued device.
#include "platform/sdl/sdl_audio_out.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>

namespace tessel::platform {
namespace {

// At most two seconds of stereo samples wait for the mixer; older ones are dropped.
constexpr size_t kMaxPendingSeconds = 2;

void PostMix(void* self, Uint8* stream, int len) {
  // `len` is in bytes; halving it gives the number of 16-bit samples across both channels.
  static_cast<SdlAudioOut*>(self)->MixInto(reinterpret_cast<int16_t*>(stream),
                                           static_cast<size_t>(len) / sizeof(int16_t));
}

}  // namespace

SdlAudioOut::~SdlAudioOut() { Close(); }

int SdlAudioOut::Open(int rate) {
  // Closing first lets a reopen start with no leftover samples, device or hook.
  Close();
  if (rate <= 0) return 0;
  int mixer_rate = 0;
  Uint16 mixer_format = 0;
  int mixer_channels = 0;
  // A nonzero query means SDL_mixer has its device open. Only signed 16-bit stereo is accepted,
  // because MixInto adds int16 samples in place. The mixer's rate, not `rate`, is returned and
  // must be used by the writer.
  if (Mix_QuerySpec(&mixer_rate, &mixer_format, &mixer_channels) != 0 && mixer_format == AUDIO_S16SYS &&
      mixer_channels == 2 && mixer_rate > 0) {
    rate_ = mixer_rate;
    post_mix_ = true;
    Mix_SetPostMix(PostMix, this);
    return rate_;
  }
  if (SDL_WasInit(SDL_INIT_AUDIO) == 0) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return 0;
    // The flag records that this object started the subsystem, so Close quits it only in that
    // case.
    started_audio_ = true;
  }
  SDL_AudioSpec want{};
  want.freq = rate;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = 1024;
  SDL_AudioSpec have{};
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device_ == 0) {
    // Close undoes a subsystem start made just above.
    Close();
    return 0;
  }
  rate_ = rate;
  SDL_PauseAudioDevice(device_, 0);
  return rate_;
}

void SdlAudioOut::Write(std::span<const int16_t> samples) {
  if (post_mix_) {
    std::lock_guard lock(mutex_);
    pending_.insert(pending_.end(), samples.begin(), samples.end());
    // The cap counts both channels: at 44100 Hz it is 176400 samples, and the oldest ones are
    // dropped from the front.
    const size_t limit = kMaxPendingSeconds * 2 * static_cast<size_t>(rate_);
    if (pending_.size() > limit) pending_.erase(pending_.begin(), pending_.end() - static_cast<ptrdiff_t>(limit));
  } else if (device_ != 0) {
    SDL_QueueAudio(device_, samples.data(), static_cast<Uint32>(samples.size_bytes()));
  }
}

void SdlAudioOut::MixInto(int16_t* out, size_t count) {
  std::lock_guard lock(mutex_);
  const size_t n = std::min(count, pending_.size());
  for (size_t i = 0; i < n; ++i) {
    // The sum is taken in int before clamping, so 30000 + 10000 gives 32767 rather than wrapping.
    out[i] = static_cast<int16_t>(std::clamp(out[i] + pending_[i], -32768, 32767));
  }
  // When fewer samples wait than the block holds, the rest of the block keeps the mixer's own
  // output.
  pending_.erase(pending_.begin(), pending_.begin() + static_cast<ptrdiff_t>(n));
}

void SdlAudioOut::Close() {
  if (post_mix_) {
    // The hook is removed before the queue is cleared, so the mixer's thread stops calling MixInto
    // on this object.
    Mix_SetPostMix(nullptr, nullptr);
    post_mix_ = false;
  }
  {
    std::lock_guard lock(mutex_);
    pending_.clear();
  }
  if (device_ != 0) {
    SDL_CloseAudioDevice(device_);
    device_ = 0;
  }
  if (started_audio_) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    started_audio_ = false;
  }
  rate_ = 0;
}

}  // namespace tessel::platform
