// Movie sound over SDL: mixed into SDL_mixer's output when the sound library has its device open,
// otherwise played on an SDL audio device of its own.
#pragma once
#include <cstdint>
#include <deque>
#include <mutex>
#include <span>

#include "platform/audio_out.h"

namespace tessel::platform {

class SdlAudioOut : public AudioOut {
 public:
  SdlAudioOut() = default;
  ~SdlAudioOut() override;
  SdlAudioOut(const SdlAudioOut&) = delete;
  SdlAudioOut& operator=(const SdlAudioOut&) = delete;

  int Open(int rate) override;
  void Write(std::span<const int16_t> samples) override;
  void Close() override;

  // Adds the queued samples to a block of the mixer's signed 16-bit stereo output, with saturation.
  void MixInto(int16_t* out, size_t count);

 private:
  bool post_mix_ = false;        // mixing into SDL_mixer's device
  uint32_t device_ = 0;          // our own device, 0 when none
  bool started_audio_ = false;   // we started SDL's audio subsystem
  int rate_ = 0;                 // samples per second of the open stream
  std::mutex mutex_;             // guards pending_ against the mixer's thread
  std::deque<int16_t> pending_;  // samples waiting for the mixer
};

}  // namespace tessel::platform
