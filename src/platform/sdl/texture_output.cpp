// The renderer's presentation: a streaming texture updated by rectangle and drawn scaled.
#include "platform/sdl/texture_output.h"

#include <SDL.h>

#include <cstring>
#include <vector>

#include "platform/sdl/picture_fit.h"

namespace tessel::platform {

// Creates the renderer and then a streaming texture of the whole picture. If either step fails,
// `output` is destroyed on return, and its destructor frees whatever was already made. The caller
// gets nullptr, with `error` holding SDL's message.
std::unique_ptr<TextureOutput> TextureOutput::Create(SDL_Window* window, std::string* error) {
  std::unique_ptr<TextureOutput> output(new TextureOutput(window));
  auto fail = [error](const char* what) {
    if (error) *error = std::string(what) + ": " + SDL_GetError();
    return nullptr;
  };
  // No vertical sync: several presents may come in one 33 ms frame.
  output->renderer_ = SDL_CreateRenderer(window, -1, 0);
  if (!output->renderer_) return fail("SDL renderer");
  output->texture_ = SDL_CreateTexture(output->renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                       kPictureWidth, kPictureHeight);
  if (!output->texture_) return fail("SDL texture");
  // Black until the first frame is presented.
  std::vector<uint32_t> black(static_cast<size_t>(kPictureWidth) * kPictureHeight, 0);
  // The pitch is 800 x 4 bytes, one 32-bit pixel per column, matching the zero-filled buffer.
  SDL_UpdateTexture(output->texture_, nullptr, black.data(), kPictureWidth * 4);
  return output;
}

TextureOutput::~TextureOutput() {
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
}

// Counts as software when the renderer's info cannot be read. Any renderer that is neither
// software nor OpenGL is taken as hardware.
bool TextureOutput::Software() const {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer_, &info) != 0) return true;
  if ((info.flags & SDL_RENDERER_SOFTWARE) != 0 || std::strcmp(info.name, "software") == 0) return true;
  // Only an OpenGL renderer can be asked further, and only while a GL context is current.
  if (std::strncmp(info.name, "opengl", 6) != 0 || !SDL_GL_GetCurrentContext()) return false;
  // The renderer's OpenGL context is current: ask it who rasterises.
  using GetString = const unsigned char* (*)(unsigned int);
  constexpr unsigned int kGlRenderer = 0x1F01;
  auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned char* name = get_string ? get_string(kGlRenderer) : nullptr;
  if (!name) return false;
  const char* text = reinterpret_cast<const char*>(name);
  // Matched as substrings anywhere in the GL renderer's name.
  for (const char* software : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"}) {
    if (std::strstr(text, software)) return true;
  }
  return false;
}

// Locks only the area's destination rectangle of the texture, so only the changed pixels are
// converted. Scaling to the window is left to Render, which redraws the whole texture after every
// present.
void TextureOutput::Present(const FrameView& frame, const PresentArea& area) {
  const SDL_Rect rect{area.DstX, area.DstY, area.Width, area.Height};
  void* pixels = nullptr;
  int pitch = 0;
  // A failed lock skips this present; the texture keeps its earlier pixels.
  if (SDL_LockTexture(texture_, &rect, &pixels, &pitch) != 0) return;
  // The locked rectangle is a target of the area's size at factor 1.
  const PresentArea at_origin{area.SrcX, area.SrcY, area.Width, area.Height, 0, 0};
  DrawScaled(kernel_, frame, at_origin, {{0, 0, area.Width, area.Height}, {area.Width, area.Height}},
             {static_cast<uint8_t*>(pixels), area.Width, area.Height, pitch});
  SDL_UnlockTexture(texture_);
  Render();
}

DisplaySize TextureOutput::OutputSize() const {
  int w = 0, h = 0;
  // Falls back to the window's size when the renderer cannot report its output size.
  if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0) SDL_GetWindowSize(window_, &w, &h);
  return {w, h};
}

void TextureOutput::Render() {
  const PicturePlacement placement = PlacePicture(OutputSize());
  SDL_SetTextureScaleMode(texture_, placement.smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  // Clearing before the copy keeps the bars around the picture black.
  SDL_RenderClear(renderer_);
  const SDL_Rect dst{placement.rect.x, placement.rect.y, placement.rect.width, placement.rect.height};
  SDL_RenderCopy(renderer_, texture_, nullptr, &dst);
  SDL_RenderPresent(renderer_);
}

}  // namespace tessel::platform
