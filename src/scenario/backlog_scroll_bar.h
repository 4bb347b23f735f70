// The backlog view's scroll bar: a down button, an up button, a vertical slider and a close button,
// taken from the parts of the picture set "Data\VscrBar.mbf" or drawn plainly when the set is
// missing. Kept behind a small interface so that a menu of the menu manager can take its place.
#pragma once
#include <functional>
#include <memory>

#include "graphics/rect.h"

namespace tessel {

class TDIBBox;
class TDIBUnit;
class TMBF;

// What the scroll bar reports to its owner.
enum BacklogScrollEvent {
  kScrollDownOneLine = 0,  // item 0
  kScrollUpOneLine = 1,    // item 1
  kScrollDragged = 2,      // item 2, the slider: the position changed
  kScrollClose = 3,        // item 3
};

class BacklogScrollBar {
 public:
  virtual ~BacklogScrollBar() = default;

  // The range of positions; a maximum below the minimum is raised to it.
  virtual void SetRange(int minimum, int maximum) = 0;
  // Clamped into the range.
  virtual void SetPosition(int position) = 0;
  virtual int Position() const = 0;
  virtual int Maximum() const = 0;
  virtual void SetShown(bool shown) = 0;
  virtual bool Shown() const = 0;
  // The picture the bar's area is restored from before it is drawn (not owned; none: not restored).
  virtual void SetBackground(TDIBUnit* background) = 0;
  virtual void Draw() = 0;
  // Pointer input while shown; true when the bar used the event.
  virtual bool MouseMove(int x, int y) = 0;
  virtual bool MouseDown(int button, int x, int y) = 0;
  virtual void MouseUp() = 0;
  // Geometry of the thumb on the screen (right and bottom exclusive).
  virtual Rect Thumb() const = 0;

  std::function<void(int event)> OnEvent;
  std::function<void(int event)> OnSound;  // 0 click, 1 focus
};

// The bar over the compositor's screen, its look and places taken from `set` (not owned, may be
// none). Items are named by the menu naming rule: the item names in order of their first part give
// items 0 to 3 ("N_", "F_", "S_" pictures; item 2 a vertical slider "NV_"/"SV_"/"FV_" whose pictures
// mark the two ends of its track); the free part "P_TRACK" is the groove and the set's base picture,
// when present, the bar's back. Any part missing falls back to the plain drawn look.
std::unique_ptr<BacklogScrollBar> MakeBacklogScrollBar(TDIBBox* box, TMBF* set);

}  // namespace tessel
