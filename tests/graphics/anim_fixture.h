// Shared fixtures of the animation tests: small cells, files built with the writer, loading.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "formats/animation.h"

namespace tessel::test {

using BalPtr = std::unique_ptr<TBal, BalDeleter>;

// An 8-bit cell of w x h pixels filled with `index`; palette entry i is (i, 2i, 3i) except 0 = black.
inline AnimCellSource Cell8(int w, int h, uint8_t index, int16_t x = 0, int16_t y = 0, bool opaque = false) {
  AnimCellSource c;
  c.X = x;
  c.Y = y;
  c.Opaque = opaque;
  c.BitsPerPixel = 8;
  c.Width = w;
  c.Height = h;
  for (uint32_t i = 0; i < 256; ++i) c.Palette[i] = ((i * 3) & 0xFF) << 16 | ((i * 2) & 0xFF) << 8 | i;
  c.Pixels.assign(static_cast<size_t>(w) * h, index);
  return c;
}

// A 32-bit cell filled with one blue, green, red, alpha value.
inline AnimCellSource Cell32(int w, int h, uint8_t b, uint8_t g, uint8_t r, uint8_t a, int16_t x = 0, int16_t y = 0) {
  AnimCellSource c;
  c.X = x;
  c.Y = y;
  c.BitsPerPixel = 32;
  c.Width = w;
  c.Height = h;
  for (int i = 0; i < w * h; ++i) c.Pixels.insert(c.Pixels.end(), {b, g, r, a});
  return c;
}

inline AnimCommand Cmd(uint16_t op, uint16_t arg = 0, uint16_t wait = 0) {
  AnimCommand c;
  c.W[0] = op;
  c.W[1] = arg;
  c.W[2] = wait;
  return c;
}

inline BalPtr LoadBytes(const std::vector<uint8_t>& bytes, bool* ok = nullptr) {
  BalPtr bal(new TBal);
  bool loaded = bal->LoadFromBytes(bytes);
  if (ok) *ok = loaded;
  return bal;
}

inline BalPtr Build(const AnimFileContent& content, int anmVersion = 4, int db0Version = 1) {
  std::string error;
  auto bytes = WriteBal(content, anmVersion, db0Version, &error);
  EXPECT_FALSE(bytes.empty()) << error;
  bool ok = false;
  BalPtr bal = LoadBytes(bytes, &ok);
  EXPECT_TRUE(ok);
  return bal;
}

// A file whose single sequence is `commands`, with `cellCount` 8-bit cells of 4 x 4 pixels (cell i
// filled with index i + 1) and one pattern per cell.
inline BalPtr SequenceFile(std::vector<AnimCommand> commands, int cellCount = 6) {
  AnimFileContent content;
  for (int i = 0; i < cellCount; ++i) {
    content.Cells.push_back(Cell8(4, 4, static_cast<uint8_t>(i + 1)));
    content.Patterns.push_back({"p" + std::to_string(i), {{static_cast<uint16_t>(i), 0, 0}}});
  }
  content.Sequences.push_back({"seq", std::move(commands)});
  return Build(content);
}

}  // namespace tessel::test
