// Compositor registry of picture sets: loading from a handle, names, exact lookup, freeing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "formats/archive.h"
#include "formats/picture_set.h"
#include "graphics/compositor.h"
#include "graphics/compositor_fixtures.h"
#include "support/temp_folder.h"

namespace tessel {
namespace {

namespace fs = std::filesystem;

// Writes a two-part set, "Button" (a 5x4 gradient) and "Panel" (3x3 checks), to the temp folder
// under a process-id prefix and returns its path; the caller removes the file.
fs::path WriteSet(const std::string& file) {
  auto a = test::Gradient(5, 4), b = test::Checks(3, 3, 1);
  std::vector<PictureSetEntry> parts(2);
  parts[0].Name = "Button";
  parts[0].Unit = a.get();
  parts[1].Name = "Panel";
  parts[1].Unit = b.get();
  const std::vector<uint8_t> bytes = WritePictureSet(std::nullopt, parts);
  // An empty result would leave an empty file, and the load below would then test nothing.
  EXPECT_FALSE(bytes.empty());
  const fs::path p = fs::temp_directory_path() / (std::to_string(::getpid()) + "_" + file);
  std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return p;
}

// Checks three things: the registered name is only the file-name part of the last argument,
// neither the opened path nor its folder; lookup is exact and case-sensitive; and freeing removes
// only a set that is in the registry.
TEST(CompositorPictureSets, LoadedSetsAreNamedByTheirFileNameAndFoundExactly) {
  const fs::path p = WriteSet("menu.mbf");
  TDIBBox box;
  TMBF* set = box.LoadPictureSet(p.string(), platform::OpenRead(p.string()), 0, "DATA\\SysMenu.mbf");
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->Name, "SysMenu.mbf");
  EXPECT_EQ(set->PartCount(), 2);
  ASSERT_NE(set->FindPart("Panel"), nullptr);
  // Gradient is deterministic, so a fresh 5x4 gradient gives the bytes that "Button" must have
  // decoded to at its bottom-right pixel (4, 3).
  EXPECT_EQ(test::PixelBytes(*set->FindPart("Button"), 4, 3), test::PixelBytes(*test::Gradient(5, 4), 4, 3));
  EXPECT_EQ(box.FindPictureSet("SysMenu.mbf"), set);
  EXPECT_EQ(box.FindPictureSet("sysmenu.mbf"), nullptr);  // case matters
  EXPECT_EQ(box.FindPictureSet("DATA\\SysMenu.mbf"), nullptr);
  TMBF other;
  box.FreePictureSet(&other);  // not registered: nothing
  box.FreePictureSet(nullptr);
  EXPECT_EQ(box.PictureSets.size(), 1u);
  box.FreePictureSet(set);
  EXPECT_TRUE(box.PictureSets.empty());
  fs::remove(p);
}

// A set in an archive ends where its entry ends. Here the set's last picture record was cut off and
// the entry after it holds exactly that record: read past the entry, it would become a second part.
TEST(CompositorPictureSets, SetFromAnArchiveIsBoundedByItsEntry) {
  auto a = test::Gradient(5, 4), b = test::Checks(3, 3, 1);
  const std::vector<uint8_t> second = EncodePicture(*b, PictureFormat::BM);
  // "Panel" is given as already encoded bytes, so the set's last record is exactly `second` and
  // the truncation below removes it.
  std::vector<PictureSetEntry> parts{{"Button", a.get(), PictureFormat::BM, {}}, {"Panel", nullptr, {}, second}};
  std::vector<uint8_t> set = WritePictureSet(std::nullopt, parts);
  // Guarantees that the resize below leaves the "Button" part and the header in place.
  ASSERT_GT(set.size(), second.size());
  set.resize(set.size() - second.size());
  test::TempFolder folder;
  const auto path = folder.Write("a.arc", WriteArchive({{"data\\menu.mbf", set}, {"data\\next.bmp", second}}));
  TArcLoad arc;
  ASSERT_TRUE(arc.OpenArchive(path.string()));
  ASSERT_TRUE(arc.OpenEntry("data\\menu.mbf", false));
  TDIBBox box;
  // The size limit is the entry's size, so the loader must stop at the entry's end instead of
  // reading on into the next entry.
  TMBF* loaded = box.LoadPictureSet(path.string(), arc.Handle, arc.EntrySize, "menu.mbf");
  // The entry is released right after loading, so everything the set keeps must already be read
  // inside LoadPictureSet.
  arc.ReleaseEntry();
  EXPECT_EQ(loaded->PartCount(), 1);
  EXPECT_EQ(loaded->FindPart("Panel"), nullptr);
}

// A file that is not a picture set still gives a registered, non-null set with zero parts, found
// under its given name.
TEST(CompositorPictureSets, UnreadableSetIsRegisteredEmpty) {
  const fs::path p = fs::temp_directory_path() / (std::to_string(::getpid()) + "_bad.mbf");
  std::ofstream(p, std::ios::binary) << "NOTASET0000000000000000000000000000";
  TDIBBox box;
  TMBF* set = box.LoadPictureSet(p.string(), platform::OpenRead(p.string()), 0, "bad.mbf");
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->PartCount(), 0);
  EXPECT_EQ(box.FindPictureSet("bad.mbf"), set);
  fs::remove(p);
}

}  // namespace
}  // namespace tessel
