// Message windows of the scenario player: the open windows and the current one, each window's
// page of text records, speakers and faces, the character-by-character reveal with its markup,
// the click, page and corner waits with their cursor animations, and hiding the window by click.
//
// The player's record handlers call the operations below; the run state they change (state code,
// countdown, reveal speed and counter, dirty flags) is the player's. A window draws into the
// compositor's text box of its name; without a compositor (bare headless runs) or without text
// boxes the windows keep all their state and draw nothing.
//
// Implemented in message_windows.cpp (records, selecting and closing, text and speaker records,
// hiding, redrawing, the window's pictures), message_reveal.cpp (markup, layout and the reveal)
// and message_waits.cpp (the waits and the cursor animations).
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/rect.h"

namespace tessel {

class TScnPlay;
class TDIBBox;
class TDIBUnit;
struct tagTXTLAYOUT;
struct SOANM;

inline constexpr int kMaxMessageWindows = 8;
inline constexpr size_t kPageBufferSize = 2051;
inline constexpr size_t kWindowRecordSize = 2196;  // bytes of one record in the saved state
inline constexpr uint32_t kWindowFrameDrawn = 1u;  // flags bit 0: the frame has been drawn
inline constexpr uint32_t kWindowPageEnded = 2u;   // flags bit 1: the next text starts a new page
inline constexpr uint8_t kDefaultTextColor = 15;
inline constexpr uint8_t kSpeakerColor = 9;  // speaker lines of frameless windows
inline constexpr uint8_t kNameColor = 6;     // the name box
inline constexpr uint8_t kLinkColor = 5;     // link words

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
  // State 2: reveals the next characters, one every `speed` + 1 frames (0, or `skip`, reveals at
  // once), and returns the state the player goes to next (2 while the text goes on).
  int Reveal(int speed, bool skip);
  void ClickWait();   // state 11
  void PageWait();    // state 12
  void CornerWait();  // state 18

  // ---- called by Advance and by other components
  void StopClickCursor();
  void StopPageCursor();
  // Leaving a page wait: the page is emptied (layout, line state and page buffer); when part of the
  // current text is still to come, the window is cleared and that part starts the new page.
  void EmptyPage();
  // Shows the rest of a text being revealed at once (button clicks, history, save).
  void CompleteReveal();
  // Starts the count of frames between revealed characters afresh (a changed text speed, reading
  // resumed after a wait).
  void RestartRevealPace() { reveal_counter_ = 0; }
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
  // A restored game's window records: frame pictures grabbed before are forgotten, each window is
  // drawn again as it was (frame, page text, and for the current one its name and face) and
  // window `current` made current (page ends are recomputed from the stored records).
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
  // Screen position of the running click or page cursor.
  Point ClickCursorPosition() const { return click_cursor_at_; }
  Point PageCursorPosition() const { return page_cursor_at_; }
  // Reveal progress of the current text: bytes of the text consumed so far, and lines completed.
  size_t RevealIndex() const { return reveal_index_; }
  const std::string& RevealText() const { return reveal_text_; }
  int LineCount() const { return line_count_; }
  // Text of the current page as revealed so far (characters drawn, markup removed).
  const std::string& ShownText() const { return shown_text_; }
  // The compositor text box of the current window; none without one.
  tagTXTLAYOUT* CurrentBox() const;

 private:
  MessageWindowRecord& Current() { return records_[current_]; }
  tagTXTLAYOUT* BoxOf(int index) const;
  TDIBBox* Compositor() const;
  void StartPage(std::string_view first_text);
  // The text boxes of the open windows lose their name, face and in-use mark, and the windows'
  // frames, page text, reveal and name plate state go; records, count and current are left to the
  // caller.
  void ReleaseWindows();
  // The text being revealed, the pen and the link words of the page go.
  void ClearPageState();
  // RedrawAll; with `only_drawn_frames` windows whose frame had not been drawn are left out.
  void RedrawWindows(bool only_drawn_frames);
  void TurnPage();  // auto mode and skipping in state 12
  void StoreRecord(uint8_t opcode, std::string_view text);

