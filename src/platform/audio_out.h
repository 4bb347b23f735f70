// Sound output of played media: a sink for interleaved signed 16-bit stereo samples at a rate. The
// program plays them through SDL, headless runs drop them, tests record them.
#pragma once
#include <cstdint>
#include <span>

namespace tessel::platform {

class AudioOut {
 public:
  virtual ~AudioOut() = default;
  // Starts a stream of samples at `rate` Hz. Returns the rate the samples must come at (the sink's
  // own when it mixes into a device that is already open), 0 when no sound can be played.
  virtual int Open(int rate) = 0;
  // Queues interleaved left, right samples behind those given before.
  virtual void Write(std::span<const int16_t> samples) = 0;
  // Ends the stream; what was queued and not yet heard is dropped. Safe when not open.
  virtual void Close() = 0;
};

// Takes every stream at its own rate and drops the samples (headless runs).
class NullAudioOut : public AudioOut {
 public:
  int Open(int rate) override { return rate; }
  void Write(std::span<const int16_t>) override {}
  void Close() override {}
};

}  // namespace tessel::platform
