// Fuzzes the sound library's music decoder: the first eight bytes give the loop start and end (in
// samples, little-endian), the rest is the track's stream. Every read must lie within the stream,
// an opened track must have a layout the library plays, and decoding must never pass the loop end
// nor give more frames than asked.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "sound/library/track_decoder.h"

// libvorbisfile (1.3.7) loses its list of serial numbers, a few bytes, when a stream's headers fail
// after its first page; a leak report of the fuzzer must be this code's own.
extern "C" const char* __lsan_default_suppressions() { return "leak:libvorbisfile.so\n"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tessel;
  if (size < 8) return 0;
  const uint32_t loop_start = data[0] | data[1] << 8 | data[2] << 16 | static_cast<uint32_t>(data[3]) << 24;
  const uint32_t loop_end = data[4] | data[5] << 8 | data[6] << 16 | static_cast<uint32_t>(data[7]) << 24;
  const std::span<const uint8_t> stream(data + 8, size - 8);
  auto read_at = [stream](uint64_t offset, std::span<uint8_t> out) -> size_t {
    if (offset > stream.size() || out.size() > stream.size() - offset) std::abort();
    std::memcpy(out.data(), stream.data() + offset, out.size());
    return out.size();
  };
  const auto decoder = TrackDecoder::Open(read_at, 0, stream.size(), loop_start, loop_end);
  if (!decoder) return 0;
  if (decoder->channels() < 1 || decoder->channels() > TrackDecoder::kMaxChannels ||
      decoder->rate() < TrackDecoder::kMinRate || decoder->rate() > TrackDecoder::kMaxRate)
    std::abort();
  constexpr size_t kBlock = 1000;
  std::vector<int16_t> block(kBlock * decoder->channels());
  for (int i = 0; i < 64; ++i) {
    const size_t got = decoder->Decode(block.data(), kBlock);
    if (got > kBlock || (decoder->looping() && decoder->position() > decoder->loop_end())) std::abort();
    if (got == 0) break;
  }
  return 0;
}
