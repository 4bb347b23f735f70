// Scenario image: loading files into the resident buffer, labels, jump targets and name tables.
#include "scenario/records/scenario_image.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "common/text.h"
#include "formats/archive.h"
#include "scenario/records/variables.h"
#include "support/recording_message_box.h"

namespace tessel {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// A record: length byte (whole record), opcode, arguments.
Bytes Record(uint8_t opcode, std::string_view args = {}) {
  // The length byte counts itself and the opcode as well as the arguments, so Record('A', "xy") is
  // the four bytes {4, 'A', 'x', 'y'} and Record('@') is {2, '@'}.
  Bytes out(args.size() + 2);
  out[0] = static_cast<uint8_t>(out.size());
  out[1] = opcode;
  std::copy(args.begin(), args.end(), out.begin() + 2);
  return out;
}
// A label is a ':' record whose text is the name and its zero byte, so Label("start") takes 8
// bytes and Label("") takes 3.
Bytes Label(std::string_view name) { return Record(':', std::string(name) + '\0'); }
// Parts are joined end to end with nothing between them, so every offset in a built file is the
// sum of the sizes before it.
Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// A slot of -1 is written as its low byte or bytes, 0xFF or 0xFF 0xFF, which is how the tests
// build entries that must not resolve.
struct TableRow {
  std::string name;
  int slot;
};
// "FlgTbl" (1-byte slots) or "RegTbl" (2-byte slots) records, ended by a zero byte.
Bytes Table(const std::vector<TableRow>& rows, int slot_width) {
  Bytes out;
  for (const auto& row : rows) {
    // The length covers itself, the slot bytes, the name and its zero: {"F", 3} with one-byte
    // slots becomes {4, 3, 'F', 0}.
    out.push_back(static_cast<uint8_t>(1 + slot_width + row.name.size() + 1));
    out.push_back(static_cast<uint8_t>(row.slot));
    // Two-byte slots are little-endian, so 2047 is written 0xFF 0x07 and 2048 is written 0x00
    // 0x08.
    if (slot_width == 2) out.push_back(static_cast<uint8_t>(row.slot >> 8));
    out.insert(out.end(), row.name.begin(), row.name.end());
    out.push_back(0);
  }
  // A zero length byte after the last entry ends the table.
  out.push_back(0);
  return out;
}

// Each test gets its own directory, message box, archive, variables and image, so nothing loaded
// in one test reaches another.
class ScenarioImageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep the directories of concurrent runs and of different
    // tests apart.
    dir_ = fs::temp_directory_path() / ("tessel_scnimage_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Removing first clears anything left behind by an earlier run that had the same id and test
    // name.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Writes an archive of `entries` and makes it the image's scenario archive.
  void UseArchive(const std::vector<ArchiveEntry>& entries) {
    auto image = WriteArchive(entries);
    ASSERT_FALSE(image.empty());
    // Each call writes a new numbered file, so a second archive in the same test does not
    // overwrite the file the first one opened.
    std::string path = (dir_ / ("scb" + std::to_string(++archives_))).string();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(image.data()), image.size());
    arc_ = std::make_unique<TArcLoad>(&box_);
    ASSERT_TRUE(arc_->OpenArchive(path));
    image_.SetArchive(arc_.get());
  }

  Bytes ResidentBytes() const { return Bytes(image_.Resident().begin(), image_.Resident().end()); }

  fs::path dir_;
  int archives_ = 0;
  platform::RecordingMessageBox box_;
  std::unique_ptr<TArcLoad> arc_;
  // Declared before image_, which is built from it, so it is constructed first.
  ScenarioVariables vars_;
  TScenarioImage image_{vars_};
};

