// A read handle over bytes held in memory, for tools, tests and fuzzing of the decoders that take a
// handle.
#pragma once
#include <cstdint>
#include <span>

#include "platform/file_io.h"

namespace tessel::platform {

// A read handle positioned at 0 over a copy of `bytes` (an anonymous in-memory file); -1 on failure.
// The caller closes it.
FileHandle OpenMemoryFile(std::span<const uint8_t> bytes);

}  // namespace tessel::platform
