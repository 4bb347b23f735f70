// The game window over SDL: presents the 800 x 600 picture at a whole scale factor (through the
// window's surface without a graphics processor, else through a renderer), switches to desktop full
// screen (letterboxed), sets caption and cursor, and maps mouse positions back into the picture.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/display.h"
#include "platform/presenter.h"
#include "platform/sdl/picture_fit.h"
#include "platform/sdl/window_output.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Cursor;

namespace tessel::platform {

// Which way the picture reaches the window. Automatic: a renderer when it runs on a graphics
// processor, else the window's surface.
enum class PresentPath { kAuto, kSurface, kRenderer };
// "surface" and "renderer" force a path (the TESSEL_PRESENT setting); anything else is automatic.
PresentPath ParsePresentPath(const char* text);

class SdlWindow : public Presenter, public Display {
 public:
  // Starts SDL's video and creates the window, hidden until Show(), with its way of presenting.
  // `scale` is the SCALE setting (none: chosen from the desktop's size). Empty, with `error` set,
  // when SDL cannot; the video driver is SDL's choice (X11, Wayland, or SDL_VIDEODRIVER).
  static std::unique_ptr<SdlWindow> Create(std::optional<int> scale, PresentPath path, std::string* error);
  ~SdlWindow() override;
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  // Presenter: shows the area at its place in the window.
  void Present(const FrameView& frame, int32_t srcX, int32_t srcY, int32_t width, int32_t height, int32_t dstX,
               int32_t dstY) override;
  void PresentAll(const FrameView& frame) override;

  // Display.
  DisplaySize DesktopSize() override;
  void SetCaption(std::string_view caption) override;
  void Show() override;
  bool SetFullScreen(bool on) override;
  bool FullScreen() const override { return full_screen_; }
  void SetCursor(CursorShape shape) override;
  void SetTextInput(bool on) override;
  void SetTextInputRect(const PixelRect& picture_rect) override;

  // The whole factor of the window (not full screen).
  int32_t Scale() const { return scale_; }
  // Where the picture is drawn in the renderer's output now.
  PicturePlacement Placement() const;
  // The picture pixel under a position in window coordinates, clamped to the picture (and marked
  // outside when the clamp was needed).
  PicturePoint ToPicture(int32_t x, int32_t y) const;

  // Whether the window has the keyboard focus, as the events read so far tell.
  bool HasInputFocus() const;

  SDL_Window* Window() const { return window_; }
  // The renderer of the renderer path; none on the surface path.
  SDL_Renderer* Renderer() const { return renderer_; }
  // "surface" or "renderer".
  const char* PathName() const { return output_->Name(); }

 private:
  explicit SdlWindow(std::optional<int> scale_setting) : scale_setting_(scale_setting) {}
  bool Init(PresentPath path, std::string* error);
  bool InitOutput(PresentPath path, std::string* error);

  std::optional<int> scale_setting_;
  int32_t scale_ = 1;
  bool full_screen_ = false;
  bool video_started_ = false;
  SDL_Window* window_ = nullptr;
  std::unique_ptr<WindowOutput> output_;
  SDL_Renderer* renderer_ = nullptr;  // the renderer path's, owned by output_
  SDL_Cursor* arrow_ = nullptr;
  SDL_Cursor* wait_ = nullptr;
  // Where the text being typed is, in the picture; mapped again when the picture moves.
  std::optional<PixelRect> text_input_rect_;
  void ApplyTextInputRect();
};

}  // namespace tessel::platform
