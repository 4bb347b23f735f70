// Message window test fixture: compositor, background, window frame, cursor animations, face and
// name pictures, archives built from scenario sources, frames on a fake clock.
#include "message_fixture.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>

#include "common/text.h"
#include "formats/animation.h"
#include "formats/archive.h"
#include "formats/picture_set.h"
#include "formats/picture_writer.h"
#include "graphics/text_layout.h"
#include "scenario/pictures/picture_commands.h"
#include "scenario/windows/message_windows.h"
#include "toolkit/scenario_compiler.h"

namespace tessel::test {
namespace {

// Converts a UTF-8 literal to CP932; if the conversion fails the result is an empty string, so a
// bad literal becomes "" instead of failing the test.
std::string Cp932(const char* utf8) { return Utf8ToCp932(utf8).value_or(""); }

// Bytes are stored blue, green, red, so byte 2 is red. Alpha is written only into 4-byte units,
// which means `a` is ignored for 24-bit units.
void SetPixel(TDIBUnit& unit, int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
  uint8_t* p = unit.PixelAt(x, y);
  p[0] = b;
  p[1] = g;
  p[2] = r;
  if (unit.BytesPerPixel == 4) p[3] = a;
}

// A checkerboard of two dark colours in 16-pixel squares, so that every restore is visible.
void PaintBackground(TDIBUnit& unit) {
  for (int y = 0; y < unit.Height; ++y) {
    for (int x = 0; x < unit.Width; ++x) {
      // The parity of the two 16-pixel square indices picks the colour. For example, (20, 5) gives
      // 1 + 0 = 1, which is odd, so the colour is (60, 70, 50). (20, 20) gives 1 + 1 = 2, which is
      // even, so the colour is (30, 40, 90).
      const bool odd = ((x / 16) + (y / 16)) % 2 != 0;
      SetPixel(unit, x, y, odd ? 60 : 30, odd ? 70 : 40, odd ? 50 : 90);
    }
  }
}

// The window frame: a translucent panel with an opaque border, transparent outside.
std::unique_ptr<TDIBUnit> MakeFrame() {
  auto unit = std::make_unique<TDIBUnit>();
  unit->CreateBlank(800, 175, 32);
  for (int y = 0; y < 175; ++y) {
    for (int x = 0; x < 800; ++x) {
      // The outer 4 pixels on each side are fully transparent and the next 3 pixels are the opaque
      // border. For example, x = 5 is border and x = 7 is panel at alpha 192. The same holds at
      // the far edges: 793 to 795 are border and 796 and beyond are outside.
      const bool outside = x < 4 || y < 4 || x >= 796 || y >= 171;
      const bool border = !outside && (x < 7 || y < 7 || x >= 793 || y >= 168);
      if (outside) {
        SetPixel(*unit, x, y, 0, 0, 0, 0);
      } else if (border) {
        SetPixel(*unit, x, y, 200, 190, 150, 255);
      } else {
        SetPixel(*unit, x, y, 20, 24, 60, 192);
      }
    }
  }
  unit->FileAlpha = 1;
  unit->Name = "MAINWIN.BMP";
  return unit;
}

// Fills the command's three words in order: op, arg, wait.
AnimCommand Command(uint16_t op, uint16_t arg, uint16_t wait) {
  AnimCommand c;
  c.W[0] = op;
  c.W[1] = arg;
  c.W[2] = wait;
  return c;
}

// "DATA\Cursor.bal": the click cursor blinks between two 8x8 squares (yellow, orange) standing on
// the baseline; the page cursor between two 12x12 patterns (cyan, magenta).
std::vector<uint8_t> CursorFile() {
  AnimFileContent content;
  AnimCellSource click0 = SolidCell(8, 8, 255, 255, 0);
  // Y = -8 lifts the 8-high cell wholly above its origin. The tests rely on this when they count
  // 64 yellow pixels between at.y - 8 and at.y.
  click0.Y = -8;
  AnimCellSource click1 = SolidCell(8, 8, 255, 128, 0);
  click1.Y = -8;
  content.Cells = {click0, click1, SolidCell(12, 12, 0, 255, 255), SolidCell(12, 12, 255, 0, 255)};
  // Pattern items refer to cells by index, so 2 and 3 are the two 12x12 page cells.
  content.Patterns = {AnimPattern{"page0", {AnimPatternItem{2, 0, 0}}},
                      AnimPattern{"page1", {AnimPatternItem{3, 0, 0}}}};
  content.Sequences = {
      AnimSequence{Cp932("クリック"), {Command(1, 0, 4), Command(1, 1, 4), Command(3, 0, 0)}},
      AnimSequence{Cp932("ページ送り"), {Command(2, 0, 3), Command(2, 1, 3), Command(3, 0, 0)}},
  };
  std::string error;
  std::vector<uint8_t> bytes = WriteBal(content, 4, 1, &error);
  // EXPECT_FALSE does not stop the test, so a failed write still returns its empty bytes and they
  // go into the archive.
  EXPECT_FALSE(bytes.empty()) << error;
  return bytes;
}

// "FACE\misaki.bmp": a 48x40 picture placed at (30, 30) in the window.
std::vector<uint8_t> FacePicture() {
  TDIBUnit unit;
  unit.CreateBlank(48, 40, 24);
  // The left half (x < 24) has green 120 and the right half has green 160, so the two halves can
  // be told apart.
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 48; ++x) SetPixel(unit, x, y, 220, (x < 24) ? 120 : 160, 140);
  unit.PosX = 30;
  unit.PosY = 30;
  return EncodePicture(unit, PictureFormat::BM);
}

void WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  // The temporary stream is closed at the end of the statement; nothing checks whether the write
  // succeeded.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

}  // namespace

