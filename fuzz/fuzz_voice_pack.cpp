// Fuzzes voice-pack reading: the input is read as an index text and as a pack; every accepted index
// line must be sound and write back to the same lines; the pack's directory is read only within the
// header and directory, and every clip it accepts, and every clip handed out, must lie after the
// directory and within the pack.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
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
  size_t bytes_read = 0;
  const VoicePackDirectory dir = ReadVoicePackDirectory(size, [&](uint64_t offset, std::span<uint8_t> out) -> size_t {
    if (offset > size || out.size() > size - offset) std::abort();
    std::memcpy(out.data(), data + offset, out.size());
    bytes_read += out.size();
    return out.size();
  });
  if (!dir.ok() && !dir.clips.empty()) std::abort();
  const size_t directory_end = kVoicePackHeaderSize + dir.clips.size() * kVoicePackEntrySize;
  if (dir.ok() && bytes_read != directory_end) std::abort();
  for (const VoicePackClip& clip : dir.clips) {
    if (clip.size == 0 || clip.offset < directory_end || clip.offset > size || clip.size > size - clip.offset)
      std::abort();
    if (dir.Find(clip.offset, clip.size) == nullptr) std::abort();
    const auto bytes_of_clip = VoiceClipBytes(bytes, clip.offset, clip.size);
    if (!bytes_of_clip || bytes_of_clip->data() != data + clip.offset || bytes_of_clip->size() != clip.size)
      std::abort();
  }
  // The first eight bytes after the header give a clip's offset and size inside the whole input.
  if (size >= kVoicePackHeaderSize + 8) {
    const uint8_t* p = data + kVoicePackHeaderSize;
    const uint32_t offset = p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
    const uint32_t clip_size = p[4] | p[5] << 8 | p[6] << 16 | static_cast<uint32_t>(p[7]) << 24;
    const auto clip = VoiceClipBytes(bytes, offset, clip_size);
    if (clip && (!dir.ok() || dir.Find(offset, clip_size) == nullptr || clip->data() != data + offset ||
                 clip->size() != clip_size))
      std::abort();
  }
  return 0;
}
