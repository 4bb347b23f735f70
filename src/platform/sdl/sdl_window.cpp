// The SDL game window: creation, presentation through a streaming texture, full screen, caption,
// cursor and text input.
#include "platform/sdl/sdl_window.h"

#include <SDL.h>

#include <algorithm>

#include "common/text.h"
#include "platform/sdl/window_manager.h"

namespace tessel::platform {

std::unique_ptr<SdlWindow> SdlWindow::Create(std::optional<int> scale, std::string* error) {
  std::unique_ptr<SdlWindow> window(new SdlWindow(scale));
  if (!window->Init(error)) return nullptr;
  return window;
}

bool SdlWindow::Init(std::string* error) {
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
  // No vertical sync: several presents may come in one 33 ms frame.
  renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (!renderer_) return fail("SDL renderer");
  texture_ =
      SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, kPictureWidth, kPictureHeight);
  if (!texture_) return fail("SDL texture");
  // Black until the first frame is presented.
  std::vector<uint32_t> black(static_cast<size_t>(kPictureWidth) * kPictureHeight, 0);
  SDL_UpdateTexture(texture_, nullptr, black.data(), kPictureWidth * 4);
  arrow_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
  wait_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_WAIT);
  // Text input is on only while the name dialog asks for it.
  SDL_StopTextInput();
  return true;
}

SdlWindow::~SdlWindow() {
  if (wait_) SDL_FreeCursor(wait_);
  if (arrow_) SDL_FreeCursor(arrow_);
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  if (video_started_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void SdlWindow::Present(const FrameView& frame, int32_t srcX, int32_t srcY, int32_t width, int32_t height, int32_t dstX,
                        int32_t dstY) {
  std::optional<PresentArea> area =
      CutPresentArea(frame, srcX, srcY, width, height, dstX, dstY, kPictureWidth, kPictureHeight);
  if (!area) return;
  // The frame's rows run bottom-up: turn them top-down while converting B, G, R to XRGB.
  rows_.resize(static_cast<size_t>(area->Width) * area->Height);
  for (int32_t j = 0; j < area->Height; ++j) {
    const uint8_t* src = frame.Pixels + static_cast<size_t>(frame.Height - 1 - (area->SrcY + j)) * frame.Stride +
                         static_cast<size_t>(area->SrcX) * 3;
    uint32_t* dst = &rows_[static_cast<size_t>(j) * area->Width];
    for (int32_t i = 0; i < area->Width; ++i, src += 3) {
      dst[i] = 0xFF000000u | (uint32_t{src[2]} << 16) | (uint32_t{src[1]} << 8) | src[0];
    }
  }
  SDL_Rect rect{area->DstX, area->DstY, area->Width, area->Height};
  SDL_UpdateTexture(texture_, &rect, rows_.data(), area->Width * 4);
  Render();
}

void SdlWindow::PresentAll(const FrameView& frame) { Present(frame, 0, 0, frame.Width, frame.Height, 0, 0); }

DisplaySize SdlWindow::OutputSize() const {
  int w = 0, h = 0;
  if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0) SDL_GetWindowSize(window_, &w, &h);
  return {w, h};
}

PicturePlacement SdlWindow::Placement() const { return PlacePicture(OutputSize()); }

PicturePoint SdlWindow::ToPicture(int32_t x, int32_t y) const {
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  DisplaySize output = OutputSize();
  return WindowToPicture(x, y, {w, h}, output, PlacePicture(output));
}

void SdlWindow::Render() {
  PicturePlacement placement = Placement();
  SDL_SetTextureScaleMode(texture_, placement.smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_Rect dst{placement.rect.x, placement.rect.y, placement.rect.width, placement.rect.height};
  SDL_RenderCopy(renderer_, texture_, nullptr, &dst);
  SDL_RenderPresent(renderer_);
}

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
  // The texture still holds the picture: show it at its new place at once.
  Render();
  return true;
}

void SdlWindow::SetCursor(CursorShape shape) {
  SDL_Cursor* cursor = shape == CursorShape::kWait ? wait_ : arrow_;
  if (cursor) SDL_SetCursor(cursor);
}

void SdlWindow::SetTextInput(bool on) {
  if (on) {
    SDL_StartTextInput();
  } else {
    SDL_StopTextInput();
  }
}

}  // namespace tessel::platform
