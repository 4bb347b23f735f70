// Owned pixel blocks, zero-filled. Large blocks are mapped straight from the system as zero pages,
// so that the full-screen units and glyph caches made at start-up cost nothing until they are drawn
// into, and go back to the system when freed (the heap would hand out reused, resident memory and
// clear it).
#pragma once
#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace tessel {

#if defined(__SANITIZE_ADDRESS__)
#define TESSEL_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TESSEL_ADDRESS_SANITIZER 1
#endif
#endif

// Blocks from this size on are mapped on their own; under AddressSanitizer every block comes from
// the heap, where it guards blocks against overruns.
#ifdef TESSEL_ADDRESS_SANITIZER
inline constexpr size_t kMappedPixelBytes = SIZE_MAX;
#else
inline constexpr size_t kMappedPixelBytes = 128 * 1024;
#endif

struct PixelMemoryFree {
  size_t mapped_bytes = 0;  // the mapping's length; 0 for a block from the heap
  void operator()(uint8_t* p) const {
    if (mapped_bytes != 0) {
      ::munmap(p, mapped_bytes);
    } else {
      std::free(p);
    }
  }
};
using PixelMemory = std::unique_ptr<uint8_t[], PixelMemoryFree>;

// `bytes` zero bytes (at least one, so that an empty unit still has a block); none when memory is
// exhausted.
inline PixelMemory AllocatePixels(size_t bytes) {
  if (bytes >= kMappedPixelBytes) {
    void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return PixelMemory();
    return PixelMemory(static_cast<uint8_t*>(p), PixelMemoryFree{bytes});
  }
  return PixelMemory(static_cast<uint8_t*>(std::calloc(bytes ? bytes : 1, 1)));
}

}  // namespace tessel
