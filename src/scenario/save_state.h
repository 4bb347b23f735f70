// Save-state image of the scenario player: one saved game as a byte image (header with title and
// summary, thumbnail, registers and flags, history, the state block, call records, script menu
// record and voice reference), built by SaveState and read back by RestoreState. The state block is
// written and read by one field list, so the two directions cannot drift apart.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tessel {

class TScnPlay;

inline constexpr size_t kThumbnailWidth = 160;
inline constexpr size_t kThumbnailHeight = 120;
inline constexpr size_t kThumbnailBytes = kThumbnailWidth * kThumbnailHeight * 3;  // 57600
inline constexpr size_t kStateBlockSize = 37452;
inline constexpr size_t kCallRecordSize = 132;
inline constexpr size_t kMenuRecordSize = 76;
// Size of an image with no call record at all; every image holds 1 + pending calls records.
inline constexpr size_t kSaveFixedSize = 118076;
// Offsets in the image.
inline constexpr size_t kSaveTitleOffset = 8;
inline constexpr size_t kSaveSummaryOffset = 72;
inline constexpr size_t kSaveColourOffset = 328;
inline constexpr size_t kSaveThumbnailOffset = 392;
inline constexpr size_t kSaveRegistersOffset = kSaveThumbnailOffset + kThumbnailBytes;
inline constexpr size_t kSaveStateBlockOffset = kSaveRegistersOffset + 22536;
inline constexpr size_t kSaveCallsOffset = kSaveStateBlockOffset + kStateBlockSize;

class SaveStateImage {
 public:
  explicit SaveStateImage(TScnPlay& player);
  ~SaveStateImage();

  // Builds the image of the current game (a text being revealed is completed first) and writes it
  // to `path`, replacing the file. With `summary` that text stands for the summary.
  bool SaveState(const std::string& path, std::optional<std::string_view> summary = std::nullopt);
  // Continues the game saved in `path`. False when the file cannot be read (nothing changes) or
  // when it is not a saved game or its scenario file is missing (the player is then stopped).
  bool RestoreState(const std::string& path);
  // The same from an image in memory.
  bool RestoreImage(std::span<const uint8_t> image);
  // Builds the image without writing it; it stays available as SaveImage().
  void Build(std::optional<std::string_view> summary);
  std::span<const uint8_t> SaveImage() const { return image_; }

 private:
  TScnPlay& player_;
  std::vector<uint8_t> image_;  // the last image built
};

}  // namespace tessel
