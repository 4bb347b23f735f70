// Archive reader and writer: lookups by folder and file name, messages, and damaged archives.
#include "formats/archive.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "common/text.h"
#include "support/recording_message_box.h"

namespace tessel {
namespace {

namespace fs = std::filesystem;

// `value()` throws if the text cannot be converted, so a bad literal fails the test at once.
std::string Sjis(const char* utf8) { return Utf8ToCp932(utf8).value(); }
std::vector<uint8_t> Bytes(std::string_view s) { return {s.begin(), s.end()}; }

void PatchU32(std::vector<uint8_t>& image, size_t pos, uint32_t v) {
  // `at` throws on a position outside the image, so a wrong offset fails loudly instead of writing
  // past the buffer.
  for (int i = 0; i < 4; ++i) image.at(pos + i) = static_cast<uint8_t>(v >> (8 * i));
}

class ArchiveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test name makes the folder unique per case within a process. Removing it first clears
    // anything a crashed run left behind.
    dir_ = fs::temp_directory_path() / ("tessel_archive_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string WriteFile(const std::vector<uint8_t>& bytes, const std::string& name = "test.arc") {
    fs::path path = dir_ / name;
    // Truncating makes rewrites in the same test replace the old archive completely.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path.string();
  }

  // The sample archive: folder "DATA" with three files, a file in the empty folder, folder "SE".
  static std::vector<ArchiveEntry> SampleEntries() {
    // The folder parts are "DATA" (three files), empty ("FlgTbl" has no backslash) and "SE" (one
    // file).
    return {
        {Sjis("DATA\\クリック.bal"), Bytes("click-animation")},
        {"DATA\\Cursor.bal", Bytes("cursor")},
        {"DATA\\third", Bytes("3rd")},
        {"FlgTbl", Bytes("flags")},
        {"SE\\A1_19288", Bytes("sound effect bytes")},
    };
  }

  std::string Contents(TArcLoad& arc) {
    // Reads exactly EntrySize bytes, expects a full read, and closes the entry so the next
    // OpenEntry starts clean.
    std::string out(arc.EntrySize, '\0');
    EXPECT_EQ(arc.Read(out.data(), out.size()), static_cast<long>(out.size()));
    arc.CloseEntry();
    return out;
  }