  // ---- the window's pictures (message_windows.cpp)
  TDIBUnit* Background() const;  // the player's background unit "Bg", none when absent
  // Copies the background over an area of the screen (right and bottom exclusive); whole screen
  // when `area` is none.
  void RestoreBackground(const Rect* area);
  // Copies over an area what lies there without text, name or face: the saved frame picture of
  // the current window where it covers the area, the background elsewhere.
  void RestoreUnderWindow(const Rect& area);
  // Blends the frame picture of window `index` onto the background and keeps the result.
  void DrawFrame(int index);
  // Puts the kept frame picture of window `index` back on the screen; false when there is none.
  bool RedrawFrame(int index);
  // Adds what was written on the screen since last asked to every window's account (touched_).
  void CollectTouched();
  // Name box and face of the current framed window, when they changed.
  void DrawDecor(bool force);
  tagTXTLAYOUT* NameBox(const tagTXTLAYOUT* box) const;
  void ReleaseFace(tagTXTLAYOUT* box);
  void LoadFace(tagTXTLAYOUT* box, std::string_view face);

  // ---- layout (message_reveal.cpp)
  // Puts the pen at the start of the page (row 0, the box's alignment for `first_text`).
  void ResetPen(std::string_view first_text);
  // Moves the pen to the next line.
  void NewLine();
  // Draws one character (two-byte when `wide`) at the pen in `color`, breaking the line first when
  // it is due; link words collect it.
  void PutChar(uint32_t code, bool wide, int color, bool draw);
  void StartLink(int chars);
  void FinishLink();
  // Lays the bytes [0, limit) of a stored text out again (redraw); `complete` when the whole text
  // had been revealed, so that its end moves to the next line as the reveal did.
  void LayOutStored(std::string_view text, size_t limit, bool complete, int color);
  void LayOutSpeaker(std::string_view name, bool draw);
  // Lays out the stored page of window `index`.
  void LayOutPage(int index);

  // ---- cursors (message_waits.cpp)
  bool EnsureCursors();
  void StartCursor(SOANM* cursor, int x, int y);
  void StepCursor(SOANM* cursor);
  void StopCursor(SOANM* cursor);

  TScnPlay& player_;
  std::array<MessageWindowRecord, kMaxMessageWindows> records_{};
  std::array<std::string, kMaxMessageWindows> names_{};  // text box name of each record
  // Screen area under each framed window with its frame drawn ("WinUnit"), per record.
  std::array<std::unique_ptr<TDIBUnit>, kMaxMessageWindows> frames_;
  // Per record, the screen area written since its frame was last drawn or put back (inclusive edges,
  // empty when left > right): outside it the screen still shows the kept frame picture. The message
  // windows are the one reader of the screen's Touched rectangle.
  std::array<Rect, kMaxMessageWindows> touched_;
  int count_ = 0;
  int current_ = 0;
  bool frameless_ = false;
  bool visible_ = false;
  uint8_t text_color_ = kDefaultTextColor;
  std::string speaker_;

  // The text being revealed and the layout of the current page.
  std::string reveal_text_;
  size_t reveal_index_ = 0;
  size_t reveal_base_ = 0;        // byte of reveal_text_ where its stored page record starts
  int64_t reveal_record_ = -1;    // page buffer offset of that record; -1 when not stored
  bool reveal_complete_ = false;  // the end of the text has been reached
  int reveal_counter_ = 0;        // frames waited since the last revealed character
  int line_count_ = 0;
  int column_ = 0;                // half-width columns used in the current line
  bool pending_newline_ = false;  // the next character starts a new line
  std::string shown_text_;
  // Link word being drawn: characters still to come, the word, its areas (one per line).
  int link_left_ = 0;
  std::string link_word_;
  std::vector<Rect> link_areas_;

  // Name box and face as drawn last (areas to restore; empty when nothing is drawn).
  bool decor_dirty_ = false;
  Rect name_area_{};
  Rect face_area_{};

  // Cursor animations and the screen under them.
  std::unique_ptr<SOANM> click_cursor_;
  std::unique_ptr<SOANM> page_cursor_;
  std::unique_ptr<TDIBUnit> cursor_back_;
  bool cursors_tried_ = false;  // the cursor file was looked for since the last Reset
  bool click_cursor_running_ = false;
  bool page_cursor_running_ = false;
  Point click_cursor_at_{};
  Point page_cursor_at_{};

  // The screen as it was when the player hid the window.
  std::unique_ptr<TDIBUnit> hidden_screen_;
};

}  // namespace tessel
