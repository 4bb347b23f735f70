// "BAL0" animation files: the 32-byte header that locates the "ANM" and "DB0" blocks, loading
// into TBal, reference counting, running instances (SOANM) and writing whole files.
#include <algorithm>
#include <cstring>

#include "common/byte_reader.h"
#include "common/text.h"
#include "formats/anim_source.h"

namespace tessel {

namespace anim_detail {

// Only two header fields are used: the u32 "ANM" offset at byte 8 and the u32 "DB0" offset at byte
// 16.
constexpr size_t kBalHeaderSize = 32;
constexpr uint64_t kReadChunk = 1 << 20;

// The bound is checked as `count > size - offset` so that offset + count cannot overflow; a zero
// count at the very end succeeds with an empty result.
bool MemorySource::Read(uint64_t offset, uint64_t count, std::vector<uint8_t>& out) {
  if (offset > bytes_.size() || count > bytes_.size() - offset) return false;
  out.assign(bytes_.begin() + static_cast<std::ptrdiff_t>(offset),
             bytes_.begin() + static_cast<std::ptrdiff_t>(offset + count));
  return true;
}

// A limit of 0 becomes UINT64_MAX, so only the underlying file bounds reads; a negative start
// position makes valid() false and every Read fail.
HandleSource::HandleSource(platform::FileHandle handle, uint32_t limit)
    : handle_(handle), start_(platform::Tell(handle)), limit_(limit == 0 ? UINT64_MAX : limit) {}

bool HandleSource::Read(uint64_t offset, uint64_t count, std::vector<uint8_t>& out) {
  out.clear();
  if (start_ < 0 || offset > limit_ || count > limit_ - offset) return false;
  // This keeps start_ + offset inside int64_t before seeking.
  if (offset > static_cast<uint64_t>(INT64_MAX - start_)) return false;
  if (!platform::SeekTo(handle_, start_ + static_cast<int64_t>(offset))) return false;
  // `out` grows by at most 1 MiB ahead of the data actually read, so a huge count against a short
  // file fails after one chunk.
  while (out.size() < count) {
    const size_t chunk = static_cast<size_t>(std::min<uint64_t>(kReadChunk, count - out.size()));
    const size_t have = out.size();
    out.resize(have + chunk);
    const long got = platform::ReadBytes(handle_, out.data() + have, chunk);
    // A short or failed read discards everything, so callers never see partial data.
    if (got != static_cast<long>(chunk)) {
      out.clear();
      return false;
    }
  }
  return true;
}

bool HasMagic(std::span<const uint8_t> bytes, std::string_view magic) {
  return bytes.size() == magic.size() && std::memcmp(bytes.data(), magic.data(), magic.size()) == 0;
}

std::string FixedName(std::span<const uint8_t> field) {
  auto zero = std::find(field.begin(), field.end(), uint8_t{0});
  return std::string(field.begin(), zero);
}

// A name must be shorter than the field, so a 28-byte field holds at most 27 bytes plus a zero; an
// embedded zero is rejected because FixedName would cut the name there when reading it back.
bool WriteFixedName(ByteWriter& w, const std::string& name, size_t width) {
  if (name.size() >= width || name.find('\0') != std::string::npos) return false;
  w.WriteBytes(name);
  w.WriteZeros(width - name.size());
  return true;
}

namespace {

// Reads both blocks after a good "BAL0" header; a failing block ends loading.
bool LoadBlocks(BalSource& source, std::span<const uint8_t> header, TAnm& anm, TDBL& cells) {
  ByteReader r(header);
  r.Seek(8);
  const uint32_t anm_offset = r.ReadU32LE();
  r.Seek(16);
  const uint32_t db0_offset = r.ReadU32LE();
  // The ANM block is read first; if it fails, DB0 is not read and `cells` stays as it was.
  if (!ReadAnmBlock(source, anm_offset, anm)) return false;
  return ReadDb0Block(source, db0_offset, cells);
}

}  // namespace
}  // namespace anim_detail

using anim_detail::BalSource;

// The handle stays open only when the header itself fails; after the blocks it is closed whether
// they succeeded or not.
bool TBal::Load(platform::FileHandle handle, uint32_t size, bool* closed) {
  if (closed) *closed = false;
  anim_detail::HandleSource source(handle, size);
  std::vector<uint8_t> header;
  if (!source.valid() || !source.Read(0, anim_detail::kBalHeaderSize, header) ||
      !anim_detail::HasMagic(std::span(header).first(4), "BAL0")) {
    return false;
  }
  const bool ok = anim_detail::LoadBlocks(source, header, Anim, Cells);
  platform::Close(handle);
  if (closed) *closed = true;
  // Runs on failure too, so the name lists always match whatever Anim now holds.
  FillNames();
  return ok;
}

bool TBal::LoadFromBytes(std::span<const uint8_t> bytes) {
  anim_detail::MemorySource source(bytes);
  std::vector<uint8_t> header;
  if (!source.Read(0, anim_detail::kBalHeaderSize, header) ||
      !anim_detail::HasMagic(std::span(header).first(4), "BAL0")) {
    return false;
  }
  const bool ok = anim_detail::LoadBlocks(source, header, Anim, Cells);
  FillNames();
  return ok;
}

// The counts are taken from the name lists, which mirror Anim's patterns and sequences at the time
// of the call.
void TBal::FillNames() {
  PatternNames.clear();
  SequenceNames.clear();
  for (const auto& p : Anim.Patterns) PatternNames.push_back(p.Name);
  for (const auto& s : Anim.Sequences) SequenceNames.push_back(s.Name);
  PatternCount = static_cast<int>(PatternNames.size());
  SequenceCount = static_cast<int>(SequenceNames.size());
}

// Names compare as archive entry names do: a two-byte character's second byte is never folded.
int TBal::FindPattern(std::string_view name) const {
  // A linear scan where the first match wins, so duplicate names resolve to the lowest index.
  for (size_t i = 0; i < PatternNames.size(); ++i) {
    if (Cp932EqualIgnoreAsciiCase(PatternNames[i], name)) return static_cast<int>(i);
  }
  return -1;
}

int TBal::FindSequence(std::string_view name) const {
  for (size_t i = 0; i < SequenceNames.size(); ++i) {
    if (Cp932EqualIgnoreAsciiCase(SequenceNames[i], name)) return static_cast<int>(i);
  }
  return -1;
}

// The destructor is private, so this is the only way to end a counted file; after the last Release
// the pointer must not be used.
void TBal::Release() {
  if (--RefCount <= 0) delete this;
}

const AnimPattern* TBal::Pattern(int index) const {
  // The check uses both the public count and the vector size, so a count that disagrees with Anim
  // cannot index past the end.
  if (index < 0 || index >= PatternCount || static_cast<size_t>(index) >= Anim.Patterns.size()) return nullptr;
  return &Anim.Patterns[static_cast<size_t>(index)];
}

const AnimSequence* TBal::Sequence(int index) const {
  if (index < 0 || index >= SequenceCount || static_cast<size_t>(index) >= Anim.Sequences.size()) return nullptr;
  return &Anim.Sequences[static_cast<size_t>(index)];
}

bool TBal::CellBounds(int cell, int32_t x, int32_t y, int32_t& left, int32_t& top, int32_t& right,
                      int32_t& bottom) const {
  // Image succeeds only for an index that CheckImages found in Records, so Record is read for that
  // same index.
  const AnimCellImage* image = Cells.Image(cell);
  if (!image) return false;
  const AnimCellRecord* record = Cells.Record(cell);
  // Positions come from 16-bit offsets added to screen coordinates; 64-bit sums cannot overflow
  // and are clamped back into range.
  auto clamp = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN / 2, INT32_MAX / 2)); };
  left = clamp(int64_t{x} + record->X);
  top = clamp(int64_t{y} + record->Y);
  // Cell at x = 100 with record X = -8 and width 32: left 92, right 124.
  right = clamp(int64_t{left} + image->Width);
  bottom = clamp(int64_t{top} + image->Height);
  return true;
}

