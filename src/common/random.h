// The engine's one pseudo-random generator (xorshift32): seeded at start, so that a headless run with
// the same seed repeats exactly.
#pragma once
#include <cstdint>

namespace tessel {

class EngineRandom {
 public:
  explicit EngineRandom(uint32_t seed = 1) { Seed(seed); }
  // A seed of 0 (which xorshift cannot leave) is taken as 1.
  void Seed(uint32_t seed) { state_ = seed ? seed : 1; }
  uint32_t Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
  }

 private:
  uint32_t state_ = 1;
};

}  // namespace tessel