  fs::path dir_;
  platform::RecordingMessageBox box_;
};

TEST_F(ArchiveTest, EveryWrittenEntryReadsBackWithItsOffsetAndSize) {
  auto entries = SampleEntries();
  auto image = WriteArchive(entries);
  ASSERT_FALSE(image.empty());
  std::string path = WriteFile(image);
  TArcLoad arc(&box_);
  ASSERT_TRUE(arc.OpenArchive(path));
  EXPECT_EQ(arc.ArchivePath, path);
  // OpenArchive only reads the directory. Each OpenEntry opens the file itself and places the
  // handle at the entry.
  EXPECT_EQ(arc.Handle, platform::kInvalidHandle);  // the archive is not held open
  for (const ArchiveEntry& e : entries) {
    SCOPED_TRACE(e.Name);
    ASSERT_TRUE(arc.OpenEntry(e.Name, true));
    EXPECT_NE(arc.Handle, platform::kInvalidHandle);
    EXPECT_EQ(arc.EntrySize, e.Data.size());
    // EntryOffset is an absolute offset into the archive file, so it indexes the written image
    // directly.
    EXPECT_EQ(0, std::memcmp(image.data() + arc.EntryOffset, e.Data.data(), e.Data.size()));
    EXPECT_EQ(Contents(arc), std::string(e.Data.begin(), e.Data.end()));
    EXPECT_EQ(arc.RequestedName, e.Name);
  }
  EXPECT_TRUE(box_.messages.empty());
}

// The folder part compares without regard to ASCII case, and so does the file part.
class ArchiveCaseTest : public ArchiveTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(ArchiveCaseTest, FindsTheSameEntry) {
  TArcLoad arc(&box_);
  ASSERT_TRUE(arc.OpenArchive(WriteFile(WriteArchive(SampleEntries()))));
  ASSERT_TRUE(arc.OpenEntry(Sjis(GetParam()), true));
  EXPECT_EQ(Contents(arc), "click-animation");
  // EntryIndex counts within the folder; the first file in DATA is 0.
  EXPECT_EQ(arc.EntryIndex, 0);
}
INSTANTIATE_TEST_SUITE_P(Spellings, ArchiveCaseTest,
                         ::testing::Values("DATA\\クリック.bal", "data\\クリック.bal", "Data\\クリック.BAL"));

TEST_F(ArchiveTest, MissingEntriesShowTheNotFoundMessageWithTheFullName) {
  TArcLoad arc(&box_);
  ASSERT_TRUE(arc.OpenArchive(WriteFile(WriteArchive(SampleEntries()))));
  const std::string missing_file = "DATA\\Nothing.bal";
  const std::string missing_folder = Sjis("無い\\Cursor.bal");
  EXPECT_FALSE(arc.OpenEntry(missing_file, true));
  EXPECT_FALSE(arc.OpenEntry(missing_folder, true));
  // A name without a folder part searches the empty folder, which holds only "FlgTbl".
  EXPECT_FALSE(arc.OpenEntry("Cursor.bal", true));        // the empty folder does not hold it
  // With the report flag false a failure adds no message, so only three messages are expected.
  EXPECT_FALSE(arc.OpenEntry("DATA\\Other.bal", false));  // not reported
  EXPECT_EQ(arc.Handle, platform::kInvalidHandle);
  const std::string prefix = Sjis("ファイルが見つかりません:");
  EXPECT_EQ(box_.messages,
            (std::vector<std::string>{prefix + missing_file, prefix + missing_folder, prefix + "Cursor.bal"}));
}

TEST_F(ArchiveTest, NameWithoutBackslashIsLookedUpInTheEmptyFolder) {
  TArcLoad arc(&box_);
  ASSERT_TRUE(arc.OpenArchive(WriteFile(WriteArchive(SampleEntries()))));
  ASSERT_TRUE(arc.OpenEntry("flgtbl", true));
  EXPECT_EQ(Contents(arc), "flags");
  ASSERT_TRUE(arc.OpenEntry("\\FlgTbl", true));  // an explicit empty folder part
  EXPECT_EQ(Contents(arc), "flags");
  EXPECT_FALSE(arc.OpenEntry("DATA\\FlgTbl", false));
}

TEST_F(ArchiveTest, FindEntryIndexCountsWithinTheFolderAndFailsSilently) {
  TArcLoad arc(&box_);
  ASSERT_TRUE(arc.OpenArchive(WriteFile(WriteArchive(SampleEntries()))));
  // "third" is the third file in DATA, so its index is 2, whatever entries other folders hold.
  EXPECT_EQ(arc.FindEntryIndex("data\\THIRD"), 2);
  EXPECT_NE(arc.Handle, platform::kInvalidHandle);  // left open for the caller
  EXPECT_EQ(Contents(arc), "3rd");
  // SE holds one file, so its index restarts at 0.
  EXPECT_EQ(arc.FindEntryIndex("SE\\A1_19288"), 0);
  arc.CloseEntry();
  EXPECT_EQ(arc.FindEntryIndex("DATA\\fourth"), -1);
  EXPECT_EQ(arc.FindEntryIndex("NONE\\third"), -1);
  EXPECT_TRUE(box_.messages.empty());
}

TEST_F(ArchiveTest, ReleaseEntryForgetsTheHandleWithoutClosingIt) {
  TArcLoad arc(&box_);
  ASSERT_TRUE(arc.OpenArchive(WriteFile(WriteArchive(SampleEntries()))));
  ASSERT_TRUE(arc.OpenEntry("DATA\\Cursor.bal", true));
  // ScopedHandle now owns the descriptor and closes it when the test ends.
  platform::ScopedHandle taken(arc.Handle);  // a consumer takes the handle over
  arc.ReleaseEntry();
  EXPECT_EQ(arc.Handle, platform::kInvalidHandle);
  EXPECT_EQ(arc.EntrySize, 0u);
  EXPECT_EQ(arc.EntryOffset, 0u);
  // After ReleaseEntry the handle is invalid, so CloseEntry must not close the descriptor `taken`
  // holds.
  arc.CloseEntry();  // nothing to close
  char buf[6];
  ASSERT_EQ(platform::ReadBytes(taken.get(), buf, sizeof buf), 6);  // still open, at the entry
  EXPECT_EQ(std::string(buf, 6), "cursor");
}

// Two-byte characters: the second byte of "ア" (0x83 0x41) looks like 'A' and that of "ヂ"
// (0x83 0x61) like 'a'; the second byte of "ソ" (0x83 0x5C) is a backslash.
TEST_F(ArchiveTest, TwoByteCharactersAreNeitherFoldedNorSplit) {
  const std::string a = Sjis("ア"), dji = Sjis("ヂ"), so = Sjis("ソ");
  ASSERT_EQ(a, "\x83\x41");
  ASSERT_EQ(dji, "\x83\x61");
  ASSERT_EQ(so, "\x83\x5C");
  const std::string name = "DATA\\" + so + ".bal";
  // The 0x5C second byte of "ソ" must not be taken as the folder separator.
  auto [folder, file] = SplitEntryName(name);
  EXPECT_EQ(folder, "DATA");
  EXPECT_EQ(file, so + ".bal");
  EXPECT_FALSE(Cp932EqualIgnoreAsciiCase(a, dji));
  EXPECT_TRUE(Cp932EqualIgnoreAsciiCase(a + "x", a + "X"));

  TArcLoad arc(&box_);
  ASSERT_TRUE(arc.OpenArchive(WriteFile(
      WriteArchive({{"EV\\" + dji, Bytes("dji")}, {"EV\\" + a, Bytes("a")}, {so + "\\" + so + ".bal", Bytes("so")}}))));
  ASSERT_TRUE(arc.OpenEntry("ev\\" + a, true));
  EXPECT_EQ(Contents(arc), "a");
  ASSERT_TRUE(arc.OpenEntry(so + "\\" + so + ".BAL", true));
  EXPECT_EQ(Contents(arc), "so");
}

// "DATA\\x" and "Data\\X" name the same entry, so the later one cannot be reached by name. All
// three files share one folder, whose spelling is the first seen.
TEST_F(ArchiveTest, FirstOfDuplicateNamesWinsAndFoldersDifferingInCaseAreOne) {
  TArcLoad arc(&box_);
  ASSERT_TRUE(arc.OpenArchive(
      WriteFile(WriteArchive({{"DATA\\x", Bytes("first")}, {"data\\y", Bytes("y")}, {"Data\\X", Bytes("second")}}))));
  ASSERT_TRUE(arc.OpenEntry("DATA\\X", true));
  EXPECT_EQ(Contents(arc), "first");
  EXPECT_EQ(arc.FindEntryIndex("DATA\\y"), 1);
  arc.CloseEntry();
  auto list = arc.ListEntries();
  ASSERT_TRUE(list);
  ASSERT_EQ(list->size(), 3u);
  // The file part keeps its own spelling "X"; only the folder takes the first spelling.
  EXPECT_EQ((*list)[2].Name, "DATA\\X");  // one folder, spelt as first seen
  EXPECT_EQ((*list)[2].Index, 2);
}

TEST_F(ArchiveTest, NamePartsAreLimitedTo127Bytes) {
  // Each name part may be 127 bytes: 128 bytes in either part, or an embedded NUL, makes the
  // writer refuse.
  const std::string longest(127, 'n');
  EXPECT_TRUE(WriteArchive({{longest + "x", {}}}).empty());
  EXPECT_TRUE(WriteArchive({{longest + "x\\a", {}}}).empty());
  EXPECT_TRUE(WriteArchive({{std::string("a\0b", 3), {}}}).empty());
  TArcLoad arc(&box_);
  ASSERT_TRUE(arc.OpenArchive(WriteFile(WriteArchive({{longest + "\\" + longest, Bytes("long")}}))));
  ASSERT_TRUE(arc.OpenEntry(longest + "\\" + longest, true));
  EXPECT_EQ(Contents(arc), "long");
  // A 128-byte folder name cannot exist, so the lookup fails and reports one not-found message.
  EXPECT_FALSE(arc.OpenEntry(longest + "n\\" + longest, true));
  EXPECT_EQ(box_.messages.size(), 1u);
}

TEST_F(ArchiveTest, MissingFileChangesNothing) {
  TArcLoad arc(&box_);
  ASSERT_TRUE(arc.OpenArchive(WriteFile(WriteArchive(SampleEntries()))));
  std::string before = arc.ArchivePath;
  // A failed OpenArchive keeps the archive already open, which still serves lookups.
  EXPECT_FALSE(arc.OpenArchive((dir_ / "absent.arc").string()));
  EXPECT_EQ(arc.ArchivePath, before);
  EXPECT_TRUE(arc.OpenEntry("DATA\\third", true));
  arc.CloseEntry();
}

TEST_F(ArchiveTest, EntryDataOutsideTheFileCannotBeOpened) {
  auto image = WriteArchive({{"DATA\\a", Bytes("abc")}});
  // Folder record "DATA" is 14 bytes at 32; the file record "a" follows: L at 46, offset at 49, size at 53.
  PatchU32(image, 53, 4);
  TArcLoad arc(&box_);
  ASSERT_TRUE(arc.OpenArchive(WriteFile(image)));
  EXPECT_FALSE(arc.OpenEntry("DATA\\a", true));
  EXPECT_EQ(box_.messages, std::vector<std::string>{Sjis("ファイルが開けません:") + "DATA\\a"});
  EXPECT_EQ(arc.Handle, platform::kInvalidHandle);
}

TEST_F(ArchiveTest, VanishedArchiveCannotBeOpenedForTheEntry) {
  std::string path = WriteFile(WriteArchive(SampleEntries()));
  TArcLoad arc(&box_);
  ASSERT_TRUE(arc.OpenArchive(path));
  fs::remove(path);
  // The archive is reopened by path for each entry, so deleting it after OpenArchive makes
  // OpenEntry fail with the cannot-open message.
  EXPECT_FALSE(arc.OpenEntry("DATA\\third", true));
  EXPECT_EQ(box_.messages, std::vector<std::string>{Sjis("ファイルが開けません:") + "DATA\\third"});
}

// Damaged or lying archives: each either fails to open or fails the lookup, reported as not found.
struct Damage {
  const char* name;
  std::function<void(std::vector<uint8_t>&)> apply;
  // Whether OpenArchive itself succeeds; either way the lookup of "DATA\\b" must fail.
  bool opens;
};

class ArchiveDamageTest : public ArchiveTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(ArchiveDamageTest, RefusedWithoutReadingOutside) {
  // Layout: header; folder record "DATA" (block 0..13: L, name, table offset at 38, count at 42);
  // file records "a" at 46 and "b" at 57, block end at 68; data behind.
  auto image = WriteArchive({{"DATA\\a", Bytes("abc")}, {"DATA\\b", Bytes("bcd")}});
  // Every case damages the same two-file archive, so the layout offsets apply to each.
  GetParam().apply(image);
  TArcLoad arc(&box_);
  ASSERT_EQ(arc.OpenArchive(WriteFile(image)), GetParam().opens);
  EXPECT_FALSE(arc.OpenEntry("DATA\\b", true));
  EXPECT_EQ(arc.FindEntryIndex("DATA\\b"), -1);
  // Exactly one not-found message: FindEntryIndex fails silently, and only OpenEntry reports.
  EXPECT_EQ(box_.messages, std::vector<std::string>{Sjis("ファイルが見つかりません:") + "DATA\\b"});
}

// Header damage, including versions 0, 65535 and 65537, stops OpenArchive. Damage inside the
// directory is found only during the lookup. FileCountOne leaves "b" outside the table, and
// TableAtBlockEnd puts the table at 68, where the block ends.
INSTANTIATE_TEST_SUITE_P(
    Cases, ArchiveDamageTest,
    ::testing::Values(Damage{"WrongMagic", [](auto& b) { b[3] = 'H'; }, false},
                      Damage{"Version65537", [](auto& b) { PatchU32(b, 4, 65537); }, false},
                      Damage{"Version0", [](auto& b) { PatchU32(b, 4, 0); }, false},
                      Damage{"Version65535", [](auto& b) { PatchU32(b, 4, 65535); }, false},
                      Damage{"ShortHeader", [](auto& b) { b.resize(20); }, false},
                      Damage{"TruncatedInDirectory", [](auto& b) { b.resize(50); }, false},
                      Damage{"DirectoryOffsetBeyondFile", [](auto& b) { PatchU32(b, 8, 0xFFFFFFF0u); }, false},
                      Damage{"DirectorySizeBeyondFile", [](auto& b) { PatchU32(b, 12, 0x7FFFFFFFu); }, false},
                      Damage{"DirectorySizeCutsFileTable", [](auto& b) { PatchU32(b, 12, 30); }, true},
                      Damage{"FolderCountTooLarge",
                             [](auto& b) {
                               // A folder count of 9 sends the reader into records that do not
                               // exist, while the damaged name keeps "DATA" from matching first.
                               b[16] = 9;
                               b[33] = 'X';
                             },
                             true},
                      Damage{"FolderNameWithoutZero", [](auto& b) { b[32 + 5] = 'Z'; }, true},
                      Damage{"FolderLengthZero", [](auto& b) { b[32] = 0; }, true},
                      Damage{"FolderLengthOne", [](auto& b) { b[32] = 1; }, true},
                      Damage{"FolderLengthPastBlock", [](auto& b) { b[32] = 250; }, true},
                      Damage{"TableBeforeDirectory", [](auto& b) { PatchU32(b, 38, 4); }, true},
                      Damage{"TableBeyondDirectory", [](auto& b) { PatchU32(b, 38, 0xFFFFFF00u); }, true},
                      Damage{"TableAtBlockEnd", [](auto& b) { PatchU32(b, 38, 68); }, true},
                      Damage{"FileCountOne", [](auto& b) { PatchU32(b, 42, 1); }, true},
                      Damage{"FileLengthPastBlock", [](auto& b) { b[46] = 200; }, true},
                      Damage{"FileNameWithoutZero", [](auto& b) { b[48] = 'x'; }, true},
                      Damage{"HugeFileCountAndDamagedRecord",
                             [](auto& b) {
                               // The huge count would pass "b", so zeroing the length byte of b's
                               // record at 57 makes the lookup stop on a bad record instead.
                               PatchU32(b, 42, 0xFFFFFFFFu);
                               b[57] = 0;
                             },
                             true}),
    [](const ::testing::TestParamInfo<Damage>& p) { return std::string(p.param.name); });

TEST_F(ArchiveTest, HugeCountStopsAtTheEndOfTheBlock) {
  auto image = WriteArchive({{"DATA\\a", Bytes("abc")}, {"DATA\\b", Bytes("bcd")}});
  PatchU32(image, 42, 0xFFFFFFFFu);
  TArcLoad arc(&box_);
  ASSERT_TRUE(arc.OpenArchive(WriteFile(image)));
  // The lookup stops as soon as "b" matches, so the huge count never matters for it.
  EXPECT_EQ(arc.FindEntryIndex("DATA\\b"), 1);  // reached before the count matters
  arc.CloseEntry();
  EXPECT_EQ(arc.FindEntryIndex("DATA\\c"), -1);
  // Listing must go through the whole count, reaches the block end first and fails.
  EXPECT_FALSE(arc.ListEntries());
}

}  // namespace
}  // namespace tessel
