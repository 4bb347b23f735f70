// Fuzzes voice-pack reading: the input is read as an index text and as a pack; every accepted index
// line must be sound and write back to the same lines, and every clip handed out must lie within the
// pack.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string_view>

#include "formats/voice_pack.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tessel;
  const std::span<const uint8_t> bytes(data, size);
  const VoicePackIndex index = ReadVoicePackIndex(std::string_view(reinterpret_cast<const char*>(data), size));
  if (index.ok()) {
    std::set<std::string> names;
    for (const VoicePackIndexEntry& entry : index.entries) {
      if (!IsVoiceClipName(entry.name) || entry.size == 0 || entry.size > kVoicePackMaxSize ||
          entry.offset > kVoicePackMaxSize || !names.insert(entry.name).second)
        std::abort();
    }
    if (ReadVoicePackIndex(WriteVoicePackIndex(index.entries)).entries != index.entries) std::abort();
  }
  // The first eight bytes give a clip's offset and size inside the whole input.
  if (size >= 8) {
    const uint32_t offset = data[0] | data[1] << 8 | data[2] << 16 | static_cast<uint32_t>(data[3]) << 24;
    const uint32_t clip_size = data[4] | data[5] << 8 | data[6] << 16 | static_cast<uint32_t>(data[7]) << 24;
    const auto clip = VoiceClipBytes(bytes, offset, clip_size);
    if (clip && (clip->empty() || clip->data() < data || clip->data() + clip->size() > data + size ||
                 clip->size() != clip_size))
      std::abort();
  }
  return 0;
}
