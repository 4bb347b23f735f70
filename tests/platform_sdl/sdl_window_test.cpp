// The SDL window, input and message box on SDL's dummy video driver, presenting through the window
// surface and through the software renderer: presented pixels read back, full screen letterboxing,
// events and signals.
#include "platform/sdl/sdl_window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <vector>

#include "common/text.h"
#include "platform/sdl/sdl_input.h"
#include "platform/sdl/sdl_message_box.h"
#include "platform/sdl/texture_output.h"

namespace tessel::platform {
namespace {

// An 800 x 600 bottom-up BGR frame whose every pixel tells its own position.
class PatternFrame {
 public:
  PatternFrame() : bytes_(static_cast<size_t>(kStride) * kPictureHeight) {
    for (int32_t y = 0; y < kPictureHeight; ++y) {
      uint8_t* row = &bytes_[static_cast<size_t>(kPictureHeight - 1 - y) * kStride];
      for (int32_t x = 0; x < kPictureWidth; ++x) {
        uint8_t r, g, b;
        Expected(x, y, r, g, b);
        row[x * 3] = b;
        row[x * 3 + 1] = g;
        row[x * 3 + 2] = r;
      }
    }
  }
  static void Expected(int32_t x, int32_t y, uint8_t& r, uint8_t& g, uint8_t& b) {
    r = static_cast<uint8_t>(x);
    g = static_cast<uint8_t>(y);
    b = static_cast<uint8_t>(0x80 | (x >> 8) << 2 | (y >> 8));
  }
  FrameView View() const { return {bytes_.data(), kPictureWidth, kPictureHeight, kStride}; }

 private:
  static constexpr int32_t kStride = kPictureWidth * 3 + 4;  // rows padded, as a unit's may be
  std::vector<uint8_t> bytes_;
};

// What the window shows, as top-down RGB: the renderer's output, or the window's surface.
struct Readback {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;
  const uint8_t* At(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
};

Readback ReadPixels(const SdlWindow& window) {
  Readback back;
  if (SDL_Renderer* renderer = window.Renderer()) {
    SDL_GetRendererOutputSize(renderer, &back.width, &back.height);
    back.rgb.resize(static_cast<size_t>(back.width) * back.height * 3);
    EXPECT_EQ(SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGB24, back.rgb.data(), back.width * 3), 0)
        << SDL_GetError();
    return back;
  }
  SDL_Surface* surface = SDL_GetWindowSurface(window.Window());
  EXPECT_TRUE(surface) << SDL_GetError();
  if (!surface) return back;
  back.width = surface->w;
  back.height = surface->h;
  back.rgb.resize(static_cast<size_t>(back.width) * back.height * 3);
  EXPECT_EQ(SDL_ConvertPixels(surface->w, surface->h, surface->format->format, surface->pixels, surface->pitch,
                              SDL_PIXELFORMAT_RGB24, back.rgb.data(), back.width * 3),
            0)
      << SDL_GetError();
  return back;
}

void ExpectPicturePixel(const Readback& back, int out_x, int out_y, int32_t x, int32_t y) {
  uint8_t r, g, b;
  PatternFrame::Expected(x, y, r, g, b);
  const uint8_t* p = back.At(out_x, out_y);
  EXPECT_EQ(p[0], r) << "output " << out_x << "," << out_y << " picture " << x << "," << y;
  EXPECT_EQ(p[1], g) << "output " << out_x << "," << out_y << " picture " << x << "," << y;
  EXPECT_EQ(p[2], b) << "output " << out_x << "," << out_y << " picture " << x << "," << y;
}

void ExpectBlack(const Readback& back, int out_x, int out_y) {
  const uint8_t* p = back.At(out_x, out_y);
  EXPECT_TRUE(p[0] == 0 && p[1] == 0 && p[2] == 0) << "output " << out_x << "," << out_y;
}

// An all-black 800 x 600 frame.
FrameView BlackFrame() {
  static const std::vector<uint8_t> black(static_cast<size_t>(kPictureWidth) * kPictureHeight * 3, 0);
  return {black.data(), kPictureWidth, kPictureHeight, kPictureWidth * 3};
}

// The window on SDL's dummy driver, presenting through the surface or through the software renderer.
class SdlWindowTest : public ::testing::TestWithParam<PresentPath> {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_RENDER_DRIVER", "software", 1);
    std::string error;
    window_ = SdlWindow::Create(std::nullopt, GetParam(), &error);
    ASSERT_TRUE(window_) << error;
    ASSERT_STREQ(window_->PathName(), GetParam() == PresentPath::kSurface ? "surface" : "renderer");
  }