// The seen hook gets the name and the entry's index in the archive ("main" is third, index 2), and
// FileSize leaves out the two closing bytes 0xFF and 0x00.
TEST_F(ScenarioImageTest, LoadedFileIsFollowedByFFAndZeroAndRecordedAsSeen) {
  const Bytes file = Concat({Record('A', "xy"), Label("L1"), Record('@')});
  UseArchive({{"first", Bytes{1}}, {"second", Bytes{2}}, {"main", file}});
  std::vector<std::pair<std::string, int>> seen;
  image_.SetSeenHook([&](std::string_view name, int index) { seen.emplace_back(name, index); });
  EXPECT_EQ(image_.Capacity(), TScenarioImage::kInitialCapacity);
  EXPECT_TRUE(image_.Resident().empty());

  ASSERT_TRUE(image_.LoadFile("main"));
  Bytes expected = file;
  expected.push_back(0xFF);
  expected.push_back(0x00);
  EXPECT_EQ(ResidentBytes(), expected);
  EXPECT_EQ(image_.FileSize(), file.size());
  EXPECT_EQ(image_.CurrentFile(), "main");
  EXPECT_EQ(image_.ReadPosition(), image_.FileStart());
  EXPECT_EQ(seen, (std::vector<std::pair<std::string, int>>{{"main", 2}}));
  EXPECT_EQ(arc_->Handle, platform::kInvalidHandle);  // the entry is closed again

  // "SECOND" finds the entry stored as "second", so the archive lookup ignores letter case, while
  // CurrentFile keeps the spelling it was given.
  ASSERT_TRUE(image_.LoadFile("SECOND", false));  // a restore or a return: not recorded
  EXPECT_EQ(ResidentBytes(), (Bytes{2, 0xFF, 0x00}));
  EXPECT_EQ(image_.CurrentFile(), "SECOND");
  EXPECT_EQ(seen.size(), 1u);
  EXPECT_TRUE(box_.messages.empty());
}

// With cap - 2 bytes the file and its two closing bytes fill the buffer exactly; one byte more
// grows it to cap + 1 and not beyond; a later small file keeps that capacity while Resident
// shrinks to the file size plus two.
TEST_F(ScenarioImageTest, BufferGrowsToExactlyFileSizePlusTwoAndNeverShrinks) {
  const size_t cap = TScenarioImage::kInitialCapacity;
  Bytes fits(cap - 2, 0x11), larger(cap - 1, 0x22), small{5, 'x', 'a', 'b', 0};
  UseArchive({{"fits", fits}, {"larger", larger}, {"small", small}});

  ASSERT_TRUE(image_.LoadFile("fits"));
  EXPECT_EQ(image_.Capacity(), cap);
  EXPECT_EQ(image_.Resident()[cap - 2], 0xFF);
  EXPECT_EQ(image_.Resident()[cap - 1], 0x00);

  ASSERT_TRUE(image_.LoadFile("larger"));
  EXPECT_EQ(image_.Capacity(), cap + 1);
  EXPECT_EQ(image_.Resident().size(), cap + 1);
  EXPECT_EQ(image_.Resident()[cap - 2], 0x22);
  EXPECT_EQ(image_.Resident()[cap - 1], 0xFF);
  EXPECT_EQ(image_.Resident()[cap], 0x00);

  ASSERT_TRUE(image_.LoadFile("small"));
  EXPECT_EQ(image_.Capacity(), cap + 1);
  EXPECT_EQ(ResidentBytes(), (Bytes{5, 'x', 'a', 'b', 0, 0xFF, 0x00}));
}

// A failed load shows one message naming the file and leaves the bytes, the read position and the
// current file as they were, and it does not call the seen hook.
TEST_F(ScenarioImageTest, MissingFileShowsTheMessageAndKeepsTheResidentFile) {
  UseArchive({{"main", Concat({Label("a"), Label("b")})}});
  int seen = 0;
  image_.SetSeenHook([&](std::string_view, int) { ++seen; });
  ASSERT_TRUE(image_.LoadFile("main"));
  ASSERT_TRUE(image_.FindLabel("a"));
  const Bytes before = ResidentBytes();
  const size_t position = image_.ReadPosition();

  EXPECT_FALSE(image_.LoadFile("elsewhere"));
  EXPECT_EQ(box_.messages, std::vector<std::string>{Utf8ToCp932("ファイルが見つかりません:elsewhere").value()});
  EXPECT_EQ(ResidentBytes(), before);
  EXPECT_EQ(image_.ReadPosition(), position);
  EXPECT_EQ(image_.CurrentFile(), "main");
  EXPECT_EQ(seen, 1);
}

