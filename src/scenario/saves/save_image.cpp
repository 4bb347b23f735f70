// Saved-game file: the field list of the whole file, the parser with its checks, the writer and
// the header reader.
#include "scenario/saves/save_image.h"

#include <algorithm>
#include <cstring>

#include "common/byte_reader.h"
#include "common/byte_writer.h"
#include "common/text.h"
#include "platform/files.h"

namespace tessel {
namespace {

// Writes fields in order.
class Out {
 public:
  explicit Out(ByteWriter& w) : w_(w) {}
  void I16(const int16_t& v) { w_.WriteI16LE(v); }
  void I32(const int32_t& v) { w_.WriteI32LE(v); }
  void U32(const uint32_t& v) { w_.WriteU32LE(v); }
  void U8(const uint8_t& v) { w_.WriteU8(v); }
  void Zero(size_t n) { w_.WriteZeros(n); }
  template <size_t N>
  void Name(const std::array<char, N>& a, const char*) {
    w_.WriteBytes(std::string_view(a.data(), N));
  }
  template <size_t N>
  void Bytes(const std::array<uint8_t, N>& a) {
    w_.WriteBytes(std::span<const uint8_t>(a));
  }
  void Calls(const std::vector<SaveCallRecord>& calls, int32_t) {
    for (const SaveCallRecord& c : calls) CallRecord(c);
  }
  void CallRecord(const SaveCallRecord& c) {
    Name(c.file, "call record file");
    I32(c.offset);
  }