  std::unique_ptr<SdlWindow> window_;
};

INSTANTIATE_TEST_SUITE_P(Paths, SdlWindowTest, ::testing::Values(PresentPath::kSurface, PresentPath::kRenderer),
                         [](const auto& path) { return path.param == PresentPath::kSurface ? "Surface" : "Renderer"; });

TEST_P(SdlWindowTest, PresentCopiesOnlyTheRectangleTheRightWayUp) {
  // The dummy desktop is 1024 x 768: a window of factor 1.
  ASSERT_EQ(window_->Scale(), 1);
  PatternFrame frame;
  window_->PresentAll(BlackFrame());
  window_->Present(frame.View(), 10, 20, 30, 5, 100, 200);
  Readback back = ReadPixels(*window_);
  ASSERT_EQ(back.width, 800);
  ASSERT_EQ(back.height, 600);
  for (int j = 0; j < 5; ++j) {
    for (int i = 0; i < 30; ++i) ExpectPicturePixel(back, 100 + i, 200 + j, 10 + i, 20 + j);
  }
  ExpectBlack(back, 99, 200);
  ExpectBlack(back, 130, 204);
  ExpectBlack(back, 100, 199);
  ExpectBlack(back, 100, 205);
  ExpectBlack(back, 10, 20);

  // An area reaching past the picture is cut; what was presented before stays.
  window_->Present(frame.View(), 780, 590, 50, 50, 780, 590);
  back = ReadPixels(*window_);
  ExpectPicturePixel(back, 799, 599, 799, 599);
  ExpectPicturePixel(back, 780, 590, 780, 590);
  ExpectPicturePixel(back, 129, 204, 39, 24);

  window_->PresentAll(frame.View());
  back = ReadPixels(*window_);
  for (auto [x, y] : {std::pair{0, 0}, {799, 0}, {0, 599}, {799, 599}, {513, 257}})
    ExpectPicturePixel(back, x, y, x, y);
}

TEST_P(SdlWindowTest, FullScreenLetterboxesAtAWholeFactorAndComesBackAsTheWindow) {
  PatternFrame frame;
  window_->Show();
  window_->PresentAll(frame.View());
  ASSERT_TRUE(window_->SetFullScreen(true)) << SDL_GetError();
  EXPECT_TRUE(window_->FullScreen());
  // Only a rectangle is presented after the switch: the rest of the picture is shown again all the
  // same, with black bars around it.
  window_->Present(frame.View(), 10, 10, 1, 1, 10, 10);
  Readback back = ReadPixels(*window_);
  ASSERT_EQ(back.width, 1024);
  ASSERT_EQ(back.height, 768);
  EXPECT_EQ(window_->Placement(), (PicturePlacement{{112, 84, 800, 600}, false}));
  ExpectPicturePixel(back, 112, 84, 0, 0);
  ExpectPicturePixel(back, 911, 683, 799, 599);
  ExpectBlack(back, 111, 84);
  ExpectBlack(back, 112, 83);
  ExpectBlack(back, 912, 683);
  ExpectBlack(back, 0, 0);
  // Mouse positions on the black bars give the picture's edge, marked outside it.
  EXPECT_EQ(window_->ToPicture(5, 5), (PicturePoint{0, 0, false}));
  EXPECT_EQ(window_->ToPicture(612, 384), (PicturePoint{500, 300}));
  EXPECT_EQ(window_->ToPicture(1020, 760), (PicturePoint{799, 599, false}));

  ASSERT_TRUE(window_->SetFullScreen(false));
  EXPECT_FALSE(window_->FullScreen());
  int w = 0, h = 0;
  SDL_GetWindowSize(window_->Window(), &w, &h);
  EXPECT_EQ(w, 800);
  EXPECT_EQ(h, 600);
  window_->PresentAll(frame.View());
  back = ReadPixels(*window_);
  ASSERT_EQ(back.width, 800);
  ExpectPicturePixel(back, 0, 0, 0, 0);
}

TEST_P(SdlWindowTest, AWindowSmallerThanThePictureShowsItScaledDownWhole) {
  PatternFrame frame;
  SDL_SetWindowSize(window_->Window(), 640, 480);
  window_->PresentAll(frame.View());
  Readback back = ReadPixels(*window_);
  ASSERT_EQ(back.width, 640);
  ASSERT_EQ(back.height, 480);
  EXPECT_EQ(window_->Placement(), (PicturePlacement{{0, 0, 640, 480}, true}));
  if (GetParam() == PresentPath::kSurface) {
    // Nearest neighbour: output pixel x shows picture pixel x * 800 / 640.
    for (auto [x, y] : {std::pair{0, 0}, {639, 479}, {4, 4}, {5, 3}, {333, 222}})
      ExpectPicturePixel(back, x, y, x * 800 / 640, y * 600 / 480);
  }
}

TEST(SdlWindowPath, WithoutAGraphicsProcessorTheSurfaceIsChosen) {
  // The dummy driver has only SDL's software renderer.
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  unsetenv("SDL_RENDER_DRIVER");
  std::string error;
  std::unique_ptr<SdlWindow> window = SdlWindow::Create(std::nullopt, PresentPath::kAuto, &error);
  ASSERT_TRUE(window) << error;
  EXPECT_STREQ(window->PathName(), "surface");
  EXPECT_EQ(window->Renderer(), nullptr);
  // Asked directly (as on a machine with a graphics device), the renderer owns up to software.
  std::unique_ptr<TextureOutput> renderer = TextureOutput::Create(window->Window(), &error);
  ASSERT_TRUE(renderer) << error;
  EXPECT_TRUE(renderer->Software());
  EXPECT_EQ(ParsePresentPath("renderer"), PresentPath::kRenderer);
  EXPECT_EQ(ParsePresentPath("surface"), PresentPath::kSurface);
  EXPECT_EQ(ParsePresentPath(nullptr), PresentPath::kAuto);
  EXPECT_EQ(ParsePresentPath("gpu"), PresentPath::kAuto);
}

TEST_P(SdlWindowTest, CaptionIsShownAsUtf8AndTextInputFollowsTheDialog) {
  window_->SetCaption(Utf8ToCp932("『テスト』 Ver1.00").value());
  EXPECT_STREQ(SDL_GetWindowTitle(window_->Window()), "『テスト』 Ver1.00");
  EXPECT_FALSE(SDL_IsTextInputActive());
  window_->SetTextInput(true);
  EXPECT_TRUE(SDL_IsTextInputActive());
  window_->SetTextInput(false);
  EXPECT_FALSE(SDL_IsTextInputActive());
}

// The next event, waiting up to two seconds for it. (A drain of SDL's queue may end early: SDL
// stops a run of polls at a marker behind the events that were queued when it began.)
std::optional<InputEvent> NextEvent(SdlInput& input) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  InputEvent event;
  while (std::chrono::steady_clock::now() < deadline) {
    if (input.PollEvent(event)) return event;
    input.WaitEvent(10);
  }
  return std::nullopt;
}

