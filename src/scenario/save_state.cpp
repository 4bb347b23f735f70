// Save-state image: building and restoring a saved game.
//
// Sections: field list of the state block; header helpers; building; restoring.
#include "scenario/save_state.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>

#include "common/byte_reader.h"
#include "common/byte_writer.h"
#include "common/fixed_field.h"
#include "graphics/archive.h"
#include "graphics/compositor.h"
#include "graphics/font_cache.h"
#include "scenario/backlog.h"
#include "scenario/message_windows.h"
#include "scenario/picture_commands.h"
#include "scenario/scenario_sound.h"
#include "scenario/scn_play.h"
#include "scenario/script_buttons.h"
#include "scenario/script_menus.h"

namespace tessel {
namespace {

// RestoreImage compares the image's first four bytes against these, and Build writes them first.
constexpr uint8_t kMagic[4] = {'T', 'S', 'L', '0'};
// The last register carries the music track: Build stores the current track there before the
// registers are written, and RestoreImage reads it back after the registers are restored, to
// restart the music.
constexpr int kMusicRegister = 2047;

// ---- field list of the state block

// A button as its save record holds it.
struct ButtonRecord {
  // 48 + 64 + 128 bytes of names plus seven 16-bit values make 254 bytes for each record.
  std::array<char, 48> resource{};
  std::array<char, 64> label{};
  std::array<char, 128> target{};
  int16_t x = 0, y = 0, left = 0, top = 0, right = 0, bottom = 0, kind = 0;
};

// Filled from the player by Build and applied to it by RestoreImage; its byte layout is given only
// by StateBlockFields.
struct StateBlock {
  int32_t window_index = 0;
  int32_t state = 0;
  int32_t window_count = 0;
  int32_t overlay_count = 0;
  int32_t button_count = 0;
  int32_t call_count = 0;
  int32_t selected_item = 0;
  std::array<GPIC, kPictureSlots> slots{};
  std::array<MessageWindowRecord, kMaxMessageWindows> windows{};
  std::array<OverlayRecord, kMaxOverlays> overlays{};
  std::array<ButtonRecord, kMaxScriptButtons> buttons{};
};

// Writes fields in order.
class Out {
 public:
  // The methods take non-const references so that one StateBlockFields, which takes StateBlock&,
  // serves both Out and In.
  explicit Out(ByteWriter& w) : w_(w) {}
  void I16(int16_t& v) { w_.WriteI16LE(v); }
  void I32(int32_t& v) { w_.WriteI32LE(v); }
  void U32(uint32_t& v) { w_.WriteU32LE(v); }
  void U8(uint8_t& v) { w_.WriteU8(v); }
  void Zero(size_t n) { w_.WriteZeros(n); }
  template <size_t N>
  void Chars(std::array<char, N>& a) {
    // All N bytes are written, so each name takes its field's full width.
    w_.WriteBytes(std::string_view(a.data(), N));
  }
  template <size_t N>
  void Bytes(std::array<uint8_t, N>& a) {
    w_.WriteBytes(std::span<const uint8_t>(a));
  }

 private:
  ByteWriter& w_;
};

// Reads fields in the same order; a failed read leaves zeros (the caller checks ok()).
class In {
 public:
  explicit In(ByteReader& r) : r_(r) {}
  void I16(int16_t& v) { v = r_.ReadI16LE(); }
  void I32(int32_t& v) { v = r_.ReadI32LE(); }
  void U32(uint32_t& v) { v = r_.ReadU32LE(); }
  void U8(uint8_t& v) { v = r_.ReadU8(); }
  void Zero(size_t n) { r_.Skip(n); }
  template <size_t N>
  void Chars(std::array<char, N>& a) {
    auto b = r_.ReadBytes(N);
    a.fill(0);
    // Only N - 1 bytes are copied and the last byte stays zero from fill, so each name ends within
    // its array even when the file holds no terminator; a short read leaves the field empty.
    if (b.size() == N) std::memcpy(a.data(), b.data(), N - 1);  // always zero-terminated
  }
  template <size_t N>
  void Bytes(std::array<uint8_t, N>& a) {
    auto b = r_.ReadBytes(N);
    a.fill(0);
    if (b.size() == N) std::memcpy(a.data(), b.data(), N);
  }

