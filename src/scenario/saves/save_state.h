// Save-state image of the scenario player: the current game captured into a SaveImage and
// written; a file read back is parsed and checked against the scenario archive before anything of
// the running game changes, and is then applied in steps around the player's own (the player
// stops, loads the saved file and resumes between them).
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "scenario/records/run_state.h"
#include "scenario/saves/save_image.h"

namespace tessel {

class ScenarioSound;
class ScriptMenus;
class TArcLoad;
class TDIBBox;
struct ScenarioVariables;

// The components a saved game holds the state of.
struct SaveParts {
  MessageWindows& windows;
  PictureCommands& pictures;
  ScriptButtons& buttons;
  ScriptMenus& menus;
  Backlog& history;
  ScenarioSound& sound;
  ScenarioVariables& variables;
};

// The player's own run state a saved game keeps: the scene's name, the state code, the current
// file with its read position, and the pending calls.
struct SavedRun {
  std::string_view scene;
  int state = 0;
  std::string_view file;
  uint32_t position = 0;
  const std::deque<tagCALLDATA>& calls;
};

using SaveThumbnail = std::array<uint8_t, kThumbnailBytes>;

// The state a restored game continues in. A file saved during a picture effect (transition,
// window effect, column reveal, scroll; written by another program or an older build) cannot
// resume it, its counters being lost: the game reads on after the record that started it. A state
// code the player does not know reads on as well, rather than leaving the game waiting for
// something that never comes.
int RestoredState(int saved);

class SaveStateImage {
 public:
  explicit SaveStateImage(const SaveParts& parts);
  ~SaveStateImage();

  // The compositor (thumbnail, text colours, the chapter name) and the scenario archive (its date,
  // the check of a file's calls); either may be null.
  void AttachCompositor(TDIBBox* box) { box_ = box; }
  void AttachArchive(TArcLoad* scenario) { scenario_ = scenario; }

  // ---- building, in two steps around the player's completion of what runs (a text reveal, a
  // picture effect): the thumbnail before, the image after.
  // The thumbnail shows "Msg", which the shell fills with the scene before a save (a save from a
  // menu or a panel would otherwise show the menu); without it, the screen.
  std::unique_ptr<SaveThumbnail> TakeThumbnail() const;
  // Builds the image; it stays available as SaveImage(). With `summary` that text (one record a
  // line, at most three) stands for the summary.
  void Build(std::optional<std::string_view> summary, const SavedRun& run, const SaveThumbnail& thumbnail);
  // Writes the last image to `path` through a temporary file renamed over it; false, with the old
  // file left as it was, when it cannot be written (a write-protected slot is refused).
  bool Write(const std::string& path) const;
  std::span<const uint8_t> SaveImage() const { return image_; }
  // The current game as a save image, its thumbnail left blank.
  tessel::SaveImage Capture(std::optional<std::string_view> summary, const SavedRun& run);

  // ---- restoring
  // The game saved in `path` (or in memory), parsed and checked. None, with the reason in
  // LastRestoreError() and LastLoad(), when the file cannot be read (missing, a folder, a link), is
  // not a saved game, or names a scenario file that cannot be opened or a position that does not
  // exist; nothing has changed then.
  std::optional<tessel::SaveImage> Read(const std::string& path);
  std::optional<tessel::SaveImage> Check(std::span<const uint8_t> bytes);
  // Whether Read would accept `path`, without changing anything; the reason when not.
  bool CanRestore(const std::string& path, std::string* reason) const;
  // Empty when every call record names a scenario file of the archive (or is a stop mark) and a
  // position inside it; else the reason.
  std::string CheckAgainstArchive(const tessel::SaveImage& image) const;
  // The steps of applying a checked image, after the player has stopped: the variables, the
  // history, the menu value and the text colours; after the player has loaded the saved file, the
  // scene (pictures, voice, windows); after the player has applied what the windows asked, menu 1;
  // after the file-loaded hook, the chapter name, the buttons and the music. Restored() then records
  // the outcome.
  void ApplyStored(const tessel::SaveImage& image);
  void ApplyScene(const tessel::SaveImage& image);
  void ApplyMenu(const tessel::SaveImage& image);
  void ApplyButtons(const tessel::SaveImage& image);
  void Restored() { last_load_ = "restored"; }
  const std::string& LastRestoreError() const { return last_error_; }
  // The outcome of the last restore: empty before any, "restored", or "refused: " + the reason.
  const std::string& LastLoad() const { return last_load_; }

 private:
  void CaptureSummary(std::optional<std::string_view> summary, tessel::SaveImage& s) const;
  std::optional<tessel::SaveImage> Refuse(std::string reason);

  SaveParts parts_;
  TDIBBox* box_ = nullptr;
  TArcLoad* scenario_ = nullptr;
  std::vector<uint8_t> image_;  // the last image built
  std::string last_error_;
  std::string last_load_;
};

}  // namespace tessel
