// Test fixture for the message windows: a compositor with the game's text windows over a patterned
// background, a framed window picture, a resource archive with the cursor animations and a face,
// and a player running scenarios written in the scenario language, frame by frame on a fake clock.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "formats/animation.h"
#include "graphics/compositor.h"
#include "platform/clock.h"
#include "platform/message_box.h"
#include "scenario/core/scn_play.h"
#include "support/recording_message_box.h"

namespace tessel::test {

// Names (UTF-8) of the fixture's resources.
inline constexpr const char* kFramedWindow = "イベント";
inline constexpr const char* kFramelessWindow = "History";

// An opaque 32-bit animation cell of one colour.
AnimCellSource SolidCell(int w, int h, uint8_t r, uint8_t g, uint8_t b);

// One compositor and player; tests that compare two runs make a second stage.
class MessageStage {
 public:
  MessageStage();
  ~MessageStage();
  MessageStage(const MessageStage&) = delete;
  MessageStage& operator=(const MessageStage&) = delete;

  // Compiles `source` (scenario language, UTF-8) as the file "Main", builds the archives, hands
  // them and the compositor to the player and starts "Main" with the given text speed.
  void Start(const std::string& source, int text_speed = 0);
  // Loads the picture set "NAMES" with a name picture for each given speaker (UTF-8).
  void LoadNames(const std::vector<std::string>& speakers);

  void Frame();
  void Frames(int n);
  // Frames until the state is `state`; the number of frames run, or -1 after `limit` frames.
  int FramesUntil(int state, int limit = 300);
  void Click(int button = 0, int x = 400, int y = 300);

  // The area of the screen (right and bottom exclusive) as a unit of its own.
  std::unique_ptr<TDIBUnit> Crop(int left, int top, int right, int bottom) const;
  // Crops of the framed window (its frame picture's area) and of the whole screen.
  std::unique_ptr<TDIBUnit> WindowArea() const { return Crop(0, 425, 800, 600); }
  // True when the screen equals the background unit inside the area.
  bool ShowsBackground(int left, int top, int right, int bottom) const;
  // Number of screen pixels in the area with exactly this colour.
  int CountColour(int left, int top, int right, int bottom, uint8_t red, uint8_t green, uint8_t blue) const;
  // Number of screen pixels in the area within `tolerance` of the colour in every channel (glyph
  // ink blends at most at alpha 252, so text never has its exact colour).
  int CountNear(int left, int top, int right, int bottom, uint8_t red, uint8_t green, uint8_t blue,
                int tolerance = 8) const;
  // The shown text of the current page as UTF-8.
  std::string Shown() const;
  // The current text box of the player.
  tagTXTLAYOUT* Box() const;

  platform::FakeClock clock;
  platform::RecordingMessageBox messages;
  TDIBBox box;
  TDIBUnit* background = nullptr;  // the player's "Bg"
  std::unique_ptr<TScnPlay> player;
  int wait_calls = 0;
  int proceed_calls = 0;
  int drawn_calls = 0;
  std::vector<int> shown_by_player;
  std::vector<bool> visibility;
  // Resource archive entries (CP932 names) besides the defaults; set before Start.
  std::map<std::string, std::vector<uint8_t>> resources;
  // Entries of the second resource archive, made only when there are any; set before Start.
  std::map<std::string, std::vector<uint8_t>> resources2;
  // Further scenario files (name without extension, UTF-8 source) compiled with "Main"; set before
  // Start.
  std::map<std::string, std::string> sources;
  bool with_cursor_file = true;

 private:
  std::filesystem::path dir_;
};

class MessageTest : public ::testing::Test, public MessageStage {};

}  // namespace tessel::test
