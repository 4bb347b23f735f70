// History ring of the last 256 lines and the open/close/scroll logic of the backlog view; the
// view's drawing (dimmed scene, scroll bar, voice frames) is added on top of it.
#include "scenario/backlog.h"

#include <algorithm>
#include <cstring>

#include "common/text.h"
#include "scenario/message_windows.h"
#include "scenario/scenario_sound.h"
#include "scenario/scn_play.h"

namespace tessel {
namespace {

constexpr size_t kMaxSpeakerName = 58;

// Length of the longest prefix of `text` of at most `max` bytes that ends on a character boundary.
size_t CutLength(std::string_view text, size_t max) {
  // Walks whole characters: a CP932 lead byte with a byte after it counts as 2, anything else as
  // 1. With max 3 and text of one byte then a 2-byte character then one byte, keep goes 1, 3, and
  // the last byte would make 4, so 3 is returned.
  size_t keep = 0;
  while (keep < text.size()) {
    size_t step = IsCp932LeadByte(static_cast<unsigned char>(text[keep])) && keep + 1 < text.size() ? 2 : 1;
    if (keep + step > max) break;
    keep += step;
  }
  return keep;
}

}  // namespace

Backlog::Backlog(TScnPlay& player) : player_(player) {}
Backlog::~Backlog() = default;

void Backlog::Add(std::span<const uint8_t> line) {
  // The slot index is modulo 256, and count_ saturates at 256 while write_index_ wraps, so once
  // full each Add overwrites the oldest line.
  auto& slot = lines_[write_index_ % kHistoryLines];
  // Clearing first leaves zero bytes after a shorter line, which mark where its text ends.
  slot.fill(0);
  if (!line.empty()) std::memcpy(slot.data(), line.data(), std::min(line.size(), kHistoryLineSize));
  write_index_ = (write_index_ + 1) % kHistoryLines;
  count_ = std::min(count_ + 1, kHistoryLines);
}

void Backlog::AddText(std::string_view text) {
  // Capped at 63 bytes so a zero byte always ends the stored text.
  const size_t len = CutLength(text, kHistoryLineSize - 1);
  Add(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), len));
}

void Backlog::AddPageSeparator() {
  static constexpr uint8_t kSlash[] = {'/'};
  Add(kSlash);
}

void Backlog::AddSpeaker(std::string_view name, std::span<const uint8_t> voice) {
  std::array<uint8_t, kHistoryLineSize> line{};
  size_t p = 0;
  line[p++] = '%';
  line[p++] = 0x81;  // "【"
  line[p++] = 0x79;
  // The name fills p from 3; the two closing bytes and the zero give p = len + 6.
  const size_t len = CutLength(name, kMaxSpeakerName);
  if (len > 0) std::memcpy(line.data() + p, name.data(), len);
  p += len;
  line[p++] = 0x81;  // "】"
  line[p++] = 0x7A;
  line[p++] = 0;
  // A voice is attached when the last four bytes of its reference are not all zero; the reference
  // is stored whole only when it fits the line.
  const bool has_voice = voice.size() >= kVoiceReferenceSize &&
                         std::any_of(voice.begin() + 16, voice.begin() + 20, [](uint8_t b) { return b != 0; });
  // The '#' and 20 bytes fit only when p is at most 43, that is, a name of at most 37 bytes; a
  // longer name leaves the line without its voice.
  if (has_voice && p + 1 + kVoiceReferenceSize <= kHistoryLineSize) {
    line[p++] = '#';
    std::memcpy(line.data() + p, voice.data(), kVoiceReferenceSize);
  }
  Add(line);
}

void Backlog::Clear() {
  for (auto& line : lines_) line.fill(0);
  write_index_ = 0;
  count_ = 0;
  scroll_ = 0;
}

std::optional<std::span<const uint8_t, kHistoryLineSize>> Backlog::Line(int i) const {
  if (count_ == 0 || i < 0 || i >= count_) return std::nullopt;
  // The oldest held line sits count_ slots behind write_index_. With write_index_ 3 and count_ 3,
  // i 0 gives (3 + 256 - 3) % 256 = 0.
  const uint32_t slot = (write_index_ + kHistoryLines - count_ + static_cast<uint32_t>(i)) % kHistoryLines;
  return std::span<const uint8_t, kHistoryLineSize>(lines_[slot]);
}

void Backlog::SetIndexes(uint32_t write_index, int count) {
  write_index_ = write_index % kHistoryLines;
  // Restored values are brought back into 0..255 and 0..256.
  count_ = std::clamp(count, 0, kHistoryLines);
}

// ---- view

void Backlog::Toggle() {
  if (open_) {
    Close();
  } else if (count_ > 0) {
    Open();
  }
}

void Backlog::Open() {
  if (open_ || count_ == 0) return;
  player_.SetPaused(true);
  player_.Windows().CompleteReveal();
  // The current replay reference is kept so that Close can put it back.
  saved_voice_.assign(player_.Sound().ReplayReference().begin(), player_.Sound().ReplayReference().end());
  player_.Windows().StopClickCursor();
  player_.Windows().StopPageCursor();
  player_.CallWindowVisibility(false);
  open_ = true;
  // The view opens on the newest line: 10 lines held give 9.
  scroll_ = std::max(0, count_ - 1);
  player_.MarkDirty();
}

void Backlog::Close() {
  if (!open_) return;
  // The saved reference is restored before the player is unpaused.
  player_.Sound().SetReplayReference(saved_voice_);
  open_ = false;
  player_.SetPaused(false);
  if (player_.hooks.BacklogClosed) player_.hooks.BacklogClosed(player_);
  player_.CallWindowVisibility(true);
  player_.CallSkipOrAutoChanged();
  player_.DropPendingClick();
  player_.RecomputeHover();
  player_.MarkDirty();
}

void Backlog::ScrollUp() {
  if (open_ && scroll_ > 0) {
    --scroll_;
    player_.MarkDirty();
  }
}

void Backlog::ScrollDown() {
  if (open_) {
    if (scroll_ < std::max(0, count_ - 1)) {
      ++scroll_;
      player_.MarkDirty();
    }
    return;
  }
  // With the view shut, scrolling down advances the player instead, unless it is paused or its
  // window is hidden.
  if (!player_.Paused() && !player_.WindowHidden()) player_.Advance();
}

void Backlog::MouseMove(int x, int y) {}

void Backlog::MouseDown(int button, int x, int y) {
  if (button == 1) Close();
}

void Backlog::MouseUp(int button, int x, int y) {}

}  // namespace tessel
