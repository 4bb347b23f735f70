// Opt-in log of frame times, for measuring the program on a whole workload: one line a frame with
// the clock's time when it began and how long its work took, both in milliseconds.
#pragma once
#include <cstdint>
#include <cstdio>
#include <filesystem>

namespace tessel {

class TMainForm;

class FrameLog {
 public:
  explicit FrameLog(const std::filesystem::path& path);
  ~FrameLog();
  FrameLog(const FrameLog&) = delete;
  FrameLog& operator=(const FrameLog&) = delete;
  // False when the file could not be created.
  bool Open() const { return file_ != nullptr; }
  // After a frame, with the clock's time now: writes "START WORK".
  void AfterFrame(const TMainForm& form, uint32_t now_ms);

 private:
  std::FILE* file_ = nullptr;
};

}  // namespace tessel
