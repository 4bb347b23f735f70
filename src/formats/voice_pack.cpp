// Writer of the voice pack and reader and writer of its index.
#include "formats/voice_pack.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <set>

#include "common/byte_reader.h"
#include "common/byte_writer.h"
#include "formats/music_file.h"

namespace tessel {

namespace {

// Length of the UTF-8 sequence starting at `s[i]`, or 0 when it is not a well-formed one.
size_t Utf8SequenceLength(std::string_view s, size_t i) {
  const auto c = static_cast<unsigned char>(s[i]);
  size_t length = 0;
  uint32_t min = 0;
  uint32_t code = 0;
  if (c < 0x80) return 1;
  // The lead byte fixes the sequence length and the smallest code point that length may carry; a
  // stray continuation byte (0x80..0xBF) or 0xF8 and above returns 0 below.
  if ((c & 0xE0) == 0xC0) {
    length = 2, min = 0x80, code = c & 0x1F;
  } else if ((c & 0xF0) == 0xE0) {
    length = 3, min = 0x800, code = c & 0x0F;
  } else if ((c & 0xF8) == 0xF0) {
    length = 4, min = 0x10000, code = c & 0x07;
  } else {
    return 0;
  }
  // Callers keep i below s.size(), so the subtraction cannot wrap; a sequence cut off by the
  // string's end, such as a lone 0xE2 as the last byte, gives 0.
  if (length > s.size() - i) return 0;
  for (size_t k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(s[i + k]);
    if ((next & 0xC0) != 0x80) return 0;
    code = (code << 6) | (next & 0x3F);
  }
  // Refuses overlong forms (E0 80 80 decodes to 0, below its minimum 0x800), values past U+10FFFF
  // and the surrogate range D800..DFFF.
  if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

std::optional<uint32_t> ParseIndexNumber(std::string_view field) {
  uint32_t value = 0;
  // Ten digits cover every uint32_t, so a longer field is refused before parsing, leading zeros
  // included.
  if (field.empty() || field.size() > 10) return std::nullopt;
  auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), value);
  // from_chars takes no sign or leading space and fails on uint32_t overflow; the end check
  // refuses trailing text such as a carriage return left by a CRLF line.
  if (ec != std::errc() || end != field.data() + field.size() || value > kVoicePackMaxSize) return std::nullopt;
  return value;
}

}  // namespace

bool IsWaveData(std::span<const uint8_t> bytes) {
  return bytes.size() >= 12 && std::memcmp(bytes.data(), "RIFF", 4) == 0 &&
         std::memcmp(bytes.data() + 8, "WAVE", 4) == 0;
}

