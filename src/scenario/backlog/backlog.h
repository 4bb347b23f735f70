// The history of the scenario player: a ring of the last 256 lines shown (texts, page separators,
// speakers with their voice references) and the backlog view over it.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "common/rect.h"
#include "scenario/sound/scenario_sound.h"

namespace tessel {

class BacklogScrollBar;
class TArcLoad;
class TDIBBox;
class TDIBUnit;
struct tagTXTLAYOUT;

inline constexpr int kHistoryLines = 256;
inline constexpr size_t kHistoryLineSize = 64;
inline constexpr size_t kVoiceReferenceSize = 20;

// A voice frame around a speaker line of the view and the text that follows it.
struct BacklogVoiceButton {
  int line = 0;                    // index of the speaker line (0 the oldest held)
  int state = 0;                   // 0 none, 1 shown, 2 hovered
  std::span<const uint8_t> voice;  // the voice reference inside the line
  Rect rect;                       // right and bottom exclusive
};

// What the history asks of the player after a call: the screen redrawn, or the view closed (the
// player then resumes: unpaused, its window shown again, the pointer's hover recomputed).
struct BacklogRequests {
  bool redraw = false;
  bool closed = false;
};

class Backlog final : public VoiceHistory {
 public:
  // `sound` replays the lines' voices and plays the scroll bar's sounds; `pointer` is the player's
  // last pointer position, which decides the hovered voice frame when the view is drawn.
  Backlog(ScenarioSound& sound, const Point& pointer);
  ~Backlog();
  // The compositor the view draws into and the resource archives its scroll bar comes from (any
  // may be null).
  void AttachCompositor(TDIBBox* box) { box_ = box; }
  void AttachArchives(TArcLoad* resource, TArcLoad* resource2);

  // ---- history ring
  void AddText(std::string_view text);  // at most 63 bytes kept
  void AddPageSeparator();              // "/"
  // "%【name】" (name cut to 58 bytes), then "#" and the voice reference when one is attached. A
  // loose-file voice's reference longer than 20 bytes (its whole name) is kept whole when it fits
  // the line beside a name cut shorter; otherwise its first 20 bytes are kept.
  void AddSpeaker(std::string_view name, std::span<const uint8_t> voice);
  // The voice reference of the newest speaker line whose reference begins with `prefix` and is
  // longer (a loose file's whole name); none when no line has one.
  std::optional<std::vector<uint8_t>> FindVoice(std::span<const uint8_t> prefix) const override;
  void Clear();
  int Count() const { return count_; }
  uint32_t WriteIndex() const { return write_index_; }
  // Line i, 0 the oldest held; none when i is outside 0..Count()-1.
  std::optional<std::span<const uint8_t, kHistoryLineSize>> Line(int i) const;
  std::span<uint8_t> Lines() { return {lines_[0].data(), sizeof(lines_)}; }
  void SetIndexes(uint32_t write_index, int count);

  // ---- view
  bool IsOpen() const { return open_; }
  // The view opens when it is shut and holds a line. Opening takes two steps around the player's
  // own: the scene saved and dimmed over `background` (none: over the scene itself), then the view
  // shown with its scroll bar.
  bool CanOpen() const { return !open_ && count_ > 0; }
  void BeginOpen(TDIBUnit* background);
  [[nodiscard]] BacklogRequests FinishOpen();
  [[nodiscard]] BacklogRequests Close();
  // Marks the view closed without the steps of closing it (a restore).
  void ForceClosed();
  // Scroll the open view by a line (nothing while it is shut).
  [[nodiscard]] BacklogRequests ScrollUp();
  [[nodiscard]] BacklogRequests ScrollDown();
  int ScrollPosition() const { return scroll_; }
  [[nodiscard]] BacklogRequests MouseMove(int x, int y);
  [[nodiscard]] BacklogRequests MouseDown(int button, int x, int y);
  [[nodiscard]] BacklogRequests MouseUp(int button, int x, int y);
  // Keys of the open view: Up and PageUp scroll back by a line and a page, Down and PageDown forward;
  // Escape and Backspace close it; Left, Right and Tab move the keyboard focus over the visible
  // voice frames and Enter replays the focused one. None when the view was shut.
  [[nodiscard]] std::optional<BacklogRequests> KeyDown(int key);

  // The scroll bar, made at first use: a menu from "Data\VscrBar.mbf" of the resource archives, or
  // the plain bar without it; a replacement may be installed before the view opens.
  BacklogScrollBar& ScrollBar();
  void SetScrollBar(std::unique_ptr<BacklogScrollBar> bar);
  const std::vector<BacklogVoiceButton>& VoiceButtons() const { return buttons_; }
  // The highlighted voice frame, under the pointer or focused by the keys (the last used wins); -1
  // for none.
  int HoveredButton() const;

 private:
  // The requests gathered since the last call that handed them out, handed out.
  BacklogRequests TakeRequests();
  void CloseView();
  void Add(std::span<const uint8_t> line);
  void Render();
  void Hover(int x, int y);
  // Moves the highlight to button `index` (-1: none), drawing the frames that change.
  void Highlight(int index);
  // Scrolls by `lines` (negative: back), within the bar's range; redraws when the position moved.
  void ScrollBy(int lines);
  // The keyboard focus moved by `step` over the visible voice frames, wrapping.
  void MoveKeyFocus(int step);
  // After a redraw, the keyboard focus on its line, or the nearest visible frame when it scrolled out.
  void RestoreKeyFocus();
  void DrawFrame(const BacklogVoiceButton& button, uint32_t colour);
  void OnScrollEvent(int event);
  void ReplayHovered();
  // The units the view saves the scene into and draws its back from, screen-sized.
  bool EnsureUnits();

  ScenarioSound& sound_;
  const Point& pointer_;
  TDIBBox* box_ = nullptr;
  TArcLoad* resource_ = nullptr;
  TArcLoad* resource2_ = nullptr;
  BacklogRequests requests_;
  std::array<std::array<uint8_t, kHistoryLineSize>, kHistoryLines> lines_{};
  uint32_t write_index_ = 0;  // slots are taken modulo 256
  int count_ = 0;
  bool open_ = false;
  int scroll_ = 0;
  std::vector<uint8_t> saved_voice_;  // replay reference while the view is open
  std::unique_ptr<BacklogScrollBar> bar_;
  std::unique_ptr<TDIBUnit> scene_;   // the screen as it was before the view opened
  std::unique_ptr<TDIBUnit> dimmed_;  // the dimmed scene with the bar, the view's back
  tagTXTLAYOUT* layout_ = nullptr;    // "History" while the view is open
  int saved_layout_y_ = 0;
  Rect saved_layout_rect_;
  std::vector<BacklogVoiceButton> buttons_;
  bool key_focus_ = false;   // the keys moved the highlight last, not the pointer
  int key_focus_line_ = -1;  // the history line of the frame the keys focused
};

}  // namespace tessel
