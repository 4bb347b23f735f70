// The window surface's presentation: scaling into the surface and updating the changed rectangle.
#include "platform/sdl/surface_output.h"

#include <SDL.h>

#include "platform/sdl/picture_fit.h"

namespace tessel::platform {

std::unique_ptr<SurfaceOutput> SurfaceOutput::Create(SDL_Window* window, std::string* error) {
  // SDL would otherwise back the surface with a renderer's texture: the slow path this one avoids.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (!surface) {
    if (error) *error = std::string("SDL window surface: ") + SDL_GetError();
    return nullptr;
  }
  // The kernels write bytes blue, green, red, opaque: XRGB8888 and ARGB8888 in little-endian memory.
  const uint32_t format = surface->format->format;
  if (SDL_BYTEORDER != SDL_LIL_ENDIAN || (format != SDL_PIXELFORMAT_RGB888 && format != SDL_PIXELFORMAT_ARGB8888)) {
    if (error) *error = std::string("SDL window surface of format ") + SDL_GetPixelFormatName(format);
    return nullptr;
  }
  return std::unique_ptr<SurfaceOutput>(new SurfaceOutput(window));
}

SurfaceOutput::SurfaceOutput(SDL_Window* window)
    : window_(window), window_id_(SDL_GetWindowID(window)), kernel_(BestScaleKernel()) {
  SDL_AddEventWatch(&SurfaceOutput::WatchEvents, this);
}

SurfaceOutput::~SurfaceOutput() { SDL_DelEventWatch(&SurfaceOutput::WatchEvents, this); }

int SurfaceOutput::WatchEvents(void* self, SDL_Event* event) {
  auto* output = static_cast<SurfaceOutput*>(self);
  if (event->type == SDL_WINDOWEVENT && event->window.windowID == output->window_id_) {
    switch (event->window.event) {
      case SDL_WINDOWEVENT_SIZE_CHANGED:
      case SDL_WINDOWEVENT_RESIZED:
      case SDL_WINDOWEVENT_EXPOSED:
        output->stale_ = true;
        break;
      default:
        break;
    }
  }
  return 0;
}

DisplaySize SurfaceOutput::OutputSize() const {
  // The picture is placed in the surface, whose size may differ from the window's in pixels.
  if (SDL_Surface* surface = SDL_GetWindowSurface(window_)) return {surface->w, surface->h};
  int w = 0, h = 0;
  SDL_GetWindowSizeInPixels(window_, &w, &h);
  return {w, h};
}

void SurfaceOutput::Present(const FrameView& frame, const PresentArea& area) {
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (!surface) return;
  PresentArea drawn = area;
  const bool whole = stale_;
  if (whole) {
    // The whole frame at the same offset as the area.
    std::optional<PresentArea> all = CutPresentArea(frame, 0, 0, frame.Width, frame.Height, area.DstX - area.SrcX,
                                                    area.DstY - area.SrcY, kPictureWidth, kPictureHeight);
    if (all) drawn = *all;
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    stale_ = false;
  }
  const PicturePlacement placement = PlacePicture({surface->w, surface->h});
  const ScaledPlacement scaled{placement.rect, {kPictureWidth, kPictureHeight}};
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
  const PixelRect rect = DrawScaled(kernel_, frame, drawn, scaled,
                                    {static_cast<uint8_t*>(surface->pixels), surface->w, surface->h, surface->pitch});
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  if (whole) {
    SDL_UpdateWindowSurface(window_);
  } else if (rect.width > 0) {
    const SDL_Rect update{rect.x, rect.y, rect.width, rect.height};
    SDL_UpdateWindowSurfaceRects(window_, &update, 1);
  }
}

}  // namespace tessel::platform
