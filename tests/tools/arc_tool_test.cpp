// tessel-arc: create and extract round trips, listing, refused names and error messages.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>

#include "common/text.h"
#include "formats/archive.h"
#include "support/recording_message_box.h"
#include "support/run_command.h"
#include "toolkit/cli.h"

namespace tessel {
namespace {

namespace fs = std::filesystem;

using RunResult = test::CommandResult;

// The same single-quote quoting as RunTool uses for its arguments.
std::string Quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) {
    if (c == '\'')
      out += "'\\''";
    else
      out += c;
  }
  return out + "'";
}

// Runs the built tessel-arc with standard error joined to the output, so messages can be matched.
RunResult RunArc(const std::vector<std::string>& args) {
  std::string command = Quote(std::string(TESSEL_TOOLS_DIR) + "/tessel-arc");
  for (const auto& a : args) command += " " + Quote(a);
  command += " 2>&1";
  return test::RunCommand(command);
}

// Parent folders are created first, and writing the string_view keeps embedded zero bytes.
void WriteFile(const fs::path& path, std::string_view bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// Relative path -> bytes of every regular file below `dir`.
std::map<std::string, std::string> ReadTree(const fs::path& dir) {
  std::map<std::string, std::string> out;
  // Keys use "/" separators and the map is ordered, so two trees compare equal whatever order the
  // iterator visits them in. Folders are not keys, so an empty folder does not count.
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    if (!e.is_regular_file()) continue;
    auto bytes = tools::ReadWholeFile(e.path().string());
    out[fs::relative(e.path(), dir).generic_string()] = std::string(bytes->begin(), bytes->end());
  }
  return out;
}

class ArcToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep parallel runs apart; removing the folder first clears
    // anything left by a run that crashed.
    dir_ = fs::temp_directory_path() / ("tessel_arc_tool_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // A game-like folder: Japanese names (one with the byte 0x5C inside "ソ"), nested folders, an
  // empty file, every byte value.
  fs::path MakeSource() {
    fs::path src = dir_ / "src";
    std::string all_bytes;
    for (int i = 0; i < 256; ++i) all_bytes.push_back(static_cast<char>(i));
    WriteFile(src / "DATA" / "クリック.bal", "BAL0 click");
    WriteFile(src / "DATA" / "Cursor.bal", all_bytes);
    WriteFile(src / "EV" / "ソード" / "剣_a", "sword");
    // An empty file, which must come back as an empty file.
    WriteFile(src / "SE" / "A1_19288", "");
    // The explicit length of 9 keeps the two trailing zero bytes, which a plain C string would
    // drop.
    WriteFile(src / "FlgTbl", std::string("\x08\x01$.Flag\0\0", 9));
    return src;
  }

  fs::path dir_;
};

TEST_F(ArcToolTest, CreateThenExtractGivesBackTheFolderByteForByte) {
  fs::path src = MakeSource();
  std::string archive = (dir_ / "game.arc").string();
  RunResult created = RunArc({"create", archive, src.string()});
  ASSERT_EQ(created.status, 0) << created.output;
  RunResult extracted = RunArc({"extract", archive, (dir_ / "out").string()});
  ASSERT_EQ(extracted.status, 0) << extracted.output;
  EXPECT_EQ(ReadTree(dir_ / "out"), ReadTree(src));

  // The engine finds the entries by their CP932 names; top-level files sit in the empty folder.
  platform::RecordingMessageBox box;
  // The archive reader reports problems through the message box; the test checks at the end that
  // nothing was reported.
  TArcLoad arc(&box);
  ASSERT_TRUE(arc.OpenArchive(archive));
  // The lookup uses lower-case "data" against the stored "DATA" and still finds the entry.
  EXPECT_EQ(arc.FindEntryIndex(Utf8ToCp932("data\\クリック.bal").value()), 1);  // sorted after "Cursor.bal"
  arc.CloseEntry();
  // "剣_A" finds the file written as "剣_a", and its size is 5, the length of "sword".
  ASSERT_TRUE(arc.OpenEntry(Utf8ToCp932("EV\\ソード\\剣_A").value(), true));
  EXPECT_EQ(arc.EntrySize, 5u);
  arc.CloseEntry();
  EXPECT_EQ(arc.FindEntryIndex("FlgTbl"), 0);
  arc.CloseEntry();
  EXPECT_TRUE(box.messages.empty());
}

// Running create twice with the archive inside the source folder must give identical bytes, and an
// archive written outside the folder must match too; together these show that output does not
// depend on the earlier archive.
TEST_F(ArcToolTest, CreateIsReproducibleAndSkipsTheArchiveItself) {
  fs::path src = MakeSource();
  std::string inside = (src / "self.arc").string();
  ASSERT_EQ(RunArc({"create", inside, src.string()}).status, 0);
  auto first = tools::ReadWholeFile(inside);
  ASSERT_EQ(RunArc({"create", inside, src.string()}).status, 0);  // the old archive is not packed
  EXPECT_EQ(tools::ReadWholeFile(inside), first);
  std::string outside = (dir_ / "other.arc").string();
  fs::remove(inside);
  ASSERT_EQ(RunArc({"create", outside, src.string()}).status, 0);
  EXPECT_EQ(tools::ReadWholeFile(outside), first);
}

