// The frame log: buffered, written out when the program ends.
#include "shell/frame_log.h"

#include "shell/main_form.h"

namespace tessel {

FrameLog::FrameLog(const std::filesystem::path& path) : file_(std::fopen(path.c_str(), "w")) {}

FrameLog::~FrameLog() {
  if (file_) std::fclose(file_);
}

void FrameLog::AfterFrame(const TMainForm& form, uint32_t now_ms) {
  if (!file_) return;
  const uint32_t start = form.FrameStartMs();
  std::fprintf(file_, "%u %u\n", start, now_ms - start);
}

}  // namespace tessel
