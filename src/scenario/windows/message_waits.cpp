// Message windows: the click wait, the page wait and the corner wait with their cursor animations
// ("クリック" and "ページ送り" of the animation file "CURSOR"), auto mode and page turning.
//
// Sections: cursor animations; waits; page turning.
#include <algorithm>

#include "common/text.h"
#include "formats/animation.h"
#include "formats/archive.h"
#include "graphics/anim_draw.h"
#include "graphics/compositor.h"
#include "graphics/text_layout.h"
#include "scenario/records/run_state.h"
#include "scenario/sound/scenario_sound.h"
#include "scenario/windows/message_windows.h"

namespace tessel {
namespace {

constexpr std::string_view kCursorFile = "CURSOR";
constexpr std::string_view kCursorEntry = "DATA\\Cursor.bal";

const std::string& ClickSequence() {
  static const std::string name = Utf8ToCp932("クリック").value_or("");
  return name;
}

const std::string& PageSequence() {
  static const std::string name = Utf8ToCp932("ページ送り").value_or("");
  return name;
}

// Offsets of the cursors: the click cursor stands right of the pen on the line's baseline, the
// page cursor left of and above the end of the text area, the corner cursor in from the screen's
// bottom-right corner.
constexpr int32_t kClickCursorGap = 8;
constexpr int32_t kPageCursorLeft = 32;
constexpr int32_t kPageCursorUp = 16;
constexpr int32_t kCornerCursorInset = 48;
constexpr int kAutoClickFrames = 15;
constexpr int kAfterAutoClickFrames = 4;

}  // namespace

// ---- cursor animations

void MessageWindows::PrepareCursors() {
  click_cursor_running_ = false;
  page_cursor_running_ = false;
  for (SOANM* cursor : {click_cursor_.get(), page_cursor_.get()}) {
    if (cursor == nullptr) continue;
    cursor->Position = -1;
    cursor->Shown.reset();
  }
  cursors_tried_ = false;
  EnsureCursors();
}

bool MessageWindows::EnsureCursors() {
  if (click_cursor_ && page_cursor_) return true;
  TDIBBox* box = Compositor();
  if (box == nullptr) return false;
  TBal* bal = box->FindBalloon(kCursorFile);
  if (bal == nullptr && !cursors_tried_) {
    // Looked for once per game, so that a missing file is reported once.
    cursors_tried_ = true;
    TArcLoad* archive = resource_;
    if (archive != nullptr && archive->OpenEntry(kCursorEntry, true)) {
      const platform::FileHandle handle = archive->Handle;
      const uint32_t size = archive->EntrySize;
      archive->ReleaseEntry();
      bal = box->LoadBalloon(handle, size, kCursorFile);
    }
  }
  if (bal == nullptr) return false;
  click_cursor_ = std::make_unique<SOANM>();
  click_cursor_->SetBal(bal);
  click_cursor_->Sequence = bal->FindSequence(ClickSequence());
  click_cursor_->Position = -1;
  page_cursor_ = std::make_unique<SOANM>();
  page_cursor_->SetBal(bal);
  page_cursor_->Sequence = bal->FindSequence(PageSequence());
  page_cursor_->Position = -1;
  return true;
}

// The cursors draw over the screen as it was when they started, and restore from that picture,
// whatever other animations use as their background.
void MessageWindows::StartCursor(SOANM* cursor, int x, int y) {
  TDIBBox* box = Compositor();
  if (box == nullptr || cursor == nullptr || cursor->Sequence < 0) return;
  if (!cursor_back_ || cursor_back_->Width != box->Screen->Width || cursor_back_->Height != box->Screen->Height) {
    cursor_back_ = std::make_unique<TDIBUnit>();
    cursor_back_->CreateBlank(box->Screen->Width, box->Screen->Height, 24);
  }
  TDIBUnit* saved = box->AnimBackground;
  box->AnimBackground = cursor_back_.get();
  box->EraseAnimation(cursor);
  // Only what the cursor can cover is kept; the rest of the copy is never read.
  const Rect covered = anim::SequenceBounds(cursor->Bal, cursor->Sequence, x, y);
  const int32_t left = std::max(covered.left, 0), top = std::max(covered.top, 0);
  const int32_t right = std::min(covered.right, box->Screen->Width),
                bottom = std::min(covered.bottom, box->Screen->Height);
  if (left < right && top < bottom)
    box->CopyRect(cursor_back_.get(), left, top, nullptr, left, top, right - left, bottom - top);
  cursor->X = x;
  cursor->Y = y;
  box->ResetAnimation(cursor);
  box->AnimBackground = saved;
}

void MessageWindows::StepCursor(SOANM* cursor) {
  TDIBBox* box = Compositor();
  if (box == nullptr || cursor == nullptr || cursor->Position < 0) return;
  TDIBUnit* saved = box->AnimBackground;
  box->AnimBackground = cursor_back_.get();
  box->StepAnimation(cursor);
  box->AnimBackground = saved;
}

void MessageWindows::StopCursor(SOANM* cursor) {
  TDIBBox* box = Compositor();
  if (cursor == nullptr) return;
  if (box != nullptr && cursor_back_) {
    TDIBUnit* saved = box->AnimBackground;
    box->AnimBackground = cursor_back_.get();
    box->EraseAnimation(cursor);
    box->AnimBackground = saved;
  }
  cursor->Shown.reset();
  cursor->Position = -1;
}

void MessageWindows::StopClickCursor() {
  if (click_cursor_running_) {
    StopCursor(click_cursor_.get());
    Redraw();
  }
  click_cursor_running_ = false;
}

void MessageWindows::StopPageCursor() {
  if (page_cursor_running_) {
    StopCursor(page_cursor_.get());
    Redraw();
  }
  page_cursor_running_ = false;
}

// ---- waits

void MessageWindows::BeginWait(int state, const WaitFrame& frame) {
  if (state == kStateClickWait) BeginClickWait(frame);
  if (state == kStatePageWait) BeginPageWait(frame);
}

void MessageWindows::StepWait(int state, const WaitFrame& frame) {
  if (state == kStateClickWait) ClickWait(frame);
  if (state == kStatePageWait) PageWait(frame);
  if (state == kStateCornerWait) CornerWait();
}

void MessageWindows::BeginClickWait(const WaitFrame& frame) {
  if (frame.skip || click_cursor_running_) return;
  click_cursor_running_ = true;
  if (tagTXTLAYOUT* layout = CurrentBox()) {
    click_cursor_at_ = Point{layout->PenX + kClickCursorGap, layout->PenY + layout->CellHeight - layout->Descent};
    if (EnsureCursors()) StartCursor(click_cursor_.get(), click_cursor_at_.x, click_cursor_at_.y);
  }
  requests_.countdown = frame.auto_mode ? kAutoClickFrames : 0;
  requests_.wait_began = true;
}

void MessageWindows::ClickWait(const WaitFrame& frame) {
  if (!frame.skip) {
    StepCursor(click_cursor_.get());
    Redraw();
  }
  if (!frame.auto_mode) return;
  const int countdown = frame.countdown > 0 ? frame.countdown - 1 : frame.countdown;
  requests_.countdown = countdown;
  if (countdown == 0 && !frame.voice_playing) {
    // The advance leaves the click wait and stops its cursor.
    requests_.countdown = kAfterAutoClickFrames;
    requests_.advance = true;
  }
}

void MessageWindows::BeginPageWait(const WaitFrame& frame) {
  line_count_ = 0;
  if (frame.skip || page_cursor_running_) return;
  page_cursor_running_ = true;
  TDIBBox* box = Compositor();
  if (tagTXTLAYOUT* layout = CurrentBox(); box != nullptr && layout != nullptr) {
    // The end of the text area: right of its last column, below its last line.
    page_cursor_at_ =
        Point{box->ColumnX(layout, layout->Columns) - kPageCursorLeft, box->RowY(layout, layout->Rows) - kPageCursorUp};
    if (EnsureCursors()) StartCursor(page_cursor_.get(), page_cursor_at_.x, page_cursor_at_.y);
  }
  requests_.countdown = frame.auto_mode ? 2 * frame.auto_wait : 0;
  requests_.wait_began = true;
}

void MessageWindows::PageWait(const WaitFrame& frame) {
  if (frame.skip) {
    if (page_cursor_running_) StopPageCursor();
    TurnPage();
    return;
  }
  if (frame.animating) StepCursor(page_cursor_.get());
  Redraw();
  if (!frame.auto_mode) return;
  const int countdown = frame.countdown > 0 ? frame.countdown - 1 : frame.countdown;
  requests_.countdown = countdown;
  if (countdown == 0 && !frame.voice_playing) TurnPage();
}

void MessageWindows::CornerWait() {
  if (!page_cursor_running_) {
    page_cursor_running_ = true;
    if (TDIBBox* box = Compositor()) {
      page_cursor_at_ = Point{box->ScreenWidth - kCornerCursorInset, box->ScreenHeight - kCornerCursorInset};
      if (EnsureCursors()) StartCursor(page_cursor_.get(), page_cursor_at_.x, page_cursor_at_.y);
    }
  }
  StepCursor(page_cursor_.get());
  Redraw();
}

// ---- page turning

// Auto mode and skipping leave a page wait by themselves: the next page starts without a click.
void MessageWindows::TurnPage() {
  requests_.state = kStateReading;
  requests_.take_reveal_speed = true;
  parts_.sound.ClearReplayReference();
  StopPageCursor();
  if (HasCurrent()) {
    Current().speaker.fill(0);
    EmptyPage();
  }
}

}  // namespace tessel