TEST_F(ArcToolTest, ListPrintsNameOffsetSizeAndIndex) {
  // The archive is built in memory, so the listing test does not depend on the create command.
  auto image = WriteArchive({{Utf8ToCp932("DATA\\クリック.bal").value(), {'a', 'b'}}, {"DATA\\x", {'c'}}, {"top", {}}});
  std::string archive = (dir_ / "l.arc").string();
  ASSERT_TRUE(tools::WriteWholeFile(archive, image));
  // Offsets trace as 32 + 14 + 10 + 22 + 11 + 13 = 102 for the first data; its 2 bytes lead to
  // 104, one more byte to 105, and the empty "top" also sits at 105.
  RunResult listed = RunArc({"list", archive});
  ASSERT_EQ(listed.status, 0) << listed.output;
  // Header 32; folder records "DATA" (14 bytes) and "" (10); file records of 22, 11 and 13 bytes.
  EXPECT_EQ(listed.output, "DATA\\クリック.bal\t102\t2\t0\nDATA\\x\t104\t1\t1\ntop\t105\t0\t0\n");
}

// Entry names that would write outside the target folder are refused before anything is written.
class ArcToolUnsafeNameTest : public ArcToolTest, public ::testing::WithParamInterface<const char*> {};

// The valid entry "fine" comes first, so the check that `out` does not exist shows that nothing is
// written, not even entries before the bad one.
TEST_P(ArcToolUnsafeNameTest, ExtractRefuses) {
  auto image = WriteArchive({{"fine", {'o', 'k'}}, {GetParam(), {'x'}}});
  ASSERT_FALSE(image.empty());
  std::string archive = (dir_ / "bad.arc").string();
  ASSERT_TRUE(tools::WriteWholeFile(archive, image));
  fs::path out = dir_ / "deep" / "out";
  RunResult r = RunArc({"extract", archive, out.string()});
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.output.find("refusing entry"), std::string::npos) << r.output;
  EXPECT_FALSE(fs::exists(out));
  EXPECT_FALSE(fs::exists(dir_ / "evil"));
  EXPECT_FALSE(fs::exists(dir_ / "deep" / "evil"));
}
// The cases cover parent steps with either separator, a leading double backslash, an empty path
// part ("a\\\\evil") and a name ending in a backslash.
INSTANTIATE_TEST_SUITE_P(Names, ArcToolUnsafeNameTest,
                         ::testing::Values("..\\evil", "a\\..\\..\\evil", "\\\\evil\\x", "x/../../evil", "../../evil",
                                           ".\\..\\evil", "a\\\\evil", "DATA\\"));

// `name` becomes the suffix of the test name; `message` is a piece of text expected somewhere in
// the output.
struct CreateError {
  const char* name;
  std::vector<std::string> files;  // relative paths created below the source folder
  const char* message;
};

class ArcToolCreateErrorTest : public ArcToolTest, public ::testing::WithParamInterface<CreateError> {};

// A refused source must end with exit status 1 and leave no archive file behind.
TEST_P(ArcToolCreateErrorTest, FailsWithAClearMessage) {
  fs::path src = dir_ / "src";
  fs::create_directories(src);
  for (const std::string& f : GetParam().files) WriteFile(src / f, "data");
  std::string archive = (dir_ / "x.arc").string();
  RunResult r = RunArc({"create", archive, (dir_ / "src").string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find(GetParam().message), std::string::npos) << r.output;
  EXPECT_FALSE(fs::exists(archive));
}
INSTANTIATE_TEST_SUITE_P(
    Cases, ArcToolCreateErrorTest,
    ::testing::Values(CreateError{"NoCp932Form", {"DATA/smile_\xF0\x9F\x98\x80.txt"}, "no CP932 form"},
                      CreateError{"CaseDuplicates", {"DATA/a.txt", "data/A.TXT"}, "differ only in letter case"},
                      CreateError{"Backslash", {"a\\b"}, "backslash"},
                      CreateError{"NameTooLong", {"f/" + std::string(128, 'x')}, "longer than 127"}),
    [](const ::testing::TestParamInfo<CreateError>& p) { return std::string(p.param.name); });

// Bad inputs exit with 1, while a missing argument or an unknown command exits with 2. Each --help
// exits with 0, and rfind(..., 0) == 0 checks that the output starts with the usage line.
TEST_F(ArcToolTest, ReportsBadArgumentsAndInputs) {
  EXPECT_EQ(RunArc({"create", (dir_ / "x.arc").string(), (dir_ / "missing").string()}).output,
            "tessel-arc: not a folder: " + (dir_ / "missing").string() + "\n");
  WriteFile(dir_ / "not.arc", "ARCH not an archive at all, just text");
  RunResult r = RunArc({"list", (dir_ / "not.arc").string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find("cannot open as an archive"), std::string::npos);
  EXPECT_EQ(RunArc({"extract", (dir_ / "not.arc").string()}).status, 2);
  EXPECT_EQ(RunArc({"unpack"}).status, 2);
  for (const char* command : {"create", "list", "extract"}) {
    RunResult help = RunArc({command, "--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.output.rfind("usage: tessel-arc", 0), 0u);
  }
}

}  // namespace
}  // namespace tessel
