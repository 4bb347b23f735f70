// Message windows of the scenario player: the open windows and the current one, each window's
// page of text records, speakers and faces, the character-by-character reveal with its markup,
// the click, page and corner waits, and hiding the window by click.
//
// The player's record handlers call the operations below; the run state they change (state code,
// countdown, reveal speed and counter, dirty flags) is the player's.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tessel {

class TScnPlay;

inline constexpr int kMaxMessageWindows = 8;
inline constexpr size_t kPageBufferSize = 2051;
inline constexpr size_t kWindowRecordSize = 2196;  // bytes of one record in the saved state
inline constexpr uint32_t kWindowFrameDrawn = 1u;  // flags bit 0: the frame has been drawn
inline constexpr uint32_t kWindowPageEnded = 2u;   // flags bit 1: the next text starts a new page
inline constexpr uint8_t kDefaultTextColor = 15;

// One message window as kept in the saved state.
struct MessageWindowRecord {
  int16_t box_id = -1;  // compositor text box shown by this window, -1 for none
  int16_t index = 0;
  std::array<char, 64> face{};  // face picture name, zero-terminated
  uint32_t flags = 0;
  int32_t text_records = 0;                     // records in the page buffer; 0: the next text starts a page
  uint8_t no_wait = 0;                          // the next line end does not wait ("/n" markup)
  std::array<char, 64> speaker{};               // "【name】", zero-terminated
  std::array<uint8_t, kPageBufferSize> page{};  // text ('\t') and frameless speaker ('%') records
  uint32_t page_end = 0;                        // where the next record is appended

  // Appends a whole record; false (nothing stored) when it does not fit.
  bool AppendRecord(std::span<const uint8_t> record);
  void ClearPage() {
    text_records = 0;
    page_end = 0;
  }
};

class MessageWindows {
 public:
  explicit MessageWindows(TScnPlay& player);
  ~MessageWindows();

  // A new game: no windows, cursors prepared again, the first window selected.
  void Reset();
  // The cursor animations ("クリック" and "ページ送り") are made ready (or stopped).
  void PrepareCursors();

  // ---- records
  // Read-mark record: the text colour becomes 15; the current window record is selected (made
  // when none exists) and, unless frameless, its text record count becomes 0.
  void BeginMessage();
  // 'L' record: empty selects window 0, "-name" closes that window, otherwise selects it.
  void SelectRecord(std::string_view argument);
  void Select(std::string_view name);
  void Close(std::string_view name);
  // Text record (text already filtered): starts a page when needed, stores the record in the page
  // buffer, lays the text out and restarts the reveal. The player has set state 2.
  void ShowText(std::string_view text);
  // Line-end record in a framed window: marks the page end; true when the player must wait
  // (state 12), false when a "/n" markup cancelled the wait.
  bool EndLine();
  // Speaker record (name already filtered unless empty).
  void Speaker(std::string_view name, std::string_view face);

  // ---- per-frame steps of the waiting states
  void Reveal();      // state 2
  void ClickWait();   // state 11
  void PageWait();    // state 12
  void CornerWait();  // state 18

  // ---- called by Advance and by other components
  void StopClickCursor();
  void StopPageCursor();
  // Leaving a page wait: the text box is emptied and the line state cleared.
  void EmptyPage();
  // Shows the rest of a text being revealed at once (button clicks, history, save).
  void CompleteReveal();
  // Part of the last text is still to be revealed (a click or page wait in its middle); reading
  // resumes only after it has been shown.
  bool RevealPending() const;
  // Hiding and showing by the player's clicks.
  bool CanHide() const;
  void Hide();
  void Show();
  // Closes the window "サブ" (end of a screen transition after '.' 24).
  void CloseSubWindow();
  // Lays every window's stored page out again (after a restore or a screen change).
  void RedrawAll();
  // All windows lose their visible and page marks ('.' 44, window effects).
  void ClearVisibleMarks();
  // A restored game's window records: each page is laid out again and window `current` made
  // current (page ends are recomputed from the stored records).
  void Restore(int count, int current, const std::array<MessageWindowRecord, kMaxMessageWindows>& records);

  // ---- state
  bool Frameless() const { return frameless_; }
  bool Visible() const { return visible_; }
  void SetVisible(bool visible);
  int Count() const { return count_; }
  int CurrentIndex() const { return current_; }
  bool HasCurrent() const { return current_ >= 0 && current_ < count_; }
  MessageWindowRecord& Record(int i) { return records_[i]; }
  const MessageWindowRecord& Record(int i) const { return records_[i]; }
  uint8_t TextColor() const { return text_color_; }
  void SetTextColor(uint8_t color) { text_color_ = color; }
  const std::string& CurrentSpeaker() const { return speaker_; }
  bool ClickCursorRunning() const { return click_cursor_running_; }
  bool PageCursorRunning() const { return page_cursor_running_; }
  // Reveal progress of the current text: bytes of the text consumed so far, and lines completed.
  size_t RevealIndex() const { return reveal_index_; }
  const std::string& RevealText() const { return reveal_text_; }
  int LineCount() const { return line_count_; }
  // Text of the current page as revealed so far (characters drawn, markup removed).
  const std::string& ShownText() const { return shown_text_; }

 private:
  MessageWindowRecord& Current() { return records_[current_]; }
  void StartPage();
  void TurnPage();  // auto mode and skipping in state 12

  TScnPlay& player_;
  std::array<MessageWindowRecord, kMaxMessageWindows> records_{};
  std::array<std::string, kMaxMessageWindows> names_{};  // text box name of each record
  int count_ = 0;
  int current_ = 0;
  bool frameless_ = false;
  bool visible_ = false;
  uint8_t text_color_ = kDefaultTextColor;
  std::string speaker_;
  bool click_cursor_running_ = false;
  bool page_cursor_running_ = false;
  bool cursors_ready_ = false;
  std::string reveal_text_;
  size_t reveal_index_ = 0;
  int line_count_ = 0;
  std::string shown_text_;
};

}  // namespace tessel
