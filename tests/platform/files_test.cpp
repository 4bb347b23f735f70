// Files: lookup whatever the case, bounded reads, and writes that never lose the old file.
#include "platform/files.h"

#include <gtest/gtest.h>

#include "common/text.h"
#include "support/temp_folder.h"

namespace tessel::platform {
namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> Bytes(std::string_view s) { return {s.begin(), s.end()}; }

TEST(Files, FindsInstalledAndSavedFilesWhateverTheirCase) {
  test::TempFolder temp;
  temp.Write("game/Data/Tessel.ARC", "a");
  temp.Write("game/データ/絵.bmp", "b");
  temp.Write("saves/TSL_X.SAV", "c");
  Files files(temp.path() / "game", temp.path() / "saves");
  EXPECT_EQ(files.FindInstalled("data\\tessel.arc"), temp.path() / "game/Data/Tessel.ARC");
  // Names come as CP932 bytes; the file system holds UTF-8 names.
  EXPECT_EQ(files.FindInstalled(*Utf8ToCp932("データ\\絵.BMP")), temp.path() / "game/データ/絵.bmp");
  EXPECT_FALSE(files.FindInstalled("data\\missing.arc"));
  EXPECT_EQ(files.FindSaved("tsl_x.sav"), temp.path() / "saves/TSL_X.SAV");
  EXPECT_FALSE(files.FindSaved("TSL_01.SAV"));
  // A write goes to the existing file whatever its case, else to the name as given.
  EXPECT_EQ(files.SavePath("tsl_x.sav"), temp.path() / "saves/TSL_X.SAV");
  EXPECT_EQ(files.SavePath("TSL_01.Sav"), temp.path() / "saves/TSL_01.Sav");
  EXPECT_FALSE(Files().FindInstalled("tessel.arc"));  // no folder set
}

TEST(Files, ReadAllStopsAtTheLimit) {
  test::TempFolder temp;
  fs::path file = temp.Write("f.bin", "0123456789");
  EXPECT_EQ(Files::ReadAll(file), Bytes("0123456789"));
  EXPECT_EQ(Files::ReadAll(file, 4), Bytes("0123"));
  EXPECT_EQ(Files::ReadAll(temp.Write("empty", "")), Bytes(""));
  EXPECT_FALSE(Files::ReadAll(temp.path() / "missing"));
  EXPECT_FALSE(Files::ReadAll(temp.path()));  // a folder is not a file
}

TEST(Files, WriteReplacingReplacesWholeFiles) {
  test::TempFolder temp;
  fs::path file = temp.path() / "TSL_X.SAV";
  ASSERT_TRUE(Files::WriteReplacing(file, Bytes("first, longer contents")));
  ASSERT_TRUE(Files::WriteReplacing(file, Bytes("second")));
  EXPECT_EQ(Files::ReadAll(file), Bytes("second"));
  EXPECT_FALSE(fs::exists(temp.path() / "TSL_X.SAV.tmp"));
}

TEST(Files, FailedWriteKeepsTheOldFile) {
  test::TempFolder temp;
  const std::string old_bytes("old\0bytes\xFF", 10);
  // The temporary name taken by a folder: opening it fails, whoever runs the test.
  fs::path blocked = temp.Write("blocked.sav", old_bytes);
  fs::create_directory(temp.path() / "blocked.sav.tmp");
  EXPECT_FALSE(Files::WriteReplacing(blocked, Bytes("new")));
  EXPECT_EQ(Files::ReadAll(blocked), Bytes(old_bytes));
  EXPECT_TRUE(fs::is_directory(temp.path() / "blocked.sav.tmp"));  // not ours to remove
  // The target is a folder with contents: the rename fails and the written temporary file goes.
  temp.Write("target.sav/inside", old_bytes);
  EXPECT_FALSE(Files::WriteReplacing(temp.path() / "target.sav", Bytes("new")));
  EXPECT_EQ(Files::ReadAll(temp.path() / "target.sav/inside"), Bytes(old_bytes));
  EXPECT_FALSE(fs::exists(temp.path() / "target.sav.tmp"));
  // The folder does not exist.
  EXPECT_FALSE(Files::WriteReplacing(temp.path() / "no/such/folder.sav", Bytes("new")));
}

TEST(Files, CreatesFoldersAndTellsWhetherTheyTakeFiles) {
  test::TempFolder temp;
  EXPECT_TRUE(Files::CreateFolders(temp.path() / "a/b/c"));
  EXPECT_TRUE(fs::is_directory(temp.path() / "a/b/c"));
  EXPECT_TRUE(Files::CreateFolders(temp.path() / "a/b/c"));  // already there
  EXPECT_TRUE(Files::FolderWritable(temp.path() / "x/Saves"));
  EXPECT_TRUE(fs::is_empty(temp.path() / "x/Saves"));  // the probe file is gone
  temp.Write("file", "x");
  EXPECT_FALSE(Files::CreateFolders(temp.path() / "file/sub"));
  EXPECT_FALSE(Files::FolderWritable(temp.path() / "file/sub"));
  EXPECT_FALSE(Files::FolderWritable(temp.path() / "file"));
}

}  // namespace
}  // namespace tessel::platform
