// Presentation through an SDL renderer: the presented rectangle is converted into a streaming
// texture of the picture, which is then drawn scaled at its place (black around it) and shown.
#pragma once
#include <memory>
#include <string>

#include "platform/frame_scale.h"
#include "platform/sdl/window_output.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace tessel::platform {

class TextureOutput : public WindowOutput {
 public:
  // Empty, with `error` set, when SDL has no renderer or texture for the window.
  static std::unique_ptr<TextureOutput> Create(SDL_Window* window, std::string* error);
  ~TextureOutput() override;
  TextureOutput(const TextureOutput&) = delete;
  TextureOutput& operator=(const TextureOutput&) = delete;

  void Present(const FrameView& frame, const PresentArea& area) override;
  void Refresh() override { Render(); }
  DisplaySize OutputSize() const override;
  const char* Name() const override { return "renderer"; }

  // True when the renderer draws without a graphics processor: SDL's software renderer, or OpenGL
  // on a software rasteriser (llvmpipe, softpipe, swrast).
  bool Software() const;
  SDL_Renderer* Renderer() const { return renderer_; }

 private:
  explicit TextureOutput(SDL_Window* window) : window_(window) {}
  // Draws the texture at its placement on black and shows the result.
  void Render();

  SDL_Window* window_;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;  // 800 x 600, XRGB8888
  ScaleKernel kernel_ = BestScaleKernel();
};

}  // namespace tessel::platform