// No SetArchive call was made, so the load fails, the flag table stays absent and even the empty
// label is not found.
TEST_F(ScenarioImageTest, NoArchiveMeansNothingLoads) {
  EXPECT_FALSE(image_.LoadFile("main"));
  image_.LoadTables();
  EXPECT_FALSE(image_.HasFlagTable());
  EXPECT_FALSE(image_.FindLabel(""));
}

// Labels in a file: {wanted label, expected read position, or -1 when not found}.
struct LabelCase {
  // Name suffix shown for the case in the test list.
  const char* name;
  std::string label;
  int position;
};

class ScenarioLabelTest : public ScenarioImageTest, public ::testing::WithParamInterface<LabelCase> {};

// The read position is set to 3, in the middle of the first record. A found label leaves the
// position on the byte after its record: "start" at 5..12 gives 13.
TEST_P(ScenarioLabelTest, FindsTheFirstMatchingLabelOrLeavesThePosition) {
  // Offsets: 'T' record 0..4, "start" 5..12, "Start" 13..20, "" 21..23, "start" again 24..31,
  // a 0x80-byte (negative) length record at 32 stops every walk, "late" behind it.
  Bytes file = Concat({Record('T', "abc"), Label("start"), Label("Start"), Label(""), Label("start")});
  Bytes long_record = Record('X', std::string(0x80 - 2, 'z'));
  file = Concat({file, long_record, Label("late"), Record('@')});
  UseArchive({{"main", file}});
  ASSERT_TRUE(image_.LoadFile("main"));
  ASSERT_TRUE(image_.SetReadPosition(3));
  const LabelCase& c = GetParam();
  EXPECT_EQ(image_.FindLabel(c.label), c.position >= 0);
  // When the label is not found, the position stays at 3.
  EXPECT_EQ(image_.ReadPosition(), c.position >= 0 ? static_cast<size_t>(c.position) : 3u);
}

// "Prefix" shows that names must match whole. "OpcodeIsNotALabel" shows that the text of a record
// whose opcode is not ':' never matches.
INSTANTIATE_TEST_SUITE_P(Cases, ScenarioLabelTest,
                         ::testing::Values(LabelCase{"First", "start", 13}, LabelCase{"CaseMatters", "Start", 21},
                                           LabelCase{"Empty", "", 24}, LabelCase{"Missing", "nowhere", -1},
                                           LabelCase{"Prefix", "sta", -1},
                                           LabelCase{"BehindNegativeLength", "late", -1},
                                           LabelCase{"OpcodeIsNotALabel", "abc", -1}),
                         [](const ::testing::TestParamInfo<LabelCase>& p) { return std::string(p.param.name); });

// Walks stop at the end of the resident bytes, at a zero length byte and at a record whose text
// has no zero byte inside it.
struct BrokenFile {
  const char* name;
  Bytes file;
};

class ScenarioBrokenLabelTest : public ScenarioImageTest, public ::testing::WithParamInterface<BrokenFile> {};

// Each broken file must leave the read position at 0, where the load put it.
TEST_P(ScenarioBrokenLabelTest, LabelIsNotFound) {
  UseArchive({{"main", GetParam().file}});
  ASSERT_TRUE(image_.LoadFile("main"));
  EXPECT_FALSE(image_.FindLabel("end"));
  EXPECT_EQ(image_.ReadPosition(), 0u);
}