 private:
  ByteWriter& w_;
};

// Reads fields in the same order. The first failure is kept (a negative call offset); bytes
// running out show in the byte reader. Counts and sizes are checked by the caller before the
// reader gets to them.
class In {
 public:
  explicit In(ByteReader& r) : r_(r) {}
  void I16(int16_t& v) { v = r_.ReadI16LE(); }
  void I32(int32_t& v) { v = r_.ReadI32LE(); }
  void U32(uint32_t& v) { v = r_.ReadU32LE(); }
  void U8(uint8_t& v) { v = r_.ReadU8(); }
  void Zero(size_t n) { r_.Skip(n); }
  // Names are read as they lie; whether they end is checked only for records in use.
  template <size_t N>
  void Name(std::array<char, N>& a, const char*) {
    auto b = r_.ReadBytes(N);
    a.fill(0);
    if (b.size() == N) std::memcpy(a.data(), b.data(), N);
  }
  template <size_t N>
  void Bytes(std::array<uint8_t, N>& a) {
    auto b = r_.ReadBytes(N);
    a.fill(0);
    if (b.size() == N) std::memcpy(a.data(), b.data(), N);
  }
  void Calls(std::vector<SaveCallRecord>& calls, int32_t count) {
    calls.assign(static_cast<size_t>(std::max(count, 0)), SaveCallRecord{});
    for (SaveCallRecord& c : calls) CallRecord(c);
  }
  void CallRecord(SaveCallRecord& c) {
    Name(c.file, "call record file");
    I32(c.offset);
    if (c.offset < 0) Fail("call record offset is negative");
  }
  void Fail(std::string why) {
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
  io.U8(s.summary_count);
  io.Bytes(s.summary);
  io.Bytes(s.colours);
  io.Bytes(s.thumbnail);
}

template <class Io, class Block>
void StateBlockFields(Io& io, Block& b) {
  io.I32(b.window_index);
  io.I32(b.state);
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

// The whole file in order, up to the voice reference.
template <class Io, class Image>
void SaveImageFieldsBeforeVoice(Io& io, Image& s) {
  HeaderFields(io, s);
  for (auto& r : s.registers) io.I16(r);
  io.Bytes(s.flags);
  io.U32(s.history_write_index);
  io.U32(s.history_count);
  io.Bytes(s.history);
  StateBlockFields(io, s.block);
  io.Calls(s.calls, s.block.call_count);
  io.Name(s.menu1.name, "script menu name");
  io.U8(s.menu1.shown);
  io.Zero(3);
  io.I32(s.menu1.focus);
  io.I32(s.menu1.active);
}

// The whole file in order.
template <class Io, class Image>
void SaveImageFields(Io& io, Image& s) {
  SaveImageFieldsBeforeVoice(io, s);
  io.Bytes(s.voice);
}

bool Refuse(std::string* error, std::string why) {
  if (error) *error = std::move(why);
  return false;
}

bool CheckMagic(std::span<const uint8_t> bytes, std::string* error) {
  if (bytes.size() < 4 || std::memcmp(bytes.data(), "TSL0", 4) != 0) return Refuse(error, "not a saved game");
  return true;
}

// Checks that need no reading of the fields: magic, and that the bytes hold the call records the
// count gives (the voice reference after them may be missing).
bool CheckShape(std::span<const uint8_t> bytes, std::string* error) {
  if (!CheckMagic(bytes, error)) return false;
  if (bytes.size() < SaveImageSize(1) - kVoiceReferenceSize) return Refuse(error, "the file is cut short");
  const ByteReader r(bytes);
  const int32_t calls = static_cast<int32_t>(r.PeekLE(kSaveStateBlockOffset + kStateBlockCallCountOffset, 4));
  if (calls < 1) return Refuse(error, "call record count below 1");
  const size_t call_bytes = bytes.size() - (SaveImageSize(0) - kVoiceReferenceSize);
  if (static_cast<size_t>(calls) > call_bytes / kCallRecordSize) {
    return Refuse(error, "the file is too short for its call record count");
  }
  return true;
}

// A signed count byte as a record count of 0..3.
uint8_t SummaryCount(uint8_t byte) {
  return static_cast<uint8_t>(std::clamp<int>(static_cast<int8_t>(byte), 0, kMaxSummaryRecords));
}

template <size_t N>
bool Ends(const std::array<char, N>& name) {
  return std::memchr(name.data(), 0, N) != nullptr;
}

// Records beyond the counts (and picture slots not in use) hold whatever lay in memory when the
// file was written; they mean nothing and are cleared. Names of the records in use must end.
bool MendRecords(SaveImage& s, std::string* error) {
  SaveStateBlock& b = s.block;
  for (int i = b.window_count; i < kMaxMessageWindows; ++i) b.windows[i] = MessageWindowRecord{};
  for (int i = b.overlay_count; i < kMaxOverlays; ++i) b.overlays[i] = OverlayRecord{};
  for (int i = b.button_count; i < kMaxScriptButtons; ++i) b.buttons[i] = SaveButtonRecord{};
  for (GPIC& slot : b.slots) {
    if (slot.status != 1) slot = GPIC{};
    if (!Ends(slot.name)) return Refuse(error, "picture slot name has no zero byte");
  }
  for (int i = 0; i < b.window_count; ++i) {
    if (!Ends(b.windows[i].face) || !Ends(b.windows[i].speaker)) return Refuse(error, "window name has no zero byte");
  }
  for (int i = 0; i < b.overlay_count; ++i) {
    if (!Ends(b.overlays[i].file) || !Ends(b.overlays[i].name)) return Refuse(error, "overlay name has no zero byte");
  }
  for (int i = 0; i < b.button_count; ++i) {
    const SaveButtonRecord& k = b.buttons[i];
    if (!Ends(k.resource) || !Ends(k.label) || !Ends(k.target)) return Refuse(error, "button name has no zero byte");
  }
  for (const SaveCallRecord& c : s.calls) {
    if (!Ends(c.file)) return Refuse(error, "call record file has no zero byte");
  }
  if (!Ends(s.menu1.name)) return Refuse(error, "script menu name has no zero byte");
  return true;
}

// Counts beyond their arrays refuse the file; indexes that a restore can bring into range are
// brought there.
bool CheckCounts(SaveImage& s, std::string* error) {
  SaveStateBlock& b = s.block;
  if (!Ends(s.title)) return Refuse(error, "title has no zero byte");
  s.summary_count = SummaryCount(s.summary_count);
  s.history_write_index %= kHistoryLines;
  s.history_count = std::min<uint32_t>(s.history_count, kHistoryLines);
  if (b.window_count < 0 || b.window_count > kMaxMessageWindows) return Refuse(error, "window count beyond 8");
  b.window_index = std::clamp(b.window_index, 0, std::max(b.window_count - 1, 0));
  if (b.overlay_count < 0 || b.overlay_count > kMaxOverlays) return Refuse(error, "overlay count beyond 21");
  if (b.button_count < 0 || b.button_count > kMaxScriptButtons) return Refuse(error, "button count beyond 64");
  if (s.calls.empty() || s.calls.front().file[0] == 0) return Refuse(error, "no current scenario file");
  return MendRecords(s, error);
}

// Runs a field list over the bytes; false with the reason when they run out or a name has no
// zero byte.
template <class Fields>
bool ReadFields(std::span<const uint8_t> bytes, SaveImage& s, Fields fields, std::string* error) {
  ByteReader r(bytes);
  In in(r);
  fields(in, s);
  if (!r.ok()) return Refuse(error, "the file is cut short");
  if (!in.error().empty()) return Refuse(error, in.error());
  return true;
}

// The list of picture sets after the voice reference (`rest`): none when the bytes do not begin
// with its magic; false for a list with the magic that cannot be read whole.
bool ReadPictureSetList(std::span<const uint8_t> rest, std::vector<std::string>& sets, std::string* error) {
  sets.clear();
  if (rest.size() < 4 || std::memcmp(rest.data(), kPictureSetListMagic, 4) != 0) return true;
  ByteReader r(rest);
  r.Skip(4);
  const uint32_t count = r.ReadU32LE();
  if (!r.ok()) return Refuse(error, "the picture-set list is cut short");
  if (count > kMaxSavedPictureSets) return Refuse(error, "more than 64 picture sets");
  if (rest.size() < PictureSetListSize(count)) return Refuse(error, "the picture-set list is cut short");
  for (uint32_t i = 0; i < count; ++i) {
    const std::span<const uint8_t> name = r.ReadBytes(kSavedPictureSetNameSize);
    const auto* end = static_cast<const uint8_t*>(std::memchr(name.data(), 0, name.size()));
    if (end == nullptr) return Refuse(error, "picture-set name has no zero byte");
    if (end != name.data()) sets.emplace_back(reinterpret_cast<const char*>(name.data()), end - name.data());
  }
  return true;
}

void WritePictureSetList(const std::vector<std::string>& sets, ByteWriter& w) {
  std::vector<std::string_view> names;
  for (const std::string& set : sets) {
    if (!set.empty() && set.size() < kSavedPictureSetNameSize && names.size() < kMaxSavedPictureSets) {
      names.push_back(set);
    }
  }
  if (names.empty()) return;
  w.WriteBytes(std::string_view(kPictureSetListMagic, 4));
  w.WriteU32LE(static_cast<uint32_t>(names.size()));
  for (std::string_view name : names) {
    w.WriteBytes(name);
    w.WriteZeros(kSavedPictureSetNameSize - name.size());
  }
}

}  // namespace

std::optional<SaveImage> ParseSaveImage(std::span<const uint8_t> bytes, std::string* error) {
  if (!CheckShape(bytes, error)) return std::nullopt;
  SaveImage s;
  // The voice reference is read only when the file holds all of it.
  const auto fields = [](In& in, SaveImage& image) { SaveImageFields(in, image); };
  const auto without_voice = [](In& in, SaveImage& image) { SaveImageFieldsBeforeVoice(in, image); };
  const size_t calls = ByteReader(bytes).PeekLE(kSaveStateBlockOffset + kStateBlockCallCountOffset, 4);
  const bool read = bytes.size() >= SaveImageSize(calls) ? ReadFields(bytes, s, fields, error)
                                                         : ReadFields(bytes, s, without_voice, error);
  if (!read || !CheckCounts(s, error)) return std::nullopt;
  if (bytes.size() > SaveImageSize(calls) &&
      !ReadPictureSetList(bytes.subspan(SaveImageSize(calls)), s.picture_sets, error)) {
    return std::nullopt;
  }
  return s;
}

std::vector<uint8_t> WriteSaveImage(const SaveImage& image) {
  ByteWriter w;
  w.bytes().reserve(SaveImageSize(image.calls.size()));
  Out out(w);
  if (image.block.call_count == static_cast<int32_t>(image.calls.size())) {
    SaveImageFields(out, image);
  } else {
    SaveImage counted = image;
    counted.block.call_count = static_cast<int32_t>(image.calls.size());
    SaveImageFields(out, counted);
  }
  WritePictureSetList(image.picture_sets, w);
  return std::move(w.bytes());
}

std::optional<SaveHeader> ReadSaveHeader(std::span<const uint8_t> bytes, std::string* error) {
  if (!CheckMagic(bytes, error)) return std::nullopt;
  SaveImage s;
  const auto fields = [](In& in, SaveImage& image) { HeaderFields(in, image); };
  if (!ReadFields(bytes, s, fields, error)) return std::nullopt;
  if (!Ends(s.title)) {
    Refuse(error, "title has no zero byte");
    return std::nullopt;
  }
  SaveHeader h;
  h.date = s.date;
  h.title = s.title.data();
  h.summary_count = SummaryCount(s.summary_count);
  h.summary = s.summary;
  h.thumbnail = s.thumbnail;
  return h;
}

std::optional<SaveHeader> ReadSaveHeader(const std::filesystem::path& path, std::string* error) {
  std::optional<platform::FileContents> file = platform::Files::ReadRegularFile(path, kSaveRegistersOffset);
  if (!file) {
    Refuse(error, "not a readable file");
    return std::nullopt;
  }
  std::optional<SaveHeader> header = ReadSaveHeader(file->bytes, error);
  if (header) header->modified = file->modified;
  return header;
}

uint8_t PutSummaryRecords(std::span<const std::string_view> texts, uint8_t kind,
                          std::array<uint8_t, kSummaryBytes>& summary) {
  // A record's length byte is signed: length, kind, text and zero in at most 127 bytes.
  constexpr size_t kMaxRecordText = 127 - 3;
  summary.fill(0);
  size_t at = 0;
  uint8_t count = 0;
  for (std::string_view text : texts) {
    if (count == kMaxSummaryRecords) break;
    text = text.substr(0, Cp932CutLength(text, kMaxRecordText));
    if (at + text.size() + 3 > summary.size()) break;
    summary[at] = static_cast<uint8_t>(text.size() + 3);
    summary[at + 1] = kind;
    std::memcpy(summary.data() + at + 2, text.data(), text.size());
    at += text.size() + 3;
    ++count;
  }
  return count;
}

std::vector<std::string> SummaryLines(uint8_t count, std::span<const uint8_t, kSummaryBytes> summary) {
  std::vector<std::string> lines;
  size_t at = 0;
  for (int i = 0; i < SummaryCount(count) && at < summary.size(); ++i) {
    const int length = static_cast<int8_t>(summary[at]);
    if (length <= 0) break;
    const size_t end = std::min(at + static_cast<size_t>(length), summary.size());
    const size_t start = std::min(at + 2, end);
    const auto text = std::span<const uint8_t>(summary).subspan(start, end - start);
    const auto zero = std::find(text.begin(), text.end(), uint8_t{0});
    lines.emplace_back(text.begin(), zero);
    at += static_cast<size_t>(length);
  }
  return lines;
}

}  // namespace tessel
