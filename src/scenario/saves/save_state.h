// Save-state image of the scenario player: the current game captured into a SaveImage and
// written by SaveState; a file read back by RestoreState is parsed, checked against the scenario
// archive and only then applied to the player.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "scenario/saves/save_image.h"

namespace tessel {

class TScnPlay;

class SaveStateImage {
 public:
  explicit SaveStateImage(TScnPlay& player);
  ~SaveStateImage();

  // Builds the image of the current game and writes it to `path` through a temporary file renamed
  // over it; false, with the old file left as it was, when it cannot be written (a write-protected
  // slot is refused). A text being revealed, a transition, a window effect, a column reveal or a
  // scroll is completed first. With `summary` that text (one record a line, at most three) stands
  // for the summary.
  bool SaveState(const std::string& path, std::optional<std::string_view> summary = std::nullopt);
  // Continues the game saved in `path`. False, with the reason in LastRestoreError(), when the
  // file cannot be read (missing, a folder, a link), is not a saved game, or names a scenario file
  // that cannot be opened or a position that does not exist; the running game is then left
  // exactly as it was. A state code the player does not know continues as reading.
  bool RestoreState(const std::string& path);
  // Whether RestoreState would restore `path`, without changing anything; the reason when not.
  bool CanRestore(const std::string& path, std::string* reason) const;
  // The same from an image in memory.
  bool RestoreImage(std::span<const uint8_t> image);
  const std::string& LastRestoreError() const { return last_error_; }
  // The outcome of the last restore: empty before any, "restored", or "refused: " + the reason.
  const std::string& LastLoad() const { return last_load_; }
  // Builds the image without writing it; it stays available as SaveImage().
  void Build(std::optional<std::string_view> summary);
  std::span<const uint8_t> SaveImage() const { return image_; }

  // The current game as a save image, its thumbnail left blank (Build takes it before completing
  // what runs).
  tessel::SaveImage Capture(std::optional<std::string_view> summary);
  // Empty when every call record names a scenario file of the archive (or is a stop mark) and a
  // position inside it; else the reason.
  std::string CheckAgainstArchive(const tessel::SaveImage& image) const;
  // Stops the player and continues the game of a parsed and checked image.
  void Apply(const tessel::SaveImage& image);

 private:
  TScnPlay& player_;
  std::vector<uint8_t> image_;  // the last image built
  std::string last_error_;
  std::string last_load_;
};

}  // namespace tessel