// The 'A' case has a zero length byte at offset 2, before its label. "UnterminatedText" has no
// zero byte in the label's text. "RecordPastTheFile" claims 120 bytes of a 6-byte file. "Empty"
// has no records at all.
INSTANTIATE_TEST_SUITE_P(Cases, ScenarioBrokenLabelTest,
                         ::testing::Values(BrokenFile{"AfterEndOfScenario",
                                                      Concat({Record('A'), Bytes{0, ':'}, Label("end")})},
                                           BrokenFile{"UnterminatedText", Concat({Record(':', "end"), Bytes{'x'}})},
                                           BrokenFile{"RecordPastTheFile", Bytes{120, ':', 'e', 'n', 'd', 0}},
                                           BrokenFile{"LengthOne", Bytes{1, 1, 1}}, BrokenFile{"Empty", Bytes{}}),
                         [](const ::testing::TestParamInfo<BrokenFile>& p) { return std::string(p.param.name); });

// "@plain:" gives file "plain" with an empty label. In "plain" no empty label exists, so the
// position stays at 0. In "marked" the empty label takes bytes 2..4, so the position becomes 5.
TEST_F(ScenarioImageTest, FileTargetWithEmptyLabelStaysAtTheStartUnlessAnEmptyLabelExists) {
  UseArchive({{"plain", Concat({Record('A'), Label("x"), Record('@')})},
              {"marked", Concat({Record('A'), Label(""), Record('@')})}});
  for (auto [file, position] : {std::pair<const char*, size_t>{"plain", 0}, {"marked", 5}}) {
    const std::string text = std::string("@") + file + ":";
    JumpTarget target = SplitTarget(text);
    ASSERT_EQ(target.Form, TargetForm::kFileAndLabel);
    ASSERT_TRUE(image_.LoadFile(target.File));
    image_.FindLabel(target.Label);
    EXPECT_EQ(image_.ReadPosition(), position) << file;
  }
}

struct TargetCase {
  const char* target;
  TargetForm form;
  const char* file;
  const char* label;
};

class SplitTargetTest : public ::testing::TestWithParam<TargetCase> {};

// The file part exists only after a leading '@'. The text splits at the first colon, and every
// later colon belongs to the label. Text with no '@' is all label, colons included.
TEST_P(SplitTargetTest, SplitsAtTheFirstColon) {
  JumpTarget t = SplitTarget(GetParam().target);
  EXPECT_EQ(t.Form, GetParam().form);
  EXPECT_EQ(t.File, GetParam().file);
  EXPECT_EQ(t.Label, GetParam().label);
}

INSTANTIATE_TEST_SUITE_P(Forms, SplitTargetTest,
                         ::testing::Values(TargetCase{"@file", TargetForm::kFile, "file", ""},
                                           TargetCase{"@file:", TargetForm::kFileAndLabel, "file", ""},
                                           TargetCase{"@file:label", TargetForm::kFileAndLabel, "file", "label"},
                                           TargetCase{"@f:a:b", TargetForm::kFileAndLabel, "f", "a:b"},
                                           TargetCase{"@", TargetForm::kFile, "", ""},
                                           TargetCase{"label", TargetForm::kLabel, "", "label"},
                                           TargetCase{"a:b", TargetForm::kLabel, "", "a:b"},
                                           TargetCase{"", TargetForm::kLabel, "", ""}));

// Flags use one-byte slots and registers two-byte slots. The test expects the first record of a
// repeated name to win, 0xFF as a flag slot to find nothing while 127 works, and register slot
// 2048 to be refused while 2047 resolves.
TEST_F(ScenarioImageTest, TablesMapNamesToStorage) {
  UseArchive({{"FlgTbl", Table({{"F", 3}, {"G", -1}, {"H", 127}, {"F", 9}}, 1)},
              {"RegTbl", Table({{"$.UmberPoint", 5},
                                {"$.Hidden", -1},
                                {"$.AmberPoint", 2047},
                                {"$.Out", 2048},
                                {"$.umberpoint", 7},
                                {"$.UmberPoint", 9}},
                               2)}});
  image_.LoadTables();
  EXPECT_TRUE(box_.messages.empty());

  EXPECT_EQ(image_.RegisterSlot("$.UmberPoint"), 5);  // the first record wins
  EXPECT_EQ(image_.FindRegister("$.UmberPoint"), &vars_.Registers[5]);
  EXPECT_EQ(image_.RegisterSlot("$.umberpoint"), 7);  // letter case matters
  EXPECT_EQ(image_.RegisterSlot("$.UMBERPOINT"), -1);
  EXPECT_EQ(image_.RegisterSlot("$.Hidden"), -1);
  EXPECT_EQ(image_.FindRegister("$.Hidden"), nullptr);
  EXPECT_EQ(image_.FindRegister("$.AmberPoint"), &vars_.Registers[2047]);
  EXPECT_EQ(image_.RegisterSlot("$.Out"), -1);
  EXPECT_EQ(image_.FindRegister("$.Out"), nullptr);
  EXPECT_EQ(image_.FindRegister("$.Umber"), nullptr);

  EXPECT_EQ(image_.FindFlag("F"), &vars_.Flags[3]);
  EXPECT_EQ(image_.FindFlag("G"), nullptr);
  EXPECT_EQ(image_.FindFlag("H"), &vars_.Flags[127]);
  EXPECT_EQ(image_.FindFlag("f"), nullptr);
  *image_.FindRegister("$.UmberPoint") = -300;
  EXPECT_EQ(vars_.Registers[5], -300);
}

