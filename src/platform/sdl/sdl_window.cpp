// The SDL game window: creation, the choice of how to present, full screen, caption, cursor and
// text input.
#include "platform/sdl/sdl_window.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "common/text.h"
#include "platform/sdl/surface_output.h"
#include "platform/sdl/texture_output.h"
#include "platform/sdl/window_manager.h"

namespace tessel::platform {

namespace {

// Whether the machine has a graphics device a renderer could draw on: a DRI node or NVIDIA's
// control device. Without one every OpenGL is a software rasteriser, and asking it costs start-up
// time (a context, its threads, a window made anew).
bool GraphicsDevicePresent() {
  std::error_code error;
  if (std::filesystem::exists("/dev/nvidiactl", error)) return true;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("card", 0) == 0 || name.rfind("renderD", 0) == 0) return true;
  }
  return false;
}

}  // namespace

PresentPath ParsePresentPath(const char* text) {
  if (text && std::strcmp(text, "surface") == 0) return PresentPath::kSurface;
  if (text && std::strcmp(text, "renderer") == 0) return PresentPath::kRenderer;
  return PresentPath::kAuto;
}

std::unique_ptr<SdlWindow> SdlWindow::Create(std::optional<int> scale, PresentPath path, std::string* error) {
  std::unique_ptr<SdlWindow> window(new SdlWindow(scale));
  if (!window->Init(path, error)) return nullptr;
  return window;
}

bool SdlWindow::Init(PresentPath path, std::string* error) {
  auto fail = [error](const char* what) {
    if (error) *error = std::string(what) + ": " + SDL_GetError();
    return false;
  };
  // The program handles SIGTERM and SIGINT itself; closing the window is asked through its own
  // event, not SDL_QUIT; a reader who leaves the game alone may get the screen saver.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail("SDL video");
  video_started_ = true;

  scale_ = WindowScale(DesktopSize(), scale_setting_);
  window_ = SDL_CreateWindow("", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kPictureWidth * scale_,
                             kPictureHeight * scale_, SDL_WINDOW_HIDDEN);
  if (!window_) return fail("SDL window");
  if (!InitOutput(path, error)) return false;
  arrow_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
  wait_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_WAIT);
  // Text input is on only while the name dialog asks for it.
  SDL_StopTextInput();
  return true;
}

bool SdlWindow::InitOutput(PresentPath path, std::string* error) {
  std::unique_ptr<TextureOutput> renderer;
  if (path == PresentPath::kRenderer || (path == PresentPath::kAuto && GraphicsDevicePresent())) {
    renderer = TextureOutput::Create(window_, error);
    if (!renderer && path == PresentPath::kRenderer) return false;
    // Without a graphics processor every present would redraw the whole window in software.
    if (renderer && path == PresentPath::kAuto && renderer->Software()) renderer.reset();
  }
  if (!renderer) {
    std::string surface_error;
    output_ = SurfaceOutput::Create(window_, &surface_error);
    if (output_) return true;
    if (error) *error = surface_error;
    if (path == PresentPath::kSurface) return false;
    // A surface of another format: the software renderer still shows the picture.
    renderer = TextureOutput::Create(window_, error);
    if (!renderer) return false;
  }
  renderer_ = renderer->Renderer();
  output_ = std::move(renderer);
  return true;
}

SdlWindow::~SdlWindow() {
  if (wait_) SDL_FreeCursor(wait_);
  if (arrow_) SDL_FreeCursor(arrow_);
  output_.reset();
  if (window_) SDL_DestroyWindow(window_);
  if (video_started_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void SdlWindow::Present(const FrameView& frame, int32_t srcX, int32_t srcY, int32_t width, int32_t height, int32_t dstX,
                        int32_t dstY) {
  std::optional<PresentArea> area =
      CutPresentArea(frame, srcX, srcY, width, height, dstX, dstY, kPictureWidth, kPictureHeight);
  if (area) output_->Present(frame, *area);
}

void SdlWindow::PresentAll(const FrameView& frame) { Present(frame, 0, 0, frame.Width, frame.Height, 0, 0); }

PicturePlacement SdlWindow::Placement() const { return PlacePicture(output_->OutputSize()); }

PicturePoint SdlWindow::ToPicture(int32_t x, int32_t y) const {
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  DisplaySize output = output_->OutputSize();
  return WindowToPicture(x, y, {w, h}, output, PlacePicture(output));
}

bool SdlWindow::HasInputFocus() const { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS) != 0; }

DisplaySize SdlWindow::DesktopSize() {
  int index = window_ ? SDL_GetWindowDisplayIndex(window_) : 0;
  SDL_DisplayMode mode;
  if (SDL_GetDesktopDisplayMode(index < 0 ? 0 : index, &mode) != 0) return {};
  return {mode.w, mode.h};
}

void SdlWindow::SetCaption(std::string_view caption) { SDL_SetWindowTitle(window_, Cp932ToUtf8Lossy(caption).c_str()); }

void SdlWindow::Show() {
  SDL_ShowWindow(window_);
  SDL_RaiseWindow(window_);
}

bool SdlWindow::SetFullScreen(bool on) {
  if (on && !WindowManagerHandlesFullScreen(window_)) {
    // Nobody would act on the request: cover the display with the window itself.
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &bounds) != 0) return false;
    SDL_SetWindowPosition(window_, bounds.x, bounds.y);
    SDL_SetWindowSize(window_, bounds.w, bounds.h);
  } else if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    return false;
  }
  full_screen_ = on;
  if (!on) {
    // The window comes back at its factor (lowered if the desktop has shrunk meanwhile), centred.
    scale_ = WindowScale(DesktopSize(), scale_setting_);
    SDL_SetWindowSize(window_, kPictureWidth * scale_, kPictureHeight * scale_);
    SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
  }
  // The picture is shown again at its new place (the renderer at once from its texture; the surface
  // at the next present, which the window's size change asks for).
  output_->Refresh();
  if (SDL_IsTextInputActive()) ApplyTextInputRect();
  return true;
}

void SdlWindow::SetCursor(CursorShape shape) {
  SDL_Cursor* cursor = shape == CursorShape::kWait ? wait_ : arrow_;
  if (cursor) SDL_SetCursor(cursor);
}

void SdlWindow::SetTextInput(bool on) {
  if (on) {
    SDL_StartTextInput();
    ApplyTextInputRect();
  } else {
    SDL_StopTextInput();
  }
}

void SdlWindow::SetTextInputRect(const PixelRect& picture_rect) {
  text_input_rect_ = picture_rect;
  ApplyTextInputRect();
}

void SdlWindow::ApplyTextInputRect() {
  if (!text_input_rect_) return;
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  const DisplaySize output = output_->OutputSize();
  const PixelRect r = PictureToWindow(*text_input_rect_, {w, h}, output, PlacePicture(output));
  SDL_Rect rect{r.x, r.y, r.width, r.height};
  SDL_SetTextInputRect(&rect);
}

}  // namespace tessel::platform
