// Message windows of the scenario player: the open windows and the current one, each window's
// page of text records, speakers and faces, the character-by-character reveal with its markup,
// the click, page and corner waits with their cursor animations, and hiding the window by click.
//
// The windows are built with the collaborators they use (WindowParts); the compositor and the
// archives are attached when the player gets them. The player's record handlers and frame call the
// operations below; what the windows ask of the player's run state (state code, countdown, reveal
// speed, the hidden-window flag, dirty flags) and of its hooks is collected as WindowRequests, which
// the player takes and applies after each call (a redraw alone may wait for the end of the frame).
// Where a hook ran in the middle of the windows' work, with drawing after it, the operation is two
// calls around the player's (BeginWait and StepWait, Speaker and DrawSpeakerLine). A window draws
// into the compositor's text box of its name; without a compositor (bare headless runs) or without
// text boxes the windows keep all their state and draw nothing.
//
// Implemented in message_windows.cpp (records, selecting and closing, text and speaker records,
// hiding, redrawing, the window's pictures), message_reveal.cpp (markup, layout and the reveal)
// and message_waits.cpp (the waits and the cursor animations).
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/rect.h"

namespace tessel {

class PictureCommands;
class ScenarioSound;
class ScriptButtons;
class TArcLoad;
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

// What the windows use of the player's: the pictures (the background they restore from), the
// script buttons (the link words of a page), the sound (a page turned by auto mode or skipping
// forgets the voice kept for replay) and the player's hidden-window flag (nothing is drawn while the
// player has hidden the window).
struct WindowParts {
  PictureCommands& pictures;
  ScriptButtons& buttons;
  ScenarioSound& sound;
  const bool& window_hidden;
};

// What the windows ask of the player after a call, applied in the order of the members (within any
// one call, the order in which the windows ask): the screen and the status overlay marked for
// painting; the hidden-window flag set (hiding and showing by the player); the file-loaded hook (a
// frameless page begins), the window-drawn and skip-or-auto hooks (a frame drawn for the first time,
// a restore), the shown-by-player hook (hiding and showing); the hovered button found again; the
// visibility hook; the countdown set and the wait-began hook (a click wait, reason 0: the first frame
// of a click or page wait); the state set with the next text's reveal speed (a page turned by
// itself); an advance (auto mode leaving a click wait).
struct WindowRequests {
  bool redraw = false;
  bool status_dirty = false;
  std::optional<bool> hidden;
  bool file_loaded = false;
  bool window_drawn = false;
  bool skip_or_auto_changed = false;
  std::optional<int> shown_by_player;  // 0 hidden, 1 shown
  bool recompute_hover = false;
  std::optional<bool> visibility;
  std::optional<int> countdown;
  bool wait_began = false;
  std::optional<int> state;
  bool take_reveal_speed = false;
  bool advance = false;
};

// What a wait reads of the player's run state in a frame.
struct WaitFrame {
  bool skip = false;  // skipping this frame
  bool auto_mode = false;
  int auto_wait = 0;           // the auto-mode wait setting: a page wait lasts twice as many frames
  bool animating = false;      // an animating frame (the page cursor moves only then)
  bool voice_playing = false;  // auto mode waits for the voice
  int countdown = 0;           // the player's countdown
};

class MessageWindows {
 public:
  explicit MessageWindows(const WindowParts& parts);
  ~MessageWindows();
  // The compositor the windows draw in, and the archives of the cursor animations and faces (the
  // resource archive, then the pictures); any may be null.
  void AttachCompositor(TDIBBox* box) { box_ = box; }
  void AttachArchives(TArcLoad* resource, TArcLoad* pictures) {
    resource_ = resource;
    picture_archive_ = pictures;
  }
  // What was asked since the last call; the pending requests are cleared.
  WindowRequests TakeRequests();
  bool RedrawPending() const { return requests_.redraw; }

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
  // Speaker record (name already filtered unless empty), in two steps around the player's work:
  // Speaker stores the name (in a frameless window its line opens the page when it is the first thing
  // on it, asking for the file-loaded hook and the hover); DrawSpeakerLine then writes a frameless
  // window's speaker line (nothing for an empty name or a framed window).
  void Speaker(std::string_view name, std::string_view face);
  void DrawSpeakerLine(std::string_view name);

  // ---- per-frame steps of the waiting states
  // State 2: reveals the next characters, one every `speed` + 1 frames (0, or `skip`, reveals at
  // once), and returns the state the player goes to next (2 while the text goes on).
  int Reveal(int speed, bool skip);
  // One frame of a wait (state 11 click, 12 page, 18 corner), in two steps around the player's work:
  // BeginWait starts the cursor on a click or page wait's first frame (not while skipping) and asks
  // for the countdown (auto mode's frames) and the wait-began hook; StepWait then moves the cursor and
  // counts auto mode down in `frame.countdown`. Auto mode leaving a click wait asks for the countdown
  // and an advance; auto mode or skipping leaving a page wait turns the page and asks for reading.
  void BeginWait(int state, const WaitFrame& frame);
  void StepWait(int state, const WaitFrame& frame);

  // ---- called by Advance and by other components
  void StopClickCursor();
  void StopPageCursor();
  // Leaving a page wait: the page is emptied (layout, line state and page buffer); when part of the
  // current text is still to come, the window is cleared and that part starts the new page.
  void EmptyPage();
  // Shows the rest of a text being revealed at once (button clicks, history, save): from state 2,
  // reveals until the text ends or waits (`skip` as the player's skip flag for this frame), and
  // returns the state the player goes to; any other state is returned as it is.
  int CompleteReveal(int state, bool skip);
  // Starts the count of frames between revealed characters afresh (a changed text speed, reading
  // resumed after a wait).
  void RestartRevealPace() { reveal_counter_ = 0; }
  // Part of the last text is still to be revealed (a click or page wait in its middle); reading
  // resumes only after it has been shown.
  bool RevealPending() const;
  // Hiding and showing by the player's clicks (each asks for the hidden-window flag and the hooks).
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
  void Redraw() { requests_.redraw = true; }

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

  // ---- waits and cursors (message_waits.cpp)
  void BeginClickWait(const WaitFrame& frame);
  void ClickWait(const WaitFrame& frame);
  void BeginPageWait(const WaitFrame& frame);
  void PageWait(const WaitFrame& frame);
  void CornerWait();
  bool EnsureCursors();
  void StartCursor(SOANM* cursor, int x, int y);
  void StepCursor(SOANM* cursor);
  void StopCursor(SOANM* cursor);

  WindowParts parts_;
  TDIBBox* box_ = nullptr;
  TArcLoad* resource_ = nullptr;
  TArcLoad* picture_archive_ = nullptr;
  WindowRequests requests_;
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