// The register table is not searched for flag names: "R" stays a register only.
TEST_F(ScenarioImageTest, MissingTableIsReportedAndFindsNothingAndLoadedTablesStay) {
  UseArchive({{"RegTbl", Table({{"R", 1}}, 2)}});
  image_.LoadTables();
  EXPECT_EQ(box_.messages, std::vector<std::string>{Utf8ToCp932("ファイルが見つかりません:FlgTbl").value()});
  EXPECT_FALSE(image_.HasFlagTable());
  EXPECT_EQ(image_.FindFlag("R"), nullptr);
  EXPECT_EQ(image_.RegisterSlot("R"), 1);

  // Another archive with both tables: only the absent one is loaded.
  UseArchive({{"RegTbl", Table({{"R", 2}}, 2)}, {"FlgTbl", Table({{"F", 4}}, 1)}});
  // The second load keeps the register table already loaded (R still maps to 1) and loads only the
  // absent flag table.
  image_.LoadTables();
  EXPECT_EQ(image_.RegisterSlot("R"), 1);
  EXPECT_EQ(image_.FindFlag("F"), &vars_.Flags[4]);
}

// Damaged tables end the walk without reading outside: {table bytes, name looked up}.
struct BrokenTable {
  const char* name;
  Bytes table;
};

class ScenarioBrokenTableTest : public ScenarioImageTest, public ::testing::WithParamInterface<BrokenTable> {};

TEST_P(ScenarioBrokenTableTest, NameIsNotFound) {
  // Both tables get the same damaged bytes, so the walk is tested with one-byte and two-byte slots
  // alike.
  UseArchive({{"RegTbl", GetParam().table}, {"FlgTbl", GetParam().table}});
  image_.LoadTables();
  EXPECT_EQ(image_.RegisterSlot("N"), -1);
  EXPECT_EQ(image_.FindFlag("N"), nullptr);
}

// "NoEndByte" lacks the closing zero. "SlotCut" has a length of 2, which leaves no room for a
// name. "AfterEnd" starts with the closing zero, so the "N" entry behind it is never read.
INSTANTIATE_TEST_SUITE_P(Cases, ScenarioBrokenTableTest,
                         ::testing::Values(BrokenTable{"Empty", Bytes{}},
                                           BrokenTable{"NoEndByte", Bytes{5, 1, 0, 'M', 0}},
                                           BrokenTable{"NegativeLength", Bytes{0xF0, 1, 0, 'N', 0, 0}},
                                           BrokenTable{"LengthPastEnd", Bytes{40, 1, 0, 'N', 0}},
                                           BrokenTable{"NameWithoutZero", Bytes{5, 1, 0, 'N', 'N', 0}},
                                           BrokenTable{"SlotCut", Bytes{2, 1}},
                                           BrokenTable{"AfterEnd", Bytes{0, 5, 1, 0, 'N', 0}}),
                         [](const ::testing::TestParamInfo<BrokenTable>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace tessel
