// The backlog view's scroll bar: a down button, an up button, a vertical slider and a close button,
// a menu of the menu manager built from the picture set "Data\VscrBar.mbf", or drawn plainly when
// the set is missing or lacks its parts. Both stand behind one small interface.
#pragma once
#include <functional>
#include <memory>

#include "common/rect.h"

namespace tessel {

class TDIBBox;
class TDIBUnit;
class TMenuMan;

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

// The plain bar over the compositor's screen: a column of drawn buttons at the screen's right edge.
std::unique_ptr<BacklogScrollBar> MakePlainBacklogScrollBar(TDIBBox* box);

// The bar as a menu. Its items, in the order of their first part, are 0 down, 1 up, 2 the vertical
// slider (its pictures mark the two ends of its track) and 3 close; the free part "TRACK" is the
// groove behind the knob. None when the menu lacks one of these items (a set without parts is an
// empty menu).
std::unique_ptr<BacklogScrollBar> MakeMenuBacklogScrollBar(TDIBBox* box, std::unique_ptr<TMenuMan> menu);

}  // namespace tessel