TEST_P(SdlWindowTest, InputDeliversQueuedEventsAndOneCloseForASignal) {
  SdlInput input(*window_);
  InputEvent event;
  while (input.PollEvent(event)) {
  }  // whatever the window's creation queued

  SDL_Event press{};
  press.button.type = SDL_MOUSEBUTTONDOWN;
  press.button.button = SDL_BUTTON_RIGHT;
  press.button.clicks = 1;
  press.button.x = 50;
  press.button.y = 599;  // the picture's last row
  ASSERT_EQ(SDL_PushEvent(&press), 1);
  // An event that waits ends the wait at once.
  auto start = std::chrono::steady_clock::now();
  input.WaitEvent(5000);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2000));
  std::optional<InputEvent> down = NextEvent(input);
  ASSERT_TRUE(down);
  EXPECT_EQ(down->kind, InputEventKind::kDown);
  EXPECT_EQ(down->button, 1);
  EXPECT_EQ(down->x, 50);
  EXPECT_EQ(down->y, 599);
  EXPECT_EQ(down->shift, shift::kRight);

  // With nothing queued the wait ends at its timeout.
  while (input.PollEvent(event)) {
  }
  start = std::chrono::steady_clock::now();
  input.WaitEvent(20);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2000));

  // A press and its release, queued together, come in order.
  SDL_Event release = press;
  release.button.type = SDL_MOUSEBUTTONUP;
  ASSERT_EQ(SDL_PushEvent(&release), 1);
  std::optional<InputEvent> up = NextEvent(input);
  ASSERT_TRUE(up);
  EXPECT_EQ(up->kind, InputEventKind::kUp);
  EXPECT_EQ(up->button, 1);
  EXPECT_EQ(up->shift, 0);

  ASSERT_EQ(std::raise(SIGTERM), 0);
  ASSERT_TRUE(input.PollEvent(event));
  EXPECT_EQ(event.kind, InputEventKind::kCloseNow);
  EXPECT_FALSE(input.PollEvent(event));
  ASSERT_EQ(std::raise(SIGINT), 0);
  ASSERT_TRUE(input.PollEvent(event));
  EXPECT_EQ(event.kind, InputEventKind::kCloseNow);
  // A hang-up (the session that started the game is gone) closes the same way.
  ASSERT_EQ(std::raise(SIGHUP), 0);
  ASSERT_TRUE(input.PollEvent(event));
  EXPECT_EQ(event.kind, InputEventKind::kCloseNow);
}

// Without a screen the box writes to standard error and takes the default answer.
TEST(SdlMessageBox, FallsBackToStandardErrorWithoutAScreen) {
  std::string caption = Utf8ToCp932("『テスト』").value();
  std::string text = Utf8ToCp932("終了しますか。").value();
  for (const char* driver : {"dummy", "no-such-driver"}) {
    setenv("SDL_VIDEODRIVER", driver, 1);
    SdlMessageBox box;
    for (bool default_ok : {true, false}) {
      testing::internal::CaptureStderr();
      EXPECT_EQ(box.AskOkCancel(caption, text, default_ok), default_ok) << driver;
      std::string err = testing::internal::GetCapturedStderr();
      EXPECT_NE(err.find("『テスト』: 終了しますか。"), std::string::npos) << driver << ": " << err;
    }
    testing::internal::CaptureStderr();
    box.ShowMessage(caption, text);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("終了しますか。"), std::string::npos) << driver;
    EXPECT_FALSE(SDL_WasInit(SDL_INIT_VIDEO)) << "the box leaves no video running";
  }
}

}  // namespace
}  // namespace tessel::platform
