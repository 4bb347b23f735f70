// SCRATCH (replaced by the real one)
#pragma once
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include "scenario/scenario_marks.h"
namespace tessel {
// Load, SetFullScreen and CopyMarksTo change nothing, and Save always reports success. Every
// getter therefore returns the fixed value written here: text speed 1, auto wait 30, shadow on,
// windowed, and voice volume 70 for any key.
class SystemFile {
 public:
  void Load(const std::filesystem::path&, bool) {}
  bool Save(const std::filesystem::path&, bool, const ScenarioMarks&) { return true; }
  std::string Surname() const { return {}; }
  std::string GivenName() const { return {}; }
  int TextSpeed() const { return 1; }
  int AutoWait() const { return 30; }
  int TransitionSpeed() const { return 0; }
  bool SkipScope() const { return false; }
  bool TextShadow() const { return true; }
  bool TextOutline() const { return false; }
  bool FullScreen() const { return false; }
  void SetFullScreen(bool) {}
  std::string FontFace() const { return {}; }
  void CopyMarksTo(ScenarioMarks&) const {}
  int VoiceVolumeFor(std::span<const uint8_t>) const { return 70; }
};
}
