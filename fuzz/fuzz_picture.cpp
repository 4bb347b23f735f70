// Fuzzes the picture decoder: the input is one picture file ("BM", "BC" or JPEG) in a memfd,
// decoded with the handle kept open and with it closed after the call. A decoded picture small
// enough is also written back as "BC" and must decode to the same pixels.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "formats/dib_unit.h"
#include "formats/picture_writer.h"
#include "platform/file_io.h"
#include "platform/memory_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  const auto length = static_cast<uint32_t>(size);

  const tessel::platform::FileHandle kept = tessel::platform::OpenMemoryFile(bytes);
  if (kept < 0) return 0;
  tessel::TDIBUnit first;
  first.LoadPicture(kept, length, false);
  // The handle stays usable after the call.
  if (tessel::platform::Tell(kept) < 0) std::abort();
  tessel::platform::Close(kept);

  const tessel::platform::FileHandle closed = tessel::platform::OpenMemoryFile(bytes);
  if (closed < 0) return 0;
  tessel::TDIBUnit second;
  second.LoadPicture(closed, length, true);

  if (first.HasImage != second.HasImage) std::abort();
  if (!first.HasImage) return 0;
  // Every row byte of a decoded picture lies inside its memory.
  const size_t rowBytes = static_cast<size_t>(first.Stride) * static_cast<size_t>(first.Height);
  if (rowBytes > first.MemoryBytes()) std::abort();
  unsigned sum = 0;
  for (size_t i = 0; i < rowBytes; ++i) sum += first.Pixels[i];
  if (std::memcmp(first.Pixels, second.Pixels, rowBytes) != 0) std::abort();

  if (rowBytes <= (1u << 16)) {
    const auto encoded = tessel::EncodePicture(first, tessel::PictureFormat::BC);
    if (encoded.empty()) std::abort();
    const auto back = tessel::LoadPictureFromBytes(encoded);
    if (!back->HasImage || back->Stride != first.Stride || std::memcmp(back->Pixels, first.Pixels, rowBytes) != 0) {
      std::abort();
    }
  }
  return static_cast<int>(sum & 0);
}
