// Message windows: window records and page buffers, the reveal of text with its markup, and the
// click, page and corner waits. This version keeps every record and the whole state machine of the
// windows; drawing into the compositor's text boxes is added on top of it.
//
// Sections: records; selecting and closing; text, line ends and speakers; reveal; waits; hiding.
#include "scenario/message_windows.h"

#include <algorithm>
#include <cstring>

#include "common/text.h"
#include "scenario/backlog.h"
#include "scenario/picture_commands.h"
#include "scenario/scenario_sound.h"
#include "scenario/scn_play.h"
#include "scenario/script_buttons.h"

namespace tessel {
namespace {

// Opcode of the text records that ShowText appends to a window's page; Restore recognises the
// current window's text by it when rebuilding the shown text.
constexpr uint8_t kOpText = 0x09;
// Opcode of the speaker records appended to the page in frameless mode, where no face field is
// kept.
constexpr uint8_t kOpSpeaker = '%';

// "【" + name + "】" in CP932, cut to fit a 64-byte field with its zero byte.
std::string SpeakerText(std::string_view name) {
  // The name is cut at 63 - 4 = 59 bytes, the 4 being the two two-byte brackets, so with the zero
  // byte the result fits 64. A two-byte character is never split: one starting at byte 58 would
  // end at 60 > 59, so the cut stops at 58. A lead byte with no trail after it counts as one byte.
  std::string out = "\x81\x79";
  std::string cut(name);
  size_t keep = 0;
  while (keep < cut.size()) {
    size_t step = IsCp932LeadByte(static_cast<unsigned char>(cut[keep])) && keep + 1 < cut.size() ? 2 : 1;
    if (keep + step > 63 - 4) break;
    keep += step;
  }
  out.append(cut, 0, keep);
  out += "\x81\x7A";
  return out;
}

template <size_t N>
void CopyField(std::array<char, N>& field, std::string_view text) {
  // Zero-filled first and given at most N - 1 bytes, so the field always ends in a zero byte;
  // Restore relies on this when it reads the speaker field as a C string.
  field.fill(0);
  if (!text.empty()) std::memcpy(field.data(), text.data(), std::min(text.size(), N - 1));
}

// Built once on first use and kept for every later close of the sub-window.
const std::string& SubWindowName() {
  static const std::string name = Utf8ToCp932("サブ").value_or("");
  return name;
}

}  // namespace

bool MessageWindowRecord::AppendRecord(std::span<const uint8_t> record) {
  // Testing page_end against the size first keeps page.size() - page_end from wrapping. On false
  // the page and page_end are left untouched, and callers then do not count the record.
  if (page_end > page.size() || record.size() > page.size() - page_end) return false;
  std::memcpy(page.data() + page_end, record.data(), record.size());
  page_end += static_cast<uint32_t>(record.size());
  return true;
}

MessageWindows::MessageWindows(TScnPlay& player) : player_(player) {}
MessageWindows::~MessageWindows() = default;

// Ends with Select(""), so after a reset there is exactly one window, at index 0, with a blank
// record and an empty name.
void MessageWindows::Reset() {
  records_ = {};
  for (auto& name : names_) name.clear();
  count_ = 0;
  current_ = 0;
  frameless_ = false;
  visible_ = false;
  text_color_ = kDefaultTextColor;
  speaker_.clear();
  reveal_text_.clear();
  reveal_index_ = 0;
  line_count_ = 0;
  shown_text_.clear();
  PrepareCursors();
  Select("");
}

void MessageWindows::PrepareCursors() {
  click_cursor_running_ = false;
  page_cursor_running_ = false;
  cursors_ready_ = true;
}

// ---- selecting and closing

void MessageWindows::SelectRecord(std::string_view argument) {
  // A frameless window draws over the picture, so the background is copied back before any window
  // changes.
  if (frameless_) player_.Pictures().CopyBackgroundToScreen();
  // "-name" closes the window called name; any other argument, including an empty one, selects it.
  if (!argument.empty() && argument[0] == '-') {
    Close(argument.substr(1));
  } else {
    Select(argument);
  }
}

void MessageWindows::Select(std::string_view name) {
  line_count_ = 0;
  frameless_ = false;
  // Select never adds a window; it only creates window 0 when none exists and otherwise reuses the
  // current slot, blanking its record and renaming it.
  if (count_ == 0) {
    current_ = 0;
    count_ = 1;
  }
  MessageWindowRecord& rec = Current();
  rec = MessageWindowRecord{};
  rec.box_id = -1;
  rec.index = static_cast<int16_t>(current_);
  rec.page_end = 0;
  names_[current_] = std::string(name);
}

// Only the first window with the given name is removed and later ones move down one slot; an
// unknown name changes nothing. current_ keeps its number unless it falls past the end, e.g. count
// 3 with current 2, closing index 0, leaves count 2 and current 1.
void MessageWindows::Close(std::string_view name) {
  for (int i = 0; i < count_; ++i) {
    if (names_[i] != name) continue;
    for (int j = i; j + 1 < count_; ++j) {
      records_[j] = records_[j + 1];
      names_[j] = std::move(names_[j + 1]);
    }
    --count_;
    records_[count_] = MessageWindowRecord{};
    names_[count_].clear();
    if (current_ >= count_) current_ = std::max(0, count_ - 1);
    player_.MarkDirty();
    return;
  }
}

void MessageWindows::CloseSubWindow() { Close(SubWindowName()); }

// ---- text, line ends and speakers

void MessageWindows::BeginMessage() {
  // Zeroing text_records makes the next ShowText start a new page; a frameless window keeps its
  // count, so its records build up across messages.
  if (count_ == 0) Select("");
  if (!frameless_) Current().text_records = 0;
}

void MessageWindows::StartPage() {
  player_.Buttons().ReleaseHotZones();
  MessageWindowRecord& rec = Current();
  // Framed: the drawn hooks run only on the first page after Select or ClearVisibleMarks, which is
  // while kWindowFrameDrawn is still clear. Frameless: the background is restored on every page.
  if (!frameless_) {
    if (!(rec.flags & kWindowFrameDrawn)) {
      visible_ = true;
      player_.MarkStatusDirty();
      if (player_.hooks.WindowDrawn) player_.hooks.WindowDrawn(player_);
      player_.CallSkipOrAutoChanged();
      player_.CallWindowVisibility(visible_);
    }
  } else {
    player_.Pictures().CopyBackgroundToScreen();
    player_.CallFileLoaded();
    visible_ = true;
    player_.RecomputeHover();
  }
  player_.SetRevealSpeed(player_.NextRevealSpeed());
  // Sets the frame-drawn flag so later pages skip the hooks, and clears page-ended for the new
  // page.
  rec.flags = (rec.flags & ~kWindowPageEnded) | kWindowFrameDrawn;
  rec.ClearPage();
  line_count_ = 0;
  shown_text_.clear();
}

void MessageWindows::ShowText(std::string_view text) {
  if (count_ == 0) Select("");
  if (Current().text_records == 0) StartPage();
  std::vector<uint8_t> record;
  record.reserve(text.size() + 3);
  // Record layout: length byte, opcode, text, zero byte; a 10-byte text gives a 13-byte record.
  record.push_back(static_cast<uint8_t>(text.size() + 3));
  record.push_back(kOpText);
  record.insert(record.end(), text.begin(), text.end());
  record.push_back(0);
  if (Current().AppendRecord(record)) ++Current().text_records;
  reveal_text_ = std::string(text);
  reveal_index_ = 0;
  // Resetting the counter makes the first Reveal of the new text wait a full speed period.
  player_.RevealCounter() = 0;
  player_.MarkDirty();
}

// Returns false exactly once after a "/n" and consumes that flag; it returns true otherwise, and
// also when there are no windows.
bool MessageWindows::EndLine() {
  if (count_ == 0) return true;
  MessageWindowRecord& rec = Current();
  rec.flags |= kWindowPageEnded;
  if (rec.no_wait) {
    rec.no_wait = 0;
    return false;
  }
  return true;
}

void MessageWindows::Speaker(std::string_view name, std::string_view face) {
  if (count_ == 0) Select("");
  MessageWindowRecord& rec = Current();
  // An empty name clears both the speaker and the face.
  if (name.empty()) {
    rec.speaker.fill(0);
    rec.face.fill(0);
    speaker_.clear();
    player_.MarkDirty();
    return;
  }
  speaker_ = std::string(name);
  const std::string shown = SpeakerText(name);
  CopyField(rec.speaker, shown);
  if (frameless_) {
    std::vector<uint8_t> record;
    // A 300-byte name keeps 252 bytes, giving a record of 1 + 1 + 252 + 1 = 255 bytes, the most a
    // length byte can hold.
    record.push_back(static_cast<uint8_t>(std::min<size_t>(name.size() + 3, 255)));
    record.push_back(kOpSpeaker);
    record.insert(record.end(), name.begin(), name.begin() + std::min<size_t>(name.size(), 252));
    record.push_back(0);
    if (rec.AppendRecord(record)) ++rec.text_records;
    player_.MarkDirty();
    return;
  }
  if (face.empty()) {
    rec.face.fill(0);
  } else {
    CopyField(rec.face, face);
  }
  player_.MarkDirty();
}

// ---- reveal

void MessageWindows::Reveal() {
  const int speed = player_.RevealSpeed();
  // With speed s, one character comes every s + 1 calls. With speed 3 the counter goes 0, 1, 2, 3
  // over three calls, and the fourth call resets it and reveals.
  if (speed > 0) {
    int& counter = player_.RevealCounter();
    if (counter < speed) {
      ++counter;
      return;
    }
    counter = 0;
  }
  // Speed 0 or a skipping frame reveals up to 256 characters in one call. The loop also stops as
  // soon as an escape leaves the revealing state.
  const int chars = (speed == 0 || player_.SkipThisFrame()) ? 256 : 1;
  const std::string& t = reveal_text_;
  const bool skip = player_.SkipThisFrame();
  for (int n = 0; n < chars && player_.State() == kStateRevealing; ++n) {
    if (reveal_index_ >= t.size()) {
      // The end of the text counts as a line and returns the player to reading.
      ++line_count_;
      player_.SetState(kStateReading);
      break;
    }
    const unsigned char c = static_cast<unsigned char>(t[reveal_index_]);
    if (c == '/') {
      const char next = reveal_index_ + 1 < t.size() ? t[reveal_index_ + 1] : '\0';
      // A '/' as the last byte is dropped on its own.
      if (next == '\0') {
        ++reveal_index_;
        continue;
      }
      reveal_index_ += 2;
      MessageWindowRecord& rec = Current();
      // "/c" waits for a click and "/p" for a page, unless skipping. "/n" ends the page without a
      // wait. "/r" waits for a page without marking it ended. Any other escape letter is dropped.
      switch (next) {
        case 'c':
          ++line_count_;
          if (skip) {
            player_.SetState(kStateReading);
          } else {
            player_.SetState(kStateClickWait);
          }
          break;
        case 'p':
          rec.flags |= kWindowPageEnded;
          rec.no_wait = 0;
          if (skip) {
            player_.SetState(kStateReading);
            // While skipping, a "/p" also zeroes text_records, so the next ShowText starts a fresh
            // page.
            rec.text_records = 0;
          } else {
            player_.SetState(kStatePageWait);
          }
          break;
        case 'n':
          rec.flags |= kWindowPageEnded;
          rec.no_wait = 1;
          player_.SetState(kStateReading);
          break;
        case 'r':
          player_.SetState(kStatePageWait);
          break;
        default:
          break;
      }
      continue;
    }
    if ((c == '[' || c == '<') && reveal_index_ + 2 < t.size() && t[reveal_index_ + 1] >= '0' &&
        t[reveal_index_ + 1] <= '9' && t[reveal_index_ + 2] >= '0' && t[reveal_index_ + 2] <= '9') {
      // A link word ("[" d1 d2 reading "]" then d1 two-byte characters) or a reading ("<" d1 d2
      // reading ">" over the next d1 characters): the reading is passed over here, the characters
      // it belongs to are revealed as usual.
      const char close = c == '[' ? ']' : '>';
      size_t end = t.find(close, reveal_index_ + 3);
      // A reading without its closing character swallows the rest of the text.
      reveal_index_ = end == std::string::npos ? t.size() : end + 1;
      continue;
    }
    // Any other byte, including a "[" or "<" without its two digits, is a character of its own.
    const size_t len = IsCp932LeadByte(c) && reveal_index_ + 1 < t.size() ? 2 : 1;
    shown_text_.append(t, reveal_index_, len);
    reveal_index_ += len;
  }
  player_.MarkDirty();
}

void MessageWindows::CompleteReveal() {
  // Bounded: every step consumes at least one byte of the text or leaves state 2.
  for (size_t guard = 0; player_.State() == kStateRevealing && guard <= reveal_text_.size() + 1; ++guard) {
    const int saved_speed = player_.RevealSpeed();
    player_.SetRevealSpeed(0);
    Reveal();
    player_.SetRevealSpeed(saved_speed);
  }
}

// ---- waits

void MessageWindows::ClickWait() {
  // Under skip the cursor is not started and nothing is redrawn, but auto mode still counts down.
  if (!player_.SkipThisFrame()) {
    if (!click_cursor_running_) {
      click_cursor_running_ = true;
      // In auto mode with no voice, the first frame sets 15 and decrements to 14, and the
      // fifteenth frame reaches 0 and advances. Setting 4 leaves a short countdown behind.
      player_.SetCountdown(player_.AutoMode() ? 15 : 0);
      if (player_.hooks.WaitBegan) player_.hooks.WaitBegan(player_, kWaitBeganClick);
    }
    player_.MarkDirty();
  }
  if (player_.AutoMode()) {
    if (player_.Countdown() > 0) player_.SetCountdown(player_.Countdown() - 1);
    if (player_.Countdown() == 0 && !player_.Sound().VoicePlaying()) {
      player_.SetCountdown(4);
      player_.Advance();
      StopClickCursor();
    }
  }
}

void MessageWindows::PageWait() {
  // While skipping, each call turns the page at once and stops a cursor that an earlier frame
  // started.
  line_count_ = 0;
  if (player_.SkipThisFrame()) {
    if (page_cursor_running_) StopPageCursor();
    TurnPage();
    return;
  }
  if (!page_cursor_running_) {
    page_cursor_running_ = true;
    // With AutoWait 30 the countdown is 60, and the page turns on the sixtieth frame once no voice
    // plays.
    player_.SetCountdown(player_.AutoMode() ? 2 * player_.AutoWait() : 0);
    if (player_.hooks.WaitBegan) player_.hooks.WaitBegan(player_, kWaitBeganClick);
  }
  player_.MarkDirty();
  if (player_.AutoMode()) {
    if (player_.Countdown() > 0) player_.SetCountdown(player_.Countdown() - 1);
    if (player_.Countdown() == 0 && !player_.Sound().VoicePlaying()) TurnPage();
  }
}

void MessageWindows::TurnPage() {
  // With no windows only the state, speed and replay reference change; otherwise the speaker field
  // and the page are cleared for the next page.
  player_.SetState(kStateReading);
  player_.SetRevealSpeed(player_.NextRevealSpeed());
  player_.Sound().ClearReplayReference();
  StopPageCursor();
  if (count_ > 0) {
    MessageWindowRecord& rec = Current();
    rec.speaker.fill(0);
    rec.ClearPage();
  }
}

void MessageWindows::CornerWait() {
  // No countdown is set, so in this file a corner wait never ends by itself.
  if (!page_cursor_running_) page_cursor_running_ = true;
  player_.MarkDirty();
}

// A redraw is asked only when a cursor was actually running.
void MessageWindows::StopClickCursor() {
  if (click_cursor_running_) player_.MarkDirty();
  click_cursor_running_ = false;
}

void MessageWindows::StopPageCursor() {
  if (page_cursor_running_) player_.MarkDirty();
  page_cursor_running_ = false;
}

// The page records stay; only the shown text, the line count and the page-end marks are cleared.
void MessageWindows::EmptyPage() {
  shown_text_.clear();
  line_count_ = 0;
  if (count_ > 0) {
    Current().flags &= ~kWindowPageEnded;
    Current().no_wait = 0;
  }
}

// ---- hiding and redrawing

bool MessageWindows::CanHide() const { return frameless_ || visible_; }

void MessageWindows::Hide() {
  // Nothing happens when the player already hid the window, or when there is nothing to hide, i.e.
  // the window is neither frameless nor visible.
  if (player_.WindowHidden() || !CanHide()) return;
  player_.SetWindowHidden(true);
  StopClickCursor();
  StopPageCursor();
  player_.Pictures().CopyBackgroundToScreen();
  visible_ = false;
  if (player_.hooks.WindowShownByPlayer) player_.hooks.WindowShownByPlayer(0);
  player_.CallWindowVisibility(false);
  player_.MarkDirty();
}

void MessageWindows::Show() {
  // Undoes only a hide by Hide(), which is tracked by the player's hidden flag.
  if (!player_.WindowHidden()) return;
  player_.SetWindowHidden(false);
  visible_ = true;
  if (player_.hooks.WindowShownByPlayer) player_.hooks.WindowShownByPlayer(1);
  player_.RecomputeHover();
  player_.CallWindowVisibility(true);
  player_.MarkDirty();
}

void MessageWindows::SetVisible(bool visible) { visible_ = visible; }

void MessageWindows::RedrawAll() { player_.MarkDirty(); }

void MessageWindows::ClearVisibleMarks() {
  visible_ = false;
  // Clearing kWindowFrameDrawn makes the next StartPage run the window-drawn hooks again.
  for (auto& rec : records_) rec.flags &= ~(kWindowFrameDrawn | kWindowPageEnded);
}

void MessageWindows::Restore(int count, int current,
                             const std::array<MessageWindowRecord, kMaxMessageWindows>& records) {
  records_ = records;
  for (auto& name : names_) name.clear();
  // Out-of-range counts and indices from a save are clamped, and slots past the count are blanked.
  count_ = std::clamp(count, 0, kMaxMessageWindows);
  current_ = count_ > 0 ? std::clamp(current, 0, count_ - 1) : 0;
  for (int i = count_; i < kMaxMessageWindows; ++i) records_[i] = MessageWindowRecord{};
  frameless_ = false;
  reveal_text_.clear();
  reveal_index_ = 0;
  line_count_ = 0;
  shown_text_.clear();
  speaker_.clear();
  for (int i = 0; i < count_; ++i) {
    MessageWindowRecord& rec = records_[i];
    // The page end lies behind the last stored record; a record that does not fit ends the walk.
    uint32_t end = 0;
    // page_end is rebuilt by walking text_records records: records of 13 and 8 bytes give 21. A
    // length under 2, or one running past the page, stops the walk there.
    for (int n = 0; n < rec.text_records && end < rec.page.size(); ++n) {
      const uint8_t len = rec.page[end];
      if (len < 2 || len > rec.page.size() - end) break;
      if (i == current_ && rec.page[end + 1] == kOpText) {
        const uint8_t* text = rec.page.data() + end + 2;
        const size_t max = len - 2;
        const void* zero = std::memchr(text, 0, max);
        std::string_view t(reinterpret_cast<const char*>(text), zero ? static_cast<const uint8_t*>(zero) - text : max);
        for (size_t k = 0; k < t.size(); ++k) {
          // Each '/' is dropped together with the byte after it, so "/c" and "/p" leave no trace
          // in the shown text.
          if (t[k] == '/' && k + 1 < t.size()) {
            ++k;
          } else {
            shown_text_ += t[k];
          }
        }
      }
      end += len;
    }
    rec.page_end = end;
  }
  if (count_ > 0) {
    const std::string_view shown(records_[current_].speaker.data());
    // "【name】": the name between the two brackets.
    if (shown.size() >= 4) speaker_ = std::string(shown.substr(2, shown.size() - 4));
    visible_ = true;
    if (player_.hooks.WindowDrawn) player_.hooks.WindowDrawn(player_);
    player_.CallSkipOrAutoChanged();
  }
  player_.MarkDirty();
}

// True while bytes of the current text remain unrevealed; Restore and ShowText reset it.
bool MessageWindows::RevealPending() const { return reveal_index_ < reveal_text_.size(); }

}  // namespace tessel
