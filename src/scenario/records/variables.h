// Storage of the scenario's variables: 2048 flags (bytes, 0 or 1) and 2048 signed 16-bit registers.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

namespace tessel {

inline constexpr size_t kFlagCount = 2048;
inline constexpr size_t kRegisterCount = 2048;

// A register slot the records may name: writes outside the registers change nothing.
inline bool RegisterSlotValid(int slot) { return slot >= 0 && static_cast<size_t>(slot) < kRegisterCount; }

struct ScenarioVariables {
  std::array<uint8_t, kFlagCount> Flags{};
  std::array<int16_t, kRegisterCount> Registers{};
};

}  // namespace tessel
