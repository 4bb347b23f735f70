// A fixture for hearing the sample game: the shell on the real sound library, mixed into SDL's disk
// audio driver, whose output file the test reads.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "shell_fixture.h"
#include "sound/library/sonel.h"
#include "sound/sonel_library.h"
#include "support/temp_folder.h"
#include "support/test_sounds.h"

namespace tessel::test {

class HeardShell : public ::testing::Test {
 protected:
  static constexpr const char* kDiskDelayMs = "6";  // the disk driver's buffer period

  void SetUp() override {
    output_ = folder_.path() / "heard.raw";
    RecordAudioOnDisk(output_, kDiskDelayMs);
    shell_ = std::make_unique<ShellFixture>(std::vector<std::string>{}, &library_);
  }
  void TearDown() override {
    shell_.reset();
    SL_Quit();
  }

  TempFolder folder_;
  std::filesystem::path output_;
  SonelLibrary library_;
  std::unique_ptr<ShellFixture> shell_;
};

}  // namespace tessel::test