bool IsVoiceClipName(std::string_view name) {
  if (name.empty()) return false;
  // Stepping by whole sequences means the tab and line-break tests only meet lead bytes, which
  // suffices because those characters are single bytes and never occur inside a multibyte
  // sequence.
  for (size_t i = 0; i < name.size();) {
    if (name[i] == '\t' || name[i] == '\n' || name[i] == '\r') return false;
    const size_t length = Utf8SequenceLength(name, i);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

uint32_t VoiceClipId(std::string_view name) {
  uint32_t hash = 2166136261u;
  // uint32_t arithmetic wraps modulo 2^32, and each byte is taken unsigned so that non-ASCII names
  // hash alike whatever the signedness of char.
  for (const char c : name) hash = (hash ^ static_cast<uint8_t>(c)) * 16777619u;
  return hash;
}

bool IsVoicePackData(std::span<const uint8_t> bytes) {
  return bytes.size() >= sizeof(kVoicePackMagic) &&
         std::memcmp(bytes.data(), kVoicePackMagic, sizeof(kVoicePackMagic)) == 0;
}

const VoicePackClip* VoicePackDirectory::Find(uint32_t offset, uint32_t size) const {
  // A linear search; offset and size must both match one entry, so a range inside one clip or
  // spanning two finds nothing.
  for (const VoicePackClip& clip : clips)
    if (clip.offset == offset && clip.size == size) return &clip;
  return nullptr;
}

VoicePackDirectory ReadVoicePackDirectory(uint64_t file_size, const ReadAtFn& read_at) {
  VoicePackDirectory dir;
  std::array<uint8_t, kVoicePackHeaderSize> header{};
  // At most min(file_size, 12) bytes are read, so a short file gives got below 12; the magic is
  // tested first so a short file that is no pack gets that error instead.
  const size_t got = read_at(0, std::span<uint8_t>(header).first(std::min<uint64_t>(file_size, header.size())));
  if (!IsVoicePackData(std::span<const uint8_t>(header).first(got))) {
    dir.error = "not a voice pack (no \"TVPK\" at the start)";
    return dir;
  }
  if (got < header.size()) {
    dir.error = "file ends inside the header";
    return dir;
  }
  ByteReader header_reader(header);
  header_reader.Skip(sizeof(kVoicePackMagic));
  const uint32_t version = header_reader.ReadU32LE();
  const uint32_t count = header_reader.ReadU32LE();
  if (version != kVoicePackVersion) {
    dir.error = "voice pack version " + std::to_string(version) + " (this reader knows version 1)";
    return dir;
  }
  // Compare by division so that a huge count cannot overflow the directory's size.
  if (count > (file_size - kVoicePackHeaderSize) / kVoicePackEntrySize) {
    dir.error = "directory of " + std::to_string(count) + " clips does not fit in the file";
    return dir;
  }
  // Clip data begins right after the directory: with 2 clips at 12 + 2 * 12 = 36.
  const uint64_t data_start = kVoicePackHeaderSize + uint64_t{count} * kVoicePackEntrySize;
  const uint64_t end = std::min<uint64_t>(file_size, kVoicePackMaxSize);
  std::vector<uint8_t> entries(static_cast<size_t>(count) * kVoicePackEntrySize);
  // A pack of zero clips skips the read; any short read of the directory is an error.
  if (!entries.empty() && read_at(kVoicePackHeaderSize, entries) != entries.size()) {
    dir.error = "file cannot be read inside the directory";
    return dir;
  }
  ByteReader reader(entries);
  dir.clips.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    VoicePackClip clip;
    clip.offset = reader.ReadU32LE();
    clip.size = reader.ReadU32LE();
    clip.id = reader.ReadU32LE();
    // offset > end is tested before end - offset so that cannot wrap; with end 100, an entry at 90
    // of size 20 fails because 20 > 10. One bad entry clears all clips, so callers never see a
    // partial directory.
    if (clip.size == 0 || clip.offset < data_start || clip.offset > end || clip.size > end - clip.offset) {
      dir.error = "clip entry " + std::to_string(i + 1) + ": empty or outside the pack's clips";
      dir.clips.clear();
      return dir;
    }
    dir.clips.push_back(clip);
  }
  return dir;
}

VoicePackDirectory ReadVoicePack(std::span<const uint8_t> pack) {
  return ReadVoicePackDirectory(pack.size(), ReadAtMemory(pack));
}

std::optional<VoicePackImage> WriteVoicePack(std::span<const VoiceClip> clips, std::string* error) {
  auto fail = [error](std::string message) -> std::optional<VoicePackImage> {
    if (error) *error = std::move(message);
    return std::nullopt;
  };
  VoicePackImage image;
  std::set<std::string> names;
  // The first of three clips lands at 12 + 3 * 12 = 48.
  uint64_t offset = kVoicePackHeaderSize + uint64_t{clips.size()} * kVoicePackEntrySize;
  for (const VoiceClip& clip : clips) {
    if (!IsVoiceClipName(clip.name))
      return fail("clip name '" + clip.name + "' is empty, not UTF-8 or holds a tab or line break");
    if (!names.insert(clip.name).second) return fail("clip name '" + clip.name + "' given twice");
    if (clip.bytes.empty()) return fail("clip '" + clip.name + "' is empty");
    if (!IsOggData(clip.bytes) && !IsWaveData(clip.bytes))
      return fail("clip '" + clip.name + "' is neither Ogg (\"OggS\") nor WAV (\"RIFF\"..\"WAVE\")");
    // offset is compared first so the subtraction cannot wrap; together the checks keep both
    // uint32_t casts below lossless.
    if (offset > kVoicePackMaxSize || clip.bytes.size() > kVoicePackMaxSize - offset)
      return fail("voice pack would pass 2 GiB");
    image.index.push_back({clip.name, static_cast<uint32_t>(offset), static_cast<uint32_t>(clip.bytes.size())});
    offset += clip.bytes.size();
  }
  ByteWriter out;
  out.WriteBytes(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(kVoicePackMagic), sizeof(kVoicePackMagic)));
  out.WriteU32LE(kVoicePackVersion);
  out.WriteU32LE(static_cast<uint32_t>(clips.size()));
  for (const VoicePackIndexEntry& entry : image.index) {
    out.WriteU32LE(entry.offset);
    out.WriteU32LE(entry.size);
    out.WriteU32LE(VoiceClipId(entry.name));
  }
  // Clips go out in the order their offsets were summed above, so each directory entry points at
  // its own bytes.
  for (const VoiceClip& clip : clips) out.WriteBytes(clip.bytes);
  image.pack = std::move(out.bytes());
  return image;
}

