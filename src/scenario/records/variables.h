// Storage of the scenario's variables: 2048 flags (bytes, 0 or 1) and 2048 signed 16-bit registers.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

namespace tessel {

inline constexpr size_t kFlagCount = 2048;
inline constexpr size_t kRegisterCount = 2048;

struct ScenarioVariables {
  std::array<uint8_t, kFlagCount> Flags{};
  std::array<int16_t, kRegisterCount> Registers{};
};

}  // namespace tessel