AnimCellSource SolidCell(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
  AnimCellSource cell;
  cell.BitsPerPixel = 32;
  cell.Width = w;
  cell.Height = h;
  // Appends one blue, green, red, 255 pixel per cell, which gives 4 * w * h bytes. A zero width or
  // height leaves Pixels empty.
  for (int i = 0; i < w * h; ++i) cell.Pixels.insert(cell.Pixels.end(), {b, g, r, 255});
  return cell;
}

MessageStage::MessageStage() {
  // The process id and a per-process counter give every stage its own directory. Tests that build
  // a second stage, such as `alone`, therefore never share files with the first.
  static int counter = 0;
  dir_ = std::filesystem::temp_directory_path() /
         ("tessel_message_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
  std::filesystem::create_directories(dir_);
  box.CreateScreen(800, 600);
  box.ResidentUnits.push_back(MakeFrame());
  CreateTextWindows(box, Cp932("ＭＳ ゴシック"), nullptr);
  player = std::make_unique<TScnPlay>(clock, messages);
  player->AttachCompositor(&box);
  // The background belongs to the player's pictures, so this has to come after the player is made.
  // It is painted, drawn onto the screen, and the dirty marks are then cleared so the first test
  // frame starts with nothing marked.
  background = player->Pictures().Background();
  PaintBackground(*background);
  box.Draw(nullptr, background, 0, 0);
  box.Screen->ResetDirty();
  // Each hook only counts or records into the public members that tests read.
  player->hooks.Proceed = [this](TScnPlay&) { ++proceed_calls; };
  player->hooks.WaitBegan = [this](TScnPlay&, int) { ++wait_calls; };
  player->hooks.WindowDrawn = [this](TScnPlay&) { ++drawn_calls; };
  player->hooks.WindowShownByPlayer = [this](int shown) { shown_by_player.push_back(shown); };
  player->hooks.WindowVisibility = [this](bool visible) { visibility.push_back(visible); };
}

MessageStage::~MessageStage() {
  // The player owns the archives opened from files in dir_, so it is released before the directory
  // is removed.
  player.reset();
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(dir_, ec);
}

void MessageStage::Start(const std::string& source, int text_speed) {
  std::vector<scc::SourceFile> files{scc::SourceFile{"Main.tss", source, ""}};
  // "Main" is always the first file; each extra source gets ".tss" appended to its name.
  for (const auto& [name, text] : sources) files.push_back(scc::SourceFile{name + ".tss", text, ""});
  scc::CompileOutput out = scc::Compile(files, {.check_targets = false, .strict = false});
  std::string diagnostics;
  for (const scc::Diagnostic& d : out.diagnostics) diagnostics += d.ToString() + "\n";
  // An ASSERT here returns only from Start, leaving the calling test to go on without a started
  // scenario.
  ASSERT_TRUE(out.ok) << diagnostics;
  const std::filesystem::path scenario = dir_ / "tessel.scb";
  WriteFile(scenario, scc::BuildArchive(out));

  std::vector<ArchiveEntry> entries;
  if (with_cursor_file) entries.push_back({"DATA\\Cursor.bal", CursorFile()});
  entries.push_back({"FACE\\misaki.bmp", FacePicture()});
  for (const auto& [name, bytes] : resources) entries.push_back({name, bytes});
  const std::filesystem::path resource = dir_ / "tessel.arc";
  WriteFile(resource, WriteArchive(entries));

  auto scenario_archive = std::make_unique<TArcLoad>(&messages);
  ASSERT_TRUE(scenario_archive->OpenArchive(scenario.string()));
  auto resource_archive = std::make_unique<TArcLoad>(&messages);
  ASSERT_TRUE(resource_archive->OpenArchive(resource.string()));
  std::unique_ptr<TArcLoad> second_archive;
  // The second archive is built only when resources2 has entries; otherwise a null archive is
  // handed to the player.
  if (!resources2.empty()) {
    std::vector<ArchiveEntry> second;
    for (const auto& [name, bytes] : resources2) second.push_back({name, bytes});
    const std::filesystem::path path = dir_ / "tessel2.arc";
    WriteFile(path, WriteArchive(second));
    second_archive = std::make_unique<TArcLoad>(&messages);
    ASSERT_TRUE(second_archive->OpenArchive(path.string()));
  }
  player->AttachArchives(std::move(scenario_archive), std::move(resource_archive), std::move(second_archive), nullptr);
  // Tables are loaded after the archives are attached and before "Main" starts.
  player->LoadTables();
  ASSERT_TRUE(player->StartFile("Main"));
  player->SetTextSpeed(text_speed);
}

void MessageStage::LoadNames(const std::vector<std::string>& speakers) {
  std::vector<std::unique_ptr<TDIBUnit>> units;
  std::vector<PictureSetEntry> parts;
  for (size_t i = 0; i < speakers.size(); ++i) {
    auto unit = std::make_unique<TDIBUnit>();
    unit->CreateBlank(96, 22, 24);
    for (int y = 0; y < 22; ++y)
      for (int x = 0; x < 96; ++x) {
        const bool edge = x == 0 || y == 0 || x == 95 || y == 21;
        // The edge is (250, 250, 250) and the inside's blue is 100 + 40 * i: 100 for the first
        // speaker and 140 for the second. From the fifth speaker on the value wraps, so 260
        // becomes 4. The edge covers 2 * 96 + 2 * 20 = 232 pixels.
        SetPixel(*unit, x, y, edge ? 250 : 120, edge ? 250 : 40, edge ? 250 : static_cast<uint8_t>(100 + 40 * i));
      }
    parts.push_back(PictureSetEntry{Cp932(speakers[i].c_str()), unit.get(), PictureFormat::BM, {}});
    // The entries hold raw unit pointers, so the units are kept alive here until the set is
    // written.
    units.push_back(std::move(unit));
  }
  const std::filesystem::path path = dir_ / "NAMES.mbf";
  WriteFile(path, WritePictureSet(std::nullopt, parts));
  const platform::FileHandle handle = platform::OpenRead(path.string());
  ASSERT_NE(handle, platform::kInvalidHandle);
  ASSERT_NE(box.LoadPictureSet(path.string(), handle, 0, "NAMES"), nullptr);
}

void MessageStage::Frame() {
  // Each frame advances the fake clock and the player's elapsed time by the same 33 ms before
  // updating.
  clock.Advance(33);
  player->SetElapsed(33);
  player->Update(true);
}

void MessageStage::Frames(int n) {
  for (int i = 0; i < n; ++i) Frame();
}

int MessageStage::FramesUntil(int state, int limit) {
  // Counting starts at 1 and the state is checked only after each frame, so a state already
  // reached before the call is not seen until a frame has run.
  for (int i = 1; i <= limit; ++i) {
    Frame();
    if (player->State() == state) return i;
  }
  return -1;
}

void MessageStage::Click(int button, int x, int y) { player->MouseDown(button, 0, x, y); }

std::unique_ptr<TDIBUnit> MessageStage::Crop(int left, int top, int right, int bottom) const {
  auto unit = std::make_unique<TDIBUnit>();
  // The unit is (right - left) by (bottom - top) in 24 bits. Grab is called through const_cast
  // because this method is const.
  unit->CreateBlank(right - left, bottom - top, 24);
  const_cast<TDIBBox&>(box).Grab(unit.get(), nullptr, left, top);
  return unit;
}

bool MessageStage::ShowsBackground(int left, int top, int right, int bottom) const {
  for (int y = top; y < bottom; ++y)
    if (std::memcmp(box.Screen->PixelAt(left, y), background->PixelAt(left, y),
                    static_cast<size_t>(right - left) * 3) != 0)
      return false;
  return true;
}

int MessageStage::CountColour(int left, int top, int right, int bottom, uint8_t red, uint8_t green,
                              uint8_t blue) const {
  int n = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) {
      const uint8_t* p = box.Screen->PixelAt(x, y);
      // p[0] is blue and p[2] is red, following the stored byte order.
      if (p[0] == blue && p[1] == green && p[2] == red) ++n;
    }
  return n;
}

int MessageStage::CountNear(int left, int top, int right, int bottom, uint8_t red, uint8_t green, uint8_t blue,
                            int tolerance) const {
  int n = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) {
      const uint8_t* p = box.Screen->PixelAt(x, y);
      // The bytes are promoted to int before subtracting, so std::abs sees the true difference,
      // for example |10 - 250| = 240.
      if (std::abs(p[0] - blue) <= tolerance && std::abs(p[1] - green) <= tolerance &&
          std::abs(p[2] - red) <= tolerance)
        ++n;
    }
  return n;
}

// Invalid CP932 bytes are converted lossily rather than failing.
std::string MessageStage::Shown() const { return Cp932ToUtf8Lossy(player->Windows().ShownText()); }

tagTXTLAYOUT* MessageStage::Box() const { return player->Windows().CurrentBox(); }

}  // namespace tessel::test
