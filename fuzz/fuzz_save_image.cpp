// Fuzzes the saved-game parser: the input is a file's bytes. An accepted file is written back at the
// size its call count gives, and what is written parses again to the same bytes (the parser's mends
// are done once); the header reader must accept what the parser accepts and agree on it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "scenario/saves/save_image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tessel;
  std::string error;
  const std::span<const uint8_t> bytes(data, size);
  const auto header = ReadSaveHeader(bytes, &error);
  const auto image = ParseSaveImage(bytes, &error);
  if (!image) return 0;
  if (!header || header->title != image->title.data() || header->summary_count != image->summary_count) std::abort();
  const std::vector<uint8_t> written = WriteSaveImage(*image);
  // The voice reference may be missing from the input; bytes after the last record are kept only
  // as the list of picture sets.
  const size_t list = image->picture_sets.empty() ? 0 : PictureSetListSize(image->picture_sets.size());
  if (written.size() != SaveImageSize(image->calls.size()) + list || written.size() > size + kVoiceReferenceSize) {
    std::abort();
  }
  const auto again = ParseSaveImage(written, &error);
  if (!again || WriteSaveImage(*again) != written) std::abort();
  return 0;
}
