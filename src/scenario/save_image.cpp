// Saved-game file: the field list of the whole file, the parser with its checks, the writer and
// the header reader.
#include "scenario/save_image.h"

#include <algorithm>
#include <cstring>
#include <fstream>

#include "common/byte_reader.h"
#include "common/byte_writer.h"

namespace tessel {
namespace {

// Largest summary_count accepted by both ParseSaveImage and ReadSaveHeader; a larger byte makes
// either of them refuse the file.
constexpr int32_t kMaxSummaryCount = 3;

// Writes fields in order.
class Out {
 public:
  // Each method matches one of In's but takes a const argument, so SaveImageFields can walk a
  // const SaveImage when writing; the label passed to Name and the count passed to Calls are used
  // only when reading.
  explicit Out(ByteWriter& w) : w_(w) {}
  void I16(const int16_t& v) { w_.WriteI16LE(v); }
  void I32(const int32_t& v) { w_.WriteI32LE(v); }
  void U32(const uint32_t& v) { w_.WriteU32LE(v); }
  void U8(const uint8_t& v) { w_.WriteU8(v); }
  void Zero(size_t n) { w_.WriteZeros(n); }
  template <size_t N>
  void Name(const std::array<char, N>& a, const char*) {
    // All N bytes are written, including whatever follows the terminating zero, so a written name
    // always takes the field's full width.
    w_.WriteBytes(std::string_view(a.data(), N));
  }
  template <size_t N>
  void Bytes(const std::array<uint8_t, N>& a) {
    w_.WriteBytes(std::span<const uint8_t>(a));
  }
  void Calls(const std::vector<SaveCallRecord>& calls, int32_t) {
    // Writes every record in the vector and ignores the count; WriteSaveImage makes
    // block.call_count equal calls.size() first, so the count field and the records agree.
    for (const SaveCallRecord& c : calls) CallRecord(c);
  }
  void CallRecord(const SaveCallRecord& c) {
    Name(c.file, "call record file");
    I32(c.offset);
  }

 private:
  ByteWriter& w_;
};

// Reads fields in the same order. The first failure is kept: bytes running out, a name without
// its zero byte. Counts and sizes are checked by the caller before the reader gets to them.
class In {
 public:
  explicit In(ByteReader& r) : r_(r) {}
  void I16(int16_t& v) { v = r_.ReadI16LE(); }
  void I32(int32_t& v) { v = r_.ReadI32LE(); }
  void U32(uint32_t& v) { v = r_.ReadU32LE(); }
  void U8(uint8_t& v) { v = r_.ReadU8(); }
  void Zero(size_t n) { r_.Skip(n); }
  template <size_t N>
  void Name(std::array<char, N>& a, const char* what) {
    // ReadBytes can return fewer than N bytes at the end of input; the array is zeroed first, so a
    // short read leaves an empty name, and running out is reported by ReadFields through r.ok().
    auto b = r_.ReadBytes(N);
    a.fill(0);
    if (b.size() != N) return;
    std::memcpy(a.data(), b.data(), N);
    // A field that fills all N bytes with no zero is refused, so every accepted name ends within
    // its array; ReadSaveHeader relies on this when it reads title.data().
    if (std::memchr(a.data(), 0, N) == nullptr) Fail(std::string(what) + " has no zero byte");
  }
  template <size_t N>
  void Bytes(std::array<uint8_t, N>& a) {
    auto b = r_.ReadBytes(N);
    a.fill(0);
    if (b.size() == N) std::memcpy(a.data(), b.data(), N);
  }
  void Calls(std::vector<SaveCallRecord>& calls, int32_t count) {
    // A negative count gives no records; in ParseSaveImage, CheckShape has already tied the count
    // to the file size, so the vector cannot outgrow the bytes.
    calls.assign(static_cast<size_t>(std::max(count, 0)), SaveCallRecord{});
    for (SaveCallRecord& c : calls) CallRecord(c);
  }
  void CallRecord(SaveCallRecord& c) {
    Name(c.file, "call record file");
    I32(c.offset);
    // Reading still continues after this, but only the first failure reason is kept.
    if (c.offset < 0) Fail("call record offset is negative");
  }
  void Fail(std::string why) {
    // A later failure never overwrites the first reason.
    if (error_.empty()) error_ = std::move(why);
  }
  const std::string& error() const { return error_; }

