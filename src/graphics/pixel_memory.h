// Owned pixel blocks, zero-filled. Large blocks come straight from the system as zero pages, so that
// the full-screen units made at start-up cost nothing until they are drawn into.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace tessel {

struct PixelMemoryFree {
  void operator()(uint8_t* p) const { std::free(p); }
};
using PixelMemory = std::unique_ptr<uint8_t[], PixelMemoryFree>;

// `bytes` zero bytes (at least one, so that an empty unit still has a block); none when memory is
// exhausted.
inline PixelMemory AllocatePixels(size_t bytes) {
  return PixelMemory(static_cast<uint8_t*>(std::calloc(bytes ? bytes : 1, 1)));
}

}  // namespace tessel
