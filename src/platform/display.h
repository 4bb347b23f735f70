// The game window's display: the desktop's size, the caption, window or full screen, and the cursor.
// The program implements it over SDL; headless runs over a desktop of a given size.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace tessel::platform {

struct DisplaySize {
  int32_t width = 0;
  int32_t height = 0;
  bool operator==(const DisplaySize&) const = default;
};

// A rectangle of pixels on a display or in a surface.
struct PixelRect {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
  bool operator==(const PixelRect&) const = default;
};

enum class CursorShape { kArrow, kWait };

class Display {
 public:
  virtual ~Display() = default;
  // The desktop's size in pixels, measured now.
  virtual DisplaySize DesktopSize() = 0;
  // Caption of the window, CP932 bytes.
  virtual void SetCaption(std::string_view caption) = 0;
  // Shows the window (the first show ends the holding of frames).
  virtual void Show() = 0;
  // Full screen (the 800 x 600 picture scaled to the desktop, letterboxed) or the bordered window of
  // the picture's size times the window scale, centred. False when the change could not be made; the
  // display is then as it was.
  virtual bool SetFullScreen(bool on) = 0;
  virtual bool FullScreen() const = 0;
  virtual void SetCursor(CursorShape shape) = 0;
  // Text input for an input method, on only while the name dialog is open.
  virtual void SetTextInput(bool on) = 0;
  // Where the text being typed is, in picture coordinates: the input method puts its candidate
  // window next to it.
  virtual void SetTextInputRect(const PixelRect& picture_rect) = 0;
};

// A display without a screen: a desktop of a fixed size, the changes only recorded.
class HeadlessDisplay : public Display {
 public:
  explicit HeadlessDisplay(DisplaySize desktop = {1920, 1080}) : desktop_(desktop) {}
  DisplaySize DesktopSize() override { return desktop_; }
  void SetDesktopSize(DisplaySize size) { desktop_ = size; }
  void SetCaption(std::string_view caption) override { caption_ = caption; }
  void Show() override { shown_ = true; }
  bool SetFullScreen(bool on) override {
    full_screen_ = on;
    ++display_changes_;
    return true;
  }
  bool FullScreen() const override { return full_screen_; }
  void SetCursor(CursorShape shape) override { cursor_ = shape; }
  void SetTextInput(bool on) override { text_input_ = on; }
  void SetTextInputRect(const PixelRect& picture_rect) override { text_input_rect_ = picture_rect; }

  const std::string_view Caption() const { return caption_; }
  bool Shown() const { return shown_; }
  CursorShape Cursor() const { return cursor_; }
  int DisplayChanges() const { return display_changes_; }
  bool TextInput() const { return text_input_; }
  const PixelRect& TextInputRect() const { return text_input_rect_; }

 private:
  DisplaySize desktop_;
  std::string caption_;
  bool shown_ = false;
  bool full_screen_ = false;
  bool text_input_ = false;
  PixelRect text_input_rect_;
  CursorShape cursor_ = CursorShape::kArrow;
  int display_changes_ = 0;
};

}  // namespace tessel::platform
