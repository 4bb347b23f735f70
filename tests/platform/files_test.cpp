// Files: lookup whatever the case, bounded reads, and writes that never lose the old file.
#include "platform/files.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <chrono>

#include "common/text.h"
#include "support/child_process.h"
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

// What cannot be replaced is refused without a write: the old file stays, and so does its protection.
TEST(Files, WriteReplacingRefusesWhatItMustNotReplace) {
  test::TempFolder temp;
  const std::string old_bytes("old slot");
  // A write-protected slot stays write-protected, whoever runs the test.
  fs::path locked = temp.Write("TSL_3.Sav", old_bytes);
  fs::permissions(locked, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  EXPECT_FALSE(Files::WriteReplacing(locked, Bytes("new")));
  EXPECT_EQ(Files::ReadAll(locked), Bytes(old_bytes));
  EXPECT_EQ(fs::status(locked).permissions() & fs::perms::owner_write, fs::perms::none);
  // A link to a file elsewhere: neither the link nor the file it names changes.
  fs::path elsewhere = temp.Write("elsewhere/file", old_bytes);
  fs::create_symlink(elsewhere, temp.path() / "TSL_4.Sav");
  EXPECT_FALSE(Files::WriteReplacing(temp.path() / "TSL_4.Sav", Bytes("new")));
  EXPECT_TRUE(fs::is_symlink(temp.path() / "TSL_4.Sav"));
  EXPECT_EQ(Files::ReadAll(elsewhere), Bytes(old_bytes));
  EXPECT_FALSE(fs::exists(temp.path() / "TSL_4.Sav.tmp"));
}

TEST(Files, WriteReplacingTakesOverALeftTemporaryAndKeepsTheFileMode) {
  test::TempFolder temp;
  fs::path file = temp.Write("TSL_5.Sav", "old");
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
  // A write cut short by a kill leaves its temporary file behind.
  temp.Write("TSL_5.Sav.tmp", "half a sav");
  ASSERT_TRUE(Files::WriteReplacing(file, Bytes("new")));
  EXPECT_EQ(Files::ReadAll(file), Bytes("new"));
  EXPECT_FALSE(fs::exists(temp.path() / "TSL_5.Sav.tmp"));
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

// A full disk made real with the file-size limit (SIGXFSZ ignored, as the game does): the write
// fails, the old file stays whole and no temporary file is left.
TEST(Files, WriteBeyondTheFileSizeLimitFailsAndKeepsTheOldFile) {
  test::TempFolder temp;
  const std::string old_bytes(3000, 'o');
  fs::path file = temp.Write("TSL_6.Sav", old_bytes);
  const int status = test::RunInChild([&] {
    IgnoreFileSizeLimitSignal();
    const rlimit limit{4096, 4096};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 2;
    const bool small = Files::WriteReplacing(temp.path() / "small", Bytes("fits"));
    const bool large = Files::WriteReplacing(file, std::vector<uint8_t>(10000, 'n'));
    return small && !large ? 0 : 1;
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(Files::ReadAll(file), Bytes(old_bytes));
  EXPECT_FALSE(fs::exists(temp.path() / "TSL_6.Sav.tmp"));
}

// A folder that takes no new files (permissions hold for the child, which gives up root).
TEST(Files, WriteIntoAReadOnlyFolderFailsAndKeepsTheOldFile) {
  test::TempFolder temp;
  fs::path folder = temp.path() / "Saves";
  fs::path file = temp.Write("Saves/TSL_7.Sav", "old");
  fs::permissions(temp.path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  fs::permissions(file, fs::perms::owner_all | fs::perms::group_all | fs::perms::others_all);
  const int status = test::RunInChild([&] {
    if (!test::DropRoot()) return 2;
    return Files::WriteReplacing(file, Bytes("new")) ? 1 : 0;
  });
  fs::permissions(folder, fs::perms::owner_all);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(Files::ReadAll(file), Bytes("old"));
  EXPECT_FALSE(fs::exists(folder / "TSL_7.Sav.tmp"));
}

TEST(Files, ReadRegularFileTakesOnlyAFileOfItsOwn) {
  test::TempFolder temp;
  fs::path file = temp.Write("TSL_1.Sav", "0123456789");
  const std::optional<FileContents> read = Files::ReadRegularFile(file, 4);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->bytes, Bytes("0123"));
  EXPECT_EQ(read->modified, std::chrono::duration_cast<std::chrono::seconds>(
                                std::chrono::file_clock::to_sys(fs::last_write_time(file)).time_since_epoch())
                                .count());
  fs::create_symlink(file, temp.path() / "link");
  EXPECT_FALSE(Files::ReadRegularFile(temp.path() / "link", 100));
  EXPECT_TRUE(Files::ReadAll(temp.path() / "link"));  // other files may be links
  // A pipe is refused at once, without waiting for a writer.
  ASSERT_EQ(::mkfifo((temp.path() / "pipe").c_str(), 0600), 0);
  EXPECT_FALSE(Files::ReadRegularFile(temp.path() / "pipe", 100));
  EXPECT_FALSE(Files::ReadAll(temp.path() / "pipe"));
  EXPECT_FALSE(Files::ReadRegularFile(temp.path(), 100));
  EXPECT_FALSE(Files::ReadRegularFile(temp.path() / "missing", 100));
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
