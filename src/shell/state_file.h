// Opt-in dumps of the running program's state into a file, for scripts that drive the real window:
// they wait for a state (a page wait at a known position, full screen) instead of guessing from
// pictures or times.
#pragma once
#include <filesystem>
#include <string>

namespace tessel {

class TMainForm;

class StateFileWriter {
 public:
  // `extra` is put at the front of every dump: JSON members without braces, or empty.
  StateFileWriter(std::filesystem::path path, std::string extra);
  // After a frame: rewrites the file when the shell's mode, the display, the player's state or its
  // place in the story changed since the last dump.
  void AfterFrame(TMainForm& form);
  // Rewrites the file now. The file is replaced whole, so a reader never sees half a dump.
  void Write(TMainForm& form);

 private:
  std::filesystem::path path_;
  std::string extra_;
  std::string last_key_;
};

}  // namespace tessel