std::string WriteVoicePackIndex(std::span<const VoicePackIndexEntry> entries) {
  std::string text;
  for (const VoicePackIndexEntry& entry : entries)
    text += entry.name + '\t' + std::to_string(entry.offset) + '\t' + std::to_string(entry.size) + '\n';
  return text;
}

VoicePackIndex ReadVoicePackIndex(std::string_view text) {
  VoicePackIndex index;
  std::set<std::string_view> names;
  int line_number = 0;
  size_t start = 0;
  while (start < text.size()) {
    ++line_number;
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    // A last line without its line break sets start to text.size() + 1 and ends the loop; a text
    // ending in a line break yields no empty final line, while an empty line in the middle fails
    // the tab test.
    start = end + 1;
    const std::string where = "index line " + std::to_string(line_number) + ": ";
    const size_t tab1 = line.find('\t');
    const size_t tab2 = tab1 == std::string_view::npos ? tab1 : line.find('\t', tab1 + 1);
    if (tab2 == std::string_view::npos || line.find('\t', tab2 + 1) != std::string_view::npos) {
      index.error = where + "not three fields separated by tabs";
    } else {
      const std::string_view name = line.substr(0, tab1);
      const auto offset = ParseIndexNumber(line.substr(tab1 + 1, tab2 - tab1 - 1));
      const auto size = ParseIndexNumber(line.substr(tab2 + 1));
      if (!IsVoiceClipName(name)) {
        index.error = where + "clip name empty or not UTF-8";
      } else if (!names.insert(name).second) {
        index.error = where + "clip name repeated";
      } else if (!offset || !size || *size == 0) {
        index.error = where + "offset or size is not a decimal number below 2^31 (size above 0)";
      } else if (*offset < kVoicePackHeaderSize) {
        index.error = where + "offset lies inside the pack's header (below 12)";
      } else if (*size > kVoicePackMaxSize - *offset) {
        index.error = where + "clip ends past 2 GiB";
      } else {
        index.entries.push_back({std::string(name), *offset, *size});
      }
    }
    // The first bad line ends reading and drops every entry gathered so far.
    if (!index.ok()) {
      index.entries.clear();
      return index;
    }
  }
  return index;
}

std::optional<std::span<const uint8_t>> VoiceClipBytes(std::span<const uint8_t> pack, uint32_t offset, uint32_t size) {
  // The directory is read and checked again on every call; the size test keeps subspan within the
  // pack bytes.
  const VoicePackDirectory dir = ReadVoicePack(pack);
  if (!dir.Find(offset, size) || offset > pack.size() || size > pack.size() - offset) return std::nullopt;
  return pack.subspan(offset, size);
}

}  // namespace tessel
