// Picture sets: loading (eager or lazy with a four-part cache) and writing.
#include "formats/picture_set.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "common/byte_reader.h"
#include "common/byte_writer.h"

namespace tessel {

namespace {

constexpr size_t kPictureFileHeaderSize = 14;  // "BM"/"BC", bfSize, x, y, bfOffBits

// Bytes 0-1 of a picture record and its bfSize.
struct RecordHeader {
  bool valid = false;
  uint32_t size = 0;
};

RecordHeader ParseRecordHeader(std::span<const uint8_t> bytes) {
  RecordHeader h;
  if (bytes.size() < kPictureFileHeaderSize) return h;
  if (bytes[0] != 'B' || (bytes[1] != 'M' && bytes[1] != 'C')) return h;
  ByteReader r(bytes);
  r.Skip(2);
  h.size = r.ReadU32LE();
  h.valid = h.size >= kPictureFileHeaderSize;
  return h;
}

// Reads the picture record header at `pos` and checks that the whole record lies before `end`.
// Returns the record size, or 0 when the record is damaged.
uint32_t CheckRecord(platform::FileHandle h, int64_t pos, int64_t end) {
  uint8_t bytes[kPictureFileHeaderSize];
  if (!platform::SeekTo(h, pos)) return 0;
  if (platform::ReadBytes(h, bytes, sizeof bytes) != static_cast<long>(sizeof bytes)) return 0;
  RecordHeader rec = ParseRecordHeader(bytes);
  if (!rec.valid || rec.size > end - pos) return 0;
  return rec.size;
}

// Splits the name table into at most `wanted` names; stops at the first damaged record
// (length byte 0 or negative, or no zero byte before the end of the table).
std::vector<std::string> ReadNames(std::span<const uint8_t> table, size_t wanted) {
  std::vector<std::string> names;
  size_t pos = 0;
  while (names.size() < wanted && pos < table.size()) {
    int8_t length = static_cast<int8_t>(table[pos]);
    if (length <= 0) break;
    ByteReader r(table);
    if (!r.Seek(std::min(pos + 2, table.size()))) break;
    std::string_view name = r.ReadCString();
    if (!r.ok()) break;
    names.emplace_back(name);
    pos += static_cast<size_t>(length);
  }
  return names;
}

}  // namespace

TMBF::TMBF() = default;
TMBF::~TMBF() = default;

void TMBF::Reset() {
  Parts.clear();
  Base.reset();
  CachedCount = 0;
  Recent.fill(-1);
}

bool TMBF::Load(const std::string& archive_path, platform::FileHandle handle, uint32_t size) {
  platform::ScopedHandle owned(handle);
  ArchivePath = archive_path;
  Recent.fill(-1);

  const int64_t start = platform::Tell(handle);
  const int64_t file_size = platform::FileSize(handle);
  if (start < 0 || file_size < start) return false;
  int64_t end = file_size;
  if (size != 0) end = std::min<int64_t>(end, start + size);
  // File positions are kept as 32-bit values.
  end = std::min<int64_t>(end, std::numeric_limits<int32_t>::max());
  if (start > end) return false;

  uint8_t header_bytes[kPictureSetHeaderSize];
  if (platform::ReadBytes(handle, header_bytes, sizeof header_bytes) != static_cast<long>(sizeof header_bytes)) {
    return false;
  }
  if (std::memcmp(header_bytes, "MBF0", 4) != 0) return false;
  ByteReader header(header_bytes, sizeof header_bytes);
  header.Skip(4);
  const uint32_t count = header.ReadU32LE();
  const uint32_t table_end = header.ReadU32LE();
  const uint32_t flags = header.ReadU32LE();
  const uint32_t total_size = header.ReadU32LE();

  Lazy = total_size >= LazyThreshold;
  Reset();

  // The name table must lie inside the set, and every picture needs at least a file header.
  const int64_t available = end - start;
  if (table_end < kPictureSetHeaderSize || table_end > available) return false;
  const bool has_base = (flags & kPictureSetBaseFlag) != 0;
  const uint64_t pictures = static_cast<uint64_t>(count) + (has_base ? 1 : 0);
  if (pictures > static_cast<uint64_t>(available - table_end) / kPictureFileHeaderSize) return false;

  std::vector<uint8_t> table(table_end - kPictureSetHeaderSize);
  if (platform::ReadBytes(handle, table.data(), table.size()) != static_cast<long>(table.size())) return false;
  std::vector<std::string> names = ReadNames(table, static_cast<size_t>(pictures));
  table = {};

  int64_t pos = start + table_end;
  size_t name_index = 0;
  if (has_base) {
    if (names.empty()) return false;
    ++name_index;  // the base picture's record
    uint32_t record_size = CheckRecord(handle, pos, end);
    if (record_size == 0 || !platform::SeekTo(handle, pos)) return false;
    Base = std::make_unique<TDIBUnit>();
    Base->LoadPicture(handle, 0, false);
    pos += record_size;
  }

  for (uint32_t i = 0; i < count && name_index < names.size(); ++i, ++name_index) {
    uint32_t record_size = CheckRecord(handle, pos, end);
    if (record_size == 0) break;
    tagUNITCASH part;
    part.Index = static_cast<int32_t>(i);
    part.FilePos = static_cast<int32_t>(pos);
    part.Name = std::move(names[name_index]);
    if (!Lazy) {
      if (!platform::SeekTo(handle, pos)) break;
      part.Unit = std::make_unique<TDIBUnit>();
      part.Unit->LoadPicture(handle, 0, false);
      part.Unit->Name = part.Name;
    }
    // The next record starts where this one's size says, wherever the decoder stopped reading.
    pos += record_size;
    Parts.push_back(std::move(part));
  }
  CachedCount = 0;
  return true;
}

TDIBUnit* TMBF::Part(int index) {
  if (index < 0 || index >= PartCount()) return nullptr;
  tagUNITCASH& part = Parts[static_cast<size_t>(index)];
  if (!Lazy) return part.Unit.get();
  if (part.Unit) {
    auto it = std::find(Recent.begin(), Recent.end(), index);
    if (it != Recent.end()) std::swap(*it, Recent[0]);
    return part.Unit.get();
  }
  return DecodeLazy(part);
}

TDIBUnit* TMBF::DecodeLazy(tagUNITCASH& part) {
  auto unit = std::make_unique<TDIBUnit>();
  platform::FileHandle h = platform::OpenRead(ArchivePath);
  if (h != platform::kInvalidHandle) {
    if (platform::SeekTo(h, part.FilePos)) {
      unit->LoadPicture(h, 0, true);
    } else {
      platform::Close(h);
    }
  }
  unit->Name = part.Name;

  if (CachedCount >= 4) {
    int32_t dropped = Recent[3];
    if (dropped >= 0 && dropped < PartCount()) Parts[static_cast<size_t>(dropped)].Unit.reset();
    Recent[3] = part.Index;
  } else {
    Recent[static_cast<size_t>(CachedCount)] = part.Index;
    ++CachedCount;
  }
  part.Unit = std::move(unit);
  return part.Unit.get();
}

TDIBUnit* TMBF::FindPart(std::string_view name) {
  for (size_t i = 0; i < Parts.size(); ++i) {
    if (Parts[i].Name == name) return Part(static_cast<int>(i));
  }
  return nullptr;
}

std::vector<uint8_t> WritePictureSet(const std::optional<PictureSetEntry>& base,
                                     const std::vector<PictureSetEntry>& parts) {
  std::vector<const PictureSetEntry*> entries;
  if (base) entries.push_back(&*base);
  for (const PictureSetEntry& p : parts) entries.push_back(&p);

  // Encode first so that the name table and header can be written with known sizes.
  std::vector<std::vector<uint8_t>> records;
  records.reserve(entries.size());
  for (const PictureSetEntry* e : entries) {
    if (e->Name.size() > kMaxPictureSetNameBytes || e->Name.find('\0') != std::string::npos) return {};
    std::vector<uint8_t> record = e->Unit ? EncodePicture(*e->Unit, e->Format) : e->Encoded;
    RecordHeader rec = ParseRecordHeader(record);
    if (!rec.valid || rec.size != record.size()) return {};
    records.push_back(std::move(record));
  }

  ByteWriter w;
  w.WriteBytes(std::string_view("MBF0"));
  w.WriteU32LE(static_cast<uint32_t>(parts.size()));
  w.WriteU32LE(0);  // end of the name table, patched below
  w.WriteU32LE(base ? kPictureSetBaseFlag : 0);
  w.WriteU32LE(0);  // total size, patched below
  w.WriteZeros(12);
  for (const PictureSetEntry* e : entries) {
    w.WriteU8(static_cast<uint8_t>(2 + e->Name.size() + 1));
    w.WriteU8(0);
    w.WriteCString(e->Name);
  }
  const size_t table_end = w.size();
  uint64_t total = table_end;
  for (const auto& r : records) total += r.size();
  if (total > std::numeric_limits<uint32_t>::max()) return {};
  w.bytes().reserve(static_cast<size_t>(total));
  for (const auto& r : records) w.WriteBytes(r);
  w.PatchU32LE(8, static_cast<uint32_t>(table_end));
  w.PatchU32LE(16, static_cast<uint32_t>(total));
  return std::move(w.bytes());
}

}  // namespace tessel
