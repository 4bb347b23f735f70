// Opening a movie through the decoder library, loaded on first use.
#include "graphics/movie_decoder.h"

#include "platform/shared_module.h"

namespace tessel {

std::unique_ptr<MovieDecoder> MovieDecoder::Open(const std::filesystem::path& path) {
  auto open = reinterpret_cast<OpenMovieFunction>(platform::FindModuleSymbol(kMovieModuleFile, kOpenMovieSymbol));
  if (open == nullptr) return nullptr;
  return std::unique_ptr<MovieDecoder>(open(path.c_str()));
}

}  // namespace tessel
