// Effect, interface and voice clips decoded whole into the device's format (16-bit stereo at its
// rate), within a bound on their size, so that a small clip claiming an absurd rate or length cannot
// take gigabytes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace tessel {

// Bounds of every clip: its bytes in the file and its decoded frames (64 MiB of 16-bit stereo, 6 min
// 20 s at 44100 Hz; SDL_mixer's 32-bit chunk length would wrap only past 4 GiB). A clip past either
// plays nothing, as do clips whose rate lies outside 8 kHz .. 192 kHz.
inline constexpr size_t kMaxClipBytes = size_t{64} << 20;
inline constexpr size_t kMaxClipFrames = kMaxClipBytes / (2 * sizeof(int16_t));
inline constexpr int kMinClipRate = 8000;
inline constexpr int kMaxClipRate = 192000;

// Decodes whole Ogg Vorbis or WAV bytes to interleaved 16-bit stereo frames at `device_rate`; empty
// for anything else, bytes that do not decode, a rate out of range, or more than `max_frames` frames
// (before or after the change of rate).
std::vector<int16_t> DecodeClipFrames(std::span<const uint8_t> bytes, int device_rate,
                                      size_t max_frames = kMaxClipFrames);

}  // namespace tessel