 private:
  ByteReader& r_;
  std::string error_;
};

// The header, up to the thumbnail's end. `Image` is SaveImage or const SaveImage.
template <class Io, class Image>
void HeaderFields(Io& io, Image& s) {
  io.Bytes(s.magic);  // checked before the fields are read
  io.U32(s.date);
  io.Name(s.title, "title");
  // The raw byte is accepted here and checked against kMaxSummaryCount only after all fields are
  // read.
  io.U8(s.summary_count);
  io.Bytes(s.summary);
  io.Bytes(s.colours);
  io.Bytes(s.thumbnail);
}

template <class Io, class Block>
void StateBlockFields(Io& io, Block& b) {
  io.I32(b.window_index);
  io.I32(b.state);
  // Reading skips these bytes and writing emits zeros, so whatever they held is lost on a round
  // trip.
  io.Zero(4);
  io.I32(b.window_count);
  io.I32(b.overlay_count);
  io.Zero(4);
  io.I32(b.button_count);
  io.I32(b.call_count);
  io.I32(b.selected_item);
  for (auto& s : b.slots) {
    io.Name(s.name, "picture slot name");
    io.I16(s.status);
    io.I16(s.x);
    io.I16(s.y);
  }
  io.Zero(2);
  for (auto& w : b.windows) {
    io.I16(w.box_id);
    io.I16(w.index);
    io.Name(w.face, "window face name");
    io.U32(w.flags);
    io.I32(w.text_records);
    io.U8(w.no_wait);
    io.Name(w.speaker, "window speaker");
    io.Bytes(w.page);
    io.U32(w.page_end);
  }
  for (auto& o : b.overlays) {
    io.Name(o.file, "overlay file name");
    io.Name(o.name, "overlay name");
    io.I16(o.x);
    io.I16(o.y);
    io.I16(o.kind);
  }
  io.Zero(2);
  for (auto& k : b.buttons) {
    io.Name(k.resource, "button resource name");
    io.Name(k.label, "button label");
    io.Name(k.target, "button target");
    io.I16(k.x);
    io.I16(k.y);
    io.I16(k.left);
    io.I16(k.top);
    io.I16(k.right);
    io.I16(k.bottom);
    io.I16(k.kind);
  }
}

// The whole file in order.
template <class Io, class Image>
void SaveImageFields(Io& io, Image& s) {
  HeaderFields(io, s);
  // The registers start at kSaveRegistersOffset, straight after the thumbnail.
  for (auto& r : s.registers) io.I16(r);
  io.Bytes(s.flags);
  io.U32(s.history_write_index);
  io.U32(s.history_count);
  io.Bytes(s.history);
  StateBlockFields(io, s.block);
  // The count comes from the block read just before, so the state block must stay ahead of the
  // call records in this list; the writer ignores it.
  io.Calls(s.calls, s.block.call_count);
  io.Name(s.menu1.name, "script menu name");
  io.U8(s.menu1.shown);
  io.Zero(3);
  io.I32(s.menu1.focus);
  io.I32(s.menu1.active);
  io.Bytes(s.voice);
}

// error may be null; every check returns this false to stop at its first failure.
bool Refuse(std::string* error, std::string why) {
  if (error) *error = std::move(why);
  return false;
}

bool CheckMagic(std::span<const uint8_t> bytes, std::string* error) {
  if (bytes.size() < 4 || std::memcmp(bytes.data(), "TSL0", 4) != 0) return Refuse(error, "not a saved game");
  return true;
}

bool CheckSummaryCount(const SaveImage& s, std::string* error) {
  if (s.summary_count > kMaxSummaryCount) return Refuse(error, "summary count beyond 3");
  return true;
}

// Checks that need no reading of the fields: magic, and the size against the call count.
bool CheckShape(std::span<const uint8_t> bytes, std::string* error) {
  if (!CheckMagic(bytes, error)) return false;
  // SaveImageSize(1) = 118076 + 132 = 118208 bytes is the smallest valid file, which also
  // guarantees that the peek below lies within the bytes.
  if (bytes.size() < SaveImageSize(1)) return Refuse(error, "the file is cut short");
  const ByteReader r(bytes);
  // The count is peeked at its absolute offset before any field is parsed, so a mismatched size is
  // refused before the call vector is allocated.
  const int32_t calls = static_cast<int32_t>(r.PeekLE(kSaveStateBlockOffset + kStateBlockCallCountOffset, 4));
  if (calls < 1) return Refuse(error, "call record count below 1");
  // Example: a 118472-byte file has (118472 - 118076) / 132 = 3 records and no remainder, so its
  // count must be exactly 3; a 118473-byte file leaves a remainder and is refused whatever its
  // count.
  if ((bytes.size() - kSaveFixedSize) % kCallRecordSize != 0 ||
      static_cast<size_t>(calls) != (bytes.size() - kSaveFixedSize) / kCallRecordSize) {
    return Refuse(error, "the file size does not match its call record count");
  }
  return true;
}

bool CheckCounts(const SaveImage& s, std::string* error) {
  const SaveStateBlock& b = s.block;
  if (!CheckSummaryCount(s, error)) return false;
  // history_count may equal kHistoryLines for a full history, but the write index must name a
  // line, so it has to be strictly below.
  if (s.history_count > static_cast<uint32_t>(kHistoryLines) || s.history_write_index >= kHistoryLines) {
    return Refuse(error, "history index beyond its lines");
  }
  if (b.window_count < 0 || b.window_count > kMaxMessageWindows) return Refuse(error, "window count beyond 8");
  // With no windows the only accepted index is 0, since max(0, 1) is 1; otherwise the index must
  // name one of the window_count windows.
  if (b.window_index < 0 || b.window_index >= std::max(b.window_count, 1)) {
    return Refuse(error, "current window beyond the window count");
  }
  if (b.overlay_count < 0 || b.overlay_count > kMaxOverlays) return Refuse(error, "overlay count beyond 21");
  if (b.button_count < 0 || b.button_count > kMaxScriptButtons) return Refuse(error, "button count beyond 64");
  // The first record is the current position; an empty file name there leaves nothing to resume.
  if (s.calls.empty() || s.calls.front().file[0] == 0) return Refuse(error, "no current scenario file");
  return true;
}

// Runs a field list over the bytes; false with the reason when they run out or a name has no
// zero byte.
template <class Fields>
bool ReadFields(std::span<const uint8_t> bytes, SaveImage& s, Fields fields, std::string* error) {
  ByteReader r(bytes);
  In in(r);
  // Every field is read even after a failure; In keeps the first name or offset error, while the
  // reader tracks running out.
  fields(in, s);
  // Running out is checked first and takes precedence over any name or offset error.
  if (!r.ok()) return Refuse(error, "the file is cut short");
  if (!in.error().empty()) return Refuse(error, in.error());
  return true;
}

}  // namespace

std::optional<SaveImage> ParseSaveImage(std::span<const uint8_t> bytes, std::string* error) {
  // Shape is checked before the large SaveImage is built; the count checks come after reading,
  // because they need the parsed values.
  if (!CheckShape(bytes, error)) return std::nullopt;
  SaveImage s;
  const auto fields = [](In& in, SaveImage& image) { SaveImageFields(in, image); };
  if (!ReadFields(bytes, s, fields, error) || !CheckCounts(s, error)) return std::nullopt;
  return s;
}

std::vector<uint8_t> WriteSaveImage(const SaveImage& image) {
  ByteWriter w;
  w.bytes().reserve(SaveImageSize(image.calls.size()));
  Out out(w);
  // When the count already matches, the image is written as given; otherwise a copy with the
  // corrected count is written, so the count field always equals the number of records that
  // follow.
  if (image.block.call_count == static_cast<int32_t>(image.calls.size())) {
    SaveImageFields(out, image);
  } else {
    SaveImage counted = image;
    counted.block.call_count = static_cast<int32_t>(image.calls.size());
    SaveImageFields(out, counted);
  }
  return std::move(w.bytes());
}

std::optional<SaveHeader> ReadSaveHeader(std::span<const uint8_t> bytes, std::string* error) {
  // Only the magic is checked, not the size, because the header fields end with the thumbnail and
  // need no more bytes than that.
  if (!CheckMagic(bytes, error)) return std::nullopt;
  SaveImage s;
  const auto fields = [](In& in, SaveImage& image) { HeaderFields(in, image); };
  // The SaveImage serves as scratch space: only the header fields are filled and the rest stays
  // default.
  if (!ReadFields(bytes, s, fields, error) || !CheckSummaryCount(s, error)) return std::nullopt;
  SaveHeader h;
  h.date = s.date;
  h.title = s.title.data();
  h.summary_count = s.summary_count;
  h.summary = s.summary;
  h.thumbnail = s.thumbnail;
  return h;
}

std::optional<SaveHeader> ReadSaveHeader(const std::filesystem::path& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    // Refuse is called only for its message; its false is dropped because this function returns an
    // optional.
    Refuse(error, "cannot be opened");
    return std::nullopt;
  }
  // Reads kSaveRegistersOffset = 392 + 57600 = 57992 bytes, which is exactly the header through
  // the thumbnail; a shorter file is cut down to what was read and then refused by ReadFields as
  // cut short.
  std::vector<uint8_t> bytes(kSaveRegistersOffset);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<size_t>(std::max<std::streamsize>(in.gcount(), 0)));
  return ReadSaveHeader(bytes, error);
}

}  // namespace tessel