 private:
  ByteReader& r_;
};

template <class Io>
void StateBlockFields(Io& io, StateBlock& b) {
  // This order is the file layout: adding, removing or moving a line shifts every later field for
  // both Build and RestoreImage.
  io.I32(b.window_index);
  io.I32(b.state);
  io.Zero(4);
  io.I32(b.window_count);
  io.I32(b.overlay_count);
  io.Zero(4);
  io.I32(b.button_count);
  io.I32(b.call_count);
  io.I32(b.selected_item);
  for (GPIC& s : b.slots) {
    io.Chars(s.name);
    io.I16(s.status);
    io.I16(s.x);
    io.I16(s.y);
  }
  io.Zero(2);
  for (MessageWindowRecord& w : b.windows) {
    io.I16(w.box_id);
    io.I16(w.index);
    io.Chars(w.face);
    io.U32(w.flags);
    io.I32(w.text_records);
    io.U8(w.no_wait);
    io.Chars(w.speaker);
    io.Bytes(w.page);
    io.U32(w.page_end);
  }
  for (OverlayRecord& o : b.overlays) {
    io.Chars(o.file);
    io.Chars(o.name);
    io.I16(o.x);
    io.I16(o.y);
    io.I16(o.kind);
  }
  io.Zero(2);
  for (ButtonRecord& k : b.buttons) {
    io.Chars(k.resource);
    io.Chars(k.label);
    io.Chars(k.target);
    io.I16(k.x);
    io.I16(k.y);
    io.I16(k.left);
    io.I16(k.top);
    io.I16(k.right);
    io.I16(k.bottom);
    io.I16(k.kind);
  }
}

// ---- header helpers

// A zero-terminated string in a fixed field of `size` bytes.
void WriteField(ByteWriter& w, std::string_view text, size_t size) {
  // At most size - 1 bytes of text are written and the rest is zero-filled, so the field always
  // ends in a zero; for example, a 70-byte name in a 64-byte field keeps 63 bytes plus one zero.
  const size_t n = std::min(text.size(), size - 1);
  w.WriteBytes(text.substr(0, n));
  w.WriteZeros(size - n);
}

std::string ReadField(ByteReader& r, size_t size) {
  auto b = r.ReadBytes(size);
  std::string_view s(reinterpret_cast<const char*>(b.data()), b.size());
  // The text ends at the first zero; when there is none, find returns npos and the whole field is
  // kept. A short read gives fewer bytes.
  return std::string(s.substr(0, s.find('\0')));
}

// Modification time of a file as a packed date (high word) and time (low word), 0 when unknown.
uint32_t PackedFileDate(const std::string& path) {
  struct stat st {};
  // An empty path or a failed stat gives 0.
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return 0;
  std::tm tm{};
  const time_t t = st.st_mtime;
  // The year is stored as an offset from 1980, so earlier years cannot be packed and give 0.
  if (!::localtime_r(&t, &tm) || tm.tm_year < 80) return 0;
  // Date word: years since 1980 in bits 9 to 15, month 1 to 12 in bits 5 to 8, day in bits 0 to 4;
  // time word: hours in bits 11 to 15, minutes in bits 5 to 10, seconds halved in bits 0 to 4.
  const uint32_t date = static_cast<uint32_t>(((tm.tm_year - 80) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
  const uint32_t time = static_cast<uint32_t>((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
  return (date << 16) | time;
}

// The screen reduced to 160 x 120 by averaging 5 x 5 blocks, rows bottom-up as units keep them.
void WriteThumbnail(ByteWriter& w, TDIBBox* box) {
  // A missing compositor or screen, a screen smaller than 160 x 120, or fewer than three bytes a
  // pixel gives an all-zero thumbnail of the same size, so every later offset stays fixed.
  const TDIBUnit* screen = box ? box->Screen.get() : nullptr;
  if (!screen || screen->Width < static_cast<int32_t>(kThumbnailWidth) ||
      screen->Height < static_cast<int32_t>(kThumbnailHeight) || screen->BytesPerPixel < 3) {
    w.WriteZeros(kThumbnailBytes);
    return;
  }
  // The block size is the integer ratio; an 800 x 600 screen gives bw = bh = 5, and any leftover
  // columns or rows at the right or bottom are not sampled.
  const int bw = screen->Width / static_cast<int>(kThumbnailWidth);
  const int bh = screen->Height / static_cast<int>(kThumbnailHeight);
  // Rows are emitted from ty = 119 down to 0.
  for (int ty = static_cast<int>(kThumbnailHeight) - 1; ty >= 0; --ty) {
    for (int tx = 0; tx < static_cast<int>(kThumbnailWidth); ++tx) {
      uint32_t sum[3] = {0, 0, 0};
      for (int y = ty * bh; y < (ty + 1) * bh; ++y) {
        const uint8_t* row = screen->RowStart(y);
        for (int x = tx * bw; x < (tx + 1) * bw; ++x) {
          const uint8_t* p = row + static_cast<size_t>(x) * screen->BytesPerPixel;
          // Only the first three bytes of each pixel are summed, so any fourth byte is ignored.
          for (int c = 0; c < 3; ++c) sum[c] += p[c];
        }
      }
      const uint32_t n = static_cast<uint32_t>(bw * bh);
      // Adding n / 2 rounds to the nearest value: a sum of 62 over 25 pixels gives (62 + 12) / 25
      // = 2.
      for (int c = 0; c < 3; ++c) w.WriteU8(static_cast<uint8_t>((sum[c] + n / 2) / n));
    }
  }
}

// Writes through a temporary file renamed over the target, so a failed write keeps the old file.
bool WriteFileReplacing(const std::string& path, const std::vector<uint8_t>& bytes) {
  const std::string temp = path + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A failed write removes the partial temporary file and leaves the target as it was.
    if (!out) {
      std::remove(temp.c_str());
      return false;
    }
  }
  // Rename replaces the target in one step; if it fails, the temporary file is removed and the old
  // target stays.
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    std::remove(temp.c_str());
    return false;
  }
  return true;
}

bool ReadFileWhole(const std::string& path, std::vector<uint8_t>& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  // Reading to the end sets eof and fail, which is expected here, so only bad() counts as failure.
  return !in.bad();
}

}  // namespace

SaveStateImage::SaveStateImage(TScnPlay& player) : player_(player) {}
SaveStateImage::~SaveStateImage() = default;

// ---- building

void SaveStateImage::Build(std::optional<std::string_view> summary) {
  TScnPlay& p = player_;
  // Pause is set quietly here and restored at the end, so the player's pause setting is the same
  // afterwards as before.
  const bool was_paused = p.Paused();
  p.SetPausedQuietly(true);
  // The page being revealed is finished first, so the window record that is saved holds its full
  // text.
  if (p.State() == kStateRevealing) p.Windows().CompleteReveal();

  ByteWriter w;
  w.WriteBytes(std::span<const uint8_t>(kMagic));
  // The archive's modification time, or 0 when there is no archive.
  w.WriteU32LE(PackedFileDate(p.ScenarioArchive() ? p.ScenarioArchive()->ArchivePath : std::string()));
  WriteField(w, p.SceneName(), 64);
  // Summary: a given text, else the text-button names, else the current window's page.
  std::vector<uint8_t> sum(256, 0);
  // The 256 bytes cover the summary_count byte and the 255-byte summary; a given text is copied
  // from byte 0 and limited to 254 bytes.
  if (summary) {
    std::memcpy(sum.data(), summary->data(), std::min<size_t>(summary->size(), 254));
  } else if (!p.Buttons().TextButtonNames().empty()) {
    const auto& names = p.Buttons().TextButtonNames();
    // At most three names are taken, matching kMaxSummaryCount in the parser.
    const size_t count = std::min<size_t>(names.size(), 3);
    sum[0] = static_cast<uint8_t>(count);
    size_t at = 1;
    for (size_t i = 0; i < count; ++i) {
      const std::string_view name(names[i]);
      // Each entry is a length byte (name length + 3), a byte 9, the name and a zero; for example,
      // "Yes" at at = 1 writes 6, 9, 'Y', 'e', 's', 0 and moves at to 7.
      const size_t len = std::min(name.size(), std::min<size_t>(252, 256 - at - 3));
      // Stops at the first entry that would not fit in the 256 bytes.
      if (at + len + 3 > 256) break;
      sum[at++] = static_cast<uint8_t>(len + 3);
      sum[at++] = 9;
      std::memcpy(sum.data() + at, name.data(), len);
      at += len + 1;
    }
  } else if (p.Windows().Count() > 0 && p.Windows().HasCurrent()) {
    const MessageWindowRecord& rec = p.Windows().Record(p.Windows().CurrentIndex());
    // The count is clamped to 0..3, and 254 bytes of the page follow it.
    sum[0] = static_cast<uint8_t>(std::clamp(rec.text_records, 0, 3));
    std::memcpy(sum.data() + 1, rec.page.data(), 254);
  }
  w.WriteBytes(std::span<const uint8_t>(sum.data(), 256));
  // 16 entries of 4 bytes each fill the 64-byte colour table, and every fourth byte is zero.
  for (int i = 0; i < 16; ++i) {
    const TextColour c = PaletteColour(i);
    w.WriteU8(c.Red);
    w.WriteU8(c.Green);
    w.WriteU8(c.Blue);
    w.WriteU8(0);
  }
  // Always writes 57600 bytes, zeros when no screen can be sampled.
  WriteThumbnail(w, p.Compositor());

  // Must come before the registers are written, so the saved register holds the current track.
  p.SetRegister(kMusicRegister, static_cast<int16_t>(p.Sound().CurrentTrack()));
  for (int16_t r : p.Variables().Registers) w.WriteI16LE(r);
  w.WriteBytes(std::span<const uint8_t>(p.Variables().Flags));
  w.WriteU32LE(p.History().WriteIndex());
  w.WriteU32LE(static_cast<uint32_t>(p.History().Count()));
  w.WriteBytes(p.History().Lines());

  StateBlock block;
  MessageWindows& windows = p.Windows();
  block.window_index = windows.CurrentIndex();
  block.state = p.State();
  block.window_count = windows.Count();
  // All kMaxMessageWindows records are written whatever the window count is.
  for (int i = 0; i < kMaxMessageWindows; ++i) block.windows[i] = windows.Record(i);
  const auto& overlays = p.Pictures().Overlays();
  // Overlays beyond kMaxOverlays are dropped; unused records stay default.
  block.overlay_count = static_cast<int32_t>(std::min<size_t>(overlays.size(), kMaxOverlays));
  for (int i = 0; i < block.overlay_count; ++i) block.overlays[i] = overlays[i];
  for (int i = 0; i < kPictureSlots; ++i) block.slots[i] = p.Pictures().Slot(i);
  const auto& buttons = p.Buttons().List();
  block.button_count = static_cast<int32_t>(std::min<size_t>(buttons.size(), kMaxScriptButtons));
  for (int i = 0; i < block.button_count; ++i) {
    const tagSBUTTON& b = buttons[i];
    ButtonRecord& r = block.buttons[i];
    CopyField(r.resource, b.resource);
    CopyField(r.label, b.label);
    CopyField(r.target, b.target);
    // Each value is narrowed to 16 bits to fit the record.
    r.x = static_cast<int16_t>(b.x);
    r.y = static_cast<int16_t>(b.y);
    r.left = static_cast<int16_t>(b.left);
    r.top = static_cast<int16_t>(b.top);
    r.right = static_cast<int16_t>(b.right);
    r.bottom = static_cast<int16_t>(b.bottom);
    r.kind = static_cast<int16_t>(b.kind);
  }
  // One record for the current position plus one for each pending call, matching the records
  // written right after the block.
  block.call_count = static_cast<int32_t>(p.CallStack().size() + 1);
  block.selected_item = p.Menus().selected_item;
  Out out(w);
  StateBlockFields(out, block);

  // The current position record: file name and read position.
  WriteField(w, p.FileName(), 128);
  w.WriteI32LE(static_cast<int32_t>(p.Position()));
  for (const tagCALLDATA& call : p.CallStack()) {
    WriteField(w, call.file, 128);
    w.WriteI32LE(static_cast<int32_t>(call.position));
  }
  // An empty name and a shown byte of 0 mean no open menu.
  WriteField(w, p.Menus().Open1IsOpen() ? std::string_view(p.Menus().Menu1Name()) : std::string_view(), 64);
  w.WriteU8(p.Menus().Open1IsOpen() ? 1 : 0);
  // 3 padding bytes and the two 32-bit menu state values, all written as zero.
  w.WriteZeros(3 + 8);
  const auto voice = p.Sound().ReplayReference();
  // The reference is zero-padded to kVoiceReferenceSize, so the image ends at a fixed length after
  // the menu record.
  w.WriteBytes(voice);
  w.WriteZeros(kVoiceReferenceSize - voice.size());

  image_ = std::move(w.bytes());
  p.SetPausedQuietly(was_paused);
}

bool SaveStateImage::SaveState(const std::string& path, std::optional<std::string_view> summary) {
  Build(summary);
  // image_ keeps the built image even when the write fails.
  return WriteFileReplacing(path, image_);
}

// ---- restoring

bool SaveStateImage::RestoreState(const std::string& path) {
  std::vector<uint8_t> bytes;
  // An unreadable file returns false before the player is touched.
  if (!ReadFileWhole(path, bytes)) return false;
  return RestoreImage(bytes);
}

bool SaveStateImage::RestoreImage(std::span<const uint8_t> image) {
  TScnPlay& p = player_;
  // The player is stopped before any check, so a file that fails the checks below still leaves the
  // player stopped.
  p.StopForRestore();
  // A saved game holds at least the current position's call record.
  if (image.size() < kSaveFixedSize + kCallRecordSize || !std::equal(kMagic, kMagic + 4, image.begin())) return false;

  ByteReader r(image);
  // Only the title is read from the header; the date, summary, colours and thumbnail are skipped.
  r.Seek(kSaveTitleOffset);
  p.SetSceneName(ReadField(r, 64));
  r.Seek(kSaveRegistersOffset);
  for (int16_t& reg : p.Variables().Registers) reg = r.ReadI16LE();
  for (uint8_t& flag : p.Variables().Flags) flag = r.ReadU8();
  const uint32_t write_index = r.ReadU32LE();
  const uint32_t count = r.ReadU32LE();
  auto lines = r.ReadBytes(p.History().Lines().size());
  std::copy(lines.begin(), lines.end(), p.History().Lines().begin());
  // The count is capped at kHistoryLines; write_index is passed on as read.
  p.History().SetIndexes(write_index, static_cast<int>(std::min<uint32_t>(count, kHistoryLines)));

  StateBlock block;
  In in(r);
  StateBlockFields(in, block);
  // Gives false if the bytes ran out anywhere up to the end of the state block.
  if (!r.ok()) return false;
  p.Menus().selected_item = block.selected_item;

  // Call records: the current position first, then the calls from the oldest; never more than
  // the file holds.
  const size_t in_file = (image.size() - kSaveFixedSize) / kCallRecordSize;
  // A count below 1 becomes 1, and a count above the records present becomes in_file; for example,
  // a count of 5 in a file with 3 records restores 3.
  const size_t calls = std::min<size_t>(std::clamp<int32_t>(block.call_count, 1, INT32_MAX), in_file);
  const std::string file = ReadField(r, 128);
  // A negative position becomes 0.
  const uint32_t position = static_cast<uint32_t>(std::max(r.ReadI32LE(), 0));
  // A missing scenario file stops here, with the player already stopped.
  if (!p.RestoreFile(file, position)) return false;
  for (size_t i = 1; i < calls; ++i) {
    std::string name = ReadField(r, 128);
    const int32_t offset = r.ReadI32LE();
    p.RestoreCall(std::move(name), static_cast<uint32_t>(std::max(offset, 0)));
  }
  // Seeks past the calls records that were read, to where Build writes the menu record.
  r.Seek(kSaveCallsOffset + calls * kCallRecordSize);
  const std::string menu = ReadField(r, 64);
  const uint8_t menu_shown = r.ReadU8();
  // Skips the padding and the two menu state values, which are not read back.
  r.Skip(11);
  auto voice = r.ReadBytes(kVoiceReferenceSize);

  p.PrepareAfterRestore();
  p.Pictures().RestoreSlots(block.slots);
  if (!menu.empty()) {
    p.Menus().Open1(menu);
    if (!menu_shown) p.Menus().Close1();
  }
  // A short voice reference is ignored.
  if (voice.size() == kVoiceReferenceSize) p.Sound().SetReplayReference(voice);
  p.Windows().Restore(block.window_count, block.window_index, block.windows);
  p.CallFileLoaded();
  p.Pictures().CopyBackgroundToScreen();
  p.Pictures().RestoreOverlays(std::vector<OverlayRecord>(
      block.overlays.begin(), block.overlays.begin() + std::clamp(block.overlay_count, 0, kMaxOverlays)));
  std::vector<tagSBUTTON> buttons;
  for (int i = 0; i < std::clamp(block.button_count, 0, kMaxScriptButtons); ++i) {
    const ButtonRecord& b = block.buttons[i];
    // The last value, not held in the record, is set to 0.
    buttons.push_back(tagSBUTTON{b.resource.data(), b.label.data(), b.target.data(), b.x, b.y, b.left, b.top, b.right,
                                 b.bottom, b.kind, 0});
  }
  p.Buttons().Restore(std::move(buttons));
  const int16_t track = p.Register(kMusicRegister);
  // A track of 0 restarts no music.
  if (track != 0) p.Sound().Music('P', track);
  // The player resumes in the state saved in the block.
  p.ResumeAfterRestore(block.state);
  return true;
}

}  // namespace tessel