SOANM::~SOANM() {
  if (Bal) Bal->Release();
}

// The new file gains its reference before the old one is released, so SetBal(Bal) on a file
// holding its last reference does not delete it.
void SOANM::SetBal(TBal* bal) {
  if (bal) bal->AddRef();
  if (Bal) Bal->Release();
  Bal = bal;
}

// "walk.run" gives FileName "walk" and SeqName "run"; "a.b.c" gives "a" and "b.c", since only the
// first '.' splits.
void SOANM::SetName(std::string_view name) {
  FullName = std::string(name);
  const size_t dot = name.find('.');
  if (dot == std::string_view::npos) {
    SeqName = FullName;
    FileName.clear();
  } else {
    FileName = std::string(name.substr(0, dot));
    SeqName = std::string(name.substr(dot + 1));
  }
}

// Writes a zeroed 32-byte header, appends ANM (which therefore starts at 32) and then DB0, and
// patches both offsets once their positions are known.
std::vector<uint8_t> WriteBal(const AnimFileContent& content, int anm_version, int db0_version, std::string* error) {
  ByteWriter w;
  w.WriteBytes(std::string_view("BAL0"));
  w.WriteZeros(anim_detail::kBalHeaderSize - 4);
  const size_t anm_offset = w.size();
  if (!anim_detail::WriteAnmBlock(w, content.Patterns, content.Sequences, anm_version, error)) return {};
  const size_t db0_offset = w.size();
  if (!anim_detail::WriteDb0Block(w, content.Cells, db0_version, error)) return {};
  // The header stores offsets as u32, so the whole file must fit in 32 bits.
  if (w.size() > 0xFFFFFFFFu) {
    if (error) *error = "file larger than 4 GiB";
    return {};
  }
  // Positions 8 and 16 match what LoadBlocks reads.
  w.PatchU32LE(8, static_cast<uint32_t>(anm_offset));
  w.PatchU32LE(16, static_cast<uint32_t>(db0_offset));
  return std::move(w.bytes());
}

}  // namespace tessel
