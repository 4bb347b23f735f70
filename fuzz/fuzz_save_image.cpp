// Fuzzes the saved-game parser: the input is a file's bytes. An accepted file must be written back
// to the size its call count gives and parse again to the same bytes; the header reader must agree
// with the parser on what it accepts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "scenario/save_image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tessel;
  std::string error;
  const std::span<const uint8_t> bytes(data, size);
  const auto header = ReadSaveHeader(bytes, &error);
  const auto image = ParseSaveImage(bytes, &error);
  if (!image) return 0;
  if (!header || header->title != image->title.data()) std::abort();
  const std::vector<uint8_t> written = WriteSaveImage(*image);
  if (written.size() != size || written.size() != SaveImageSize(image->calls.size())) std::abort();
  const auto again = ParseSaveImage(written, &error);
  if (!again || WriteSaveImage(*again) != written) std::abort();
  return 0;
}
