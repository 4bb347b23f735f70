// The compositor's picture-set registry: sets named by the file-name part, found by exact name,
// released one by one.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "formats/picture_set.h"
#include "formats/picture_writer.h"
#include "graphics/compositor.h"

namespace tessel {
namespace {

// Each test gets a fresh picture-set file in the temporary directory holding one blank 4x3, 24-bit
// part named "face"; the destructor deletes it, so a test may overwrite the file before loading.
class PictureSetRegistry : public ::testing::Test {
 protected:
  PictureSetRegistry() {
    // The process id in the file name keeps test processes that run at the same time from sharing
    // one file.
    path_ = std::filesystem::temp_directory_path() / ("tessel_sets_" + std::to_string(::getpid()) + ".mbf");
    TDIBUnit part;
    part.CreateBlank(4, 3, 24);
    std::vector<uint8_t> bytes = WritePictureSet(std::nullopt, {PictureSetEntry{"face", &part, PictureFormat::BM, {}}});
    std::ofstream(path_, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  ~PictureSetRegistry() override { std::filesystem::remove(path_); }
  TMBF* Load(std::string_view name) {
    // Opens the file anew on each call and loads the set from offset 0 under the given name; the
    // returned pointer is the entry the registry holds.
    return box_.LoadPictureSet(path_.string(), platform::OpenRead(path_.string()), 0, name);
  }

  TDIBBox box_;
  std::filesystem::path path_;
};

TEST_F(PictureSetRegistry, NamedByTheFileNamePartAndFoundExactly) {
  // Only the part after the last backslash names the set, so DATA\NAMES is registered as "NAMES",
  // and lookup by name is case-sensitive.
  TMBF* set = Load("DATA\\NAMES");
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->Name, "NAMES");
  EXPECT_EQ(box_.FindPictureSet("NAMES"), set);
  EXPECT_EQ(box_.FindPictureSet("names"), nullptr);
  ASSERT_NE(set->FindPart("face"), nullptr);
  EXPECT_EQ(set->FindPart("face")->Width, 4);
}

TEST_F(PictureSetRegistry, FreeReleasesOnlyThatSet) {
  TMBF* first = Load("A");
  // Two loads of the same file under different names give two separate registry entries, so
  // freeing one must leave the other.
  TMBF* second = Load("B");
  box_.FreePictureSet(first);
  EXPECT_EQ(box_.FindPictureSet("A"), nullptr);
  EXPECT_EQ(box_.FindPictureSet("B"), second);
  TMBF stranger;
  box_.FreePictureSet(&stranger);  // not in the registry: nothing happens
  EXPECT_EQ(box_.PictureSets.size(), 1u);
}

TEST_F(PictureSetRegistry, AFileThatIsNoSetIsKeptEmpty) {
  // Replaces the file with text that is no picture set; loading still returns a set, registered
  // under its name, with zero parts.
  std::ofstream(path_, std::ios::binary) << "not a picture set";
  TMBF* set = Load("BAD");
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->PartCount(), 0);
  EXPECT_EQ(box_.FindPictureSet("BAD"), set);
}

}  // namespace
}  // namespace tessel
