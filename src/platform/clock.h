// Millisecond clock and sleep: the steady clock in the program, a fake clock in tests and
// headless runs so that frames are repeatable.
#pragma once
#include <cstdint>

namespace tessel::platform {

class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds since an arbitrary start; wraps like a 32-bit multimedia timer.
  virtual uint32_t NowMs() = 0;
  virtual void SleepMs(uint32_t ms) = 0;
};

class SteadyClock : public Clock {
 public:
  uint32_t NowMs() override;
  void SleepMs(uint32_t ms) override;
};

// Time moves only when told to; sleeping advances it.
class FakeClock : public Clock {
 public:
  uint32_t NowMs() override { return now_; }
  void SleepMs(uint32_t ms) override { now_ += ms; }
  void Advance(uint32_t ms) { now_ += ms; }
  void Set(uint32_t ms) { now_ = ms; }

 private:
  uint32_t now_ = 0;
};

}  // namespace tessel::platform
