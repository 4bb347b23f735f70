// Tests of the scenario compiler: diagnostics with positions, slot allocation and the name tables,
// stable message ids, record-size limits, targets and the archive.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/text.h"
#include "formats/archive.h"
#include "toolkit/cli.h"
#include "toolkit/scenario_compiler.h"

namespace tessel::scc {
namespace {

using Bytes = std::vector<uint8_t>;

// value() throws when the text has no CP932 form, so only convertible test strings may pass
// through here.
std::string Sjis(std::string_view utf8) { return Utf8ToCp932(utf8).value(); }

// Every diagnostic checked below begins with "s.tss", the single file name given here.
CompileOutput CompileOne(const std::string& text, CompileOptions options = {}) {
  return Compile({{"s.tss", text, ""}}, options);
}

// One malformed source and the first error it must give; name also becomes the suffix of the
// generated test name.
struct BadSource {
  const char* name;
  const char* text;
  const char* diagnostic;  // the first error, as printed
};

class BadSources : public ::testing::TestWithParam<BadSource> {};

// Warnings are skipped and only the first error is kept; if there is no error at all, first stays
// empty and the comparison fails.
TEST_P(BadSources, NameFileLineAndColumn) {
  CompileOutput out = CompileOne(GetParam().text);
  EXPECT_FALSE(out.ok);
  std::string first;
  for (const Diagnostic& d : out.diagnostics)
    if (d.error && first.empty()) first = d.ToString();
  EXPECT_EQ(first, GetParam().diagnostic);
}

// Positions are line:column counted from 1, e.g. "@wait 1 2" reports column 9, the '2' that has no
// field left, while range, label and form errors point at column 1, the command's start.
INSTANTIATE_TEST_SUITE_P(
    Compiler, BadSources,
    ::testing::Values(
        BadSource{"unknown", "*a\n  @bogus 1\n", "s.tss:2:4: error: unknown command '@bogus'"},
        BadSource{"missing", "@picture 0\n", "s.tss:1:11: error: @picture: missing name"},
        BadSource{"extra", "@wait 1 2\n", "s.tss:1:9: error: @wait: too many arguments"},
        BadSource{"range", "@wait 40000\n", "s.tss:1:1: error: @wait: a value does not fit its field (frames)"},
        BadSource{"string", "@scene 12\n", "s.tss:1:8: error: @scene: expected a quoted string for name"},
        BadSource{"quote", "@scene \"abc\n", "s.tss:1:8: error: string without closing quote"},
        BadSource{"symbol", "@music loud 3\n",
                  "s.tss:1:8: error: @music: expected a number or 'c' for mode (or one of: play, fadein, fadeout)"},
        BadSource{"nocp932", "#1 「😀」\n", "s.tss:1:5: error: character has no Shift-JIS (CP932) form"},
        BadSource{"speaker", "#1 【美咲 こんにちは\n", "s.tss:1:4: error: speaker without closing 】"},
        BadSource{"label", "@jump \"nowhere\"\n", "s.tss:1:1: error: label 'nowhere' not found in this file"},
        BadSource{"file", "@call \"@other:x\"\n",
                  "s.tss:1:1: error: target file 'other' is not among the compiled files"},
        BadSource{"bigid", "#131072 text\n",
                  "s.tss:1:1: error: message id must be below 131072 (the read marks hold 131072)"},
        BadSource{"dupid", "#4 a\n\n#4 b\n", "s.tss:3:1: error: message id #4 is also used at s.tss:1"},
        BadSource{"form", "@button 91 0 \"a\" \".\" \"Mset\"\n",
                  "s.tss:1:1: error: @button: these values would read back as a different command"},
        BadSource{"hex", "@raw hex\"0G\"\n", "s.tss:1:6: error: hex\"...\" needs pairs of hex digits"},
        BadSource{"escape", "@scene \"a\\x{4}\"\n", "s.tss:1:10: error: \\x{...} needs pairs of hex digits"},
        BadSource{"nostorage", "@defflag gone none\n@flag set gone\n",
                  "s.tss:2:11: error: 'gone' is declared without storage"},
        BadSource{"twice", "@defreg a 1\n@defreg a 2\n", "s.tss:2:9: error: 'a' is declared twice"},
        BadSource{
            "flagslot", "@defflag a 200\n",
            "s.tss:1:10: error: a named flag needs slots below 128 (the flag table stores the slot in one byte)"}),
    [](const ::testing::TestParamInfo<BadSource>& c) { return std::string(c.param.name); });

// With labels, a record of 124 text bytes plus the length byte, the opcode and the closing zero is
// 127 bytes and fits, while 125 text bytes make 128 and fail.
TEST(Compiler, RecordsPassedByWalksAreLimitedTo127Bytes) {
  const std::string fits = "*a\n#1 " + std::string(124, 'a') + "\n";
  EXPECT_TRUE(CompileOne(fits).ok);
  CompileOutput out = CompileOne("*a\n#1 " + std::string(125, 'a') + "\n");
  EXPECT_FALSE(out.ok);
  ASSERT_FALSE(out.diagnostics.empty());
  EXPECT_EQ(out.diagnostics[0].ToString(),
            "s.tss:2:4: error: @text: record of 128 bytes; in a file with labels or conditions a record may have at "
            "most 127 bytes (text: 124 bytes, 62 full-width characters); split the line");
  // Conditions make the skip walk pass records too.
  EXPECT_FALSE(CompileOne("@if flag x\n#1 " + std::string(125, 'a') + "\n@endif\n").ok);
}

// Without labels or conditions only the one-byte length limits a record: 200 bytes of text
// compile, but 253 plus 3 is 256, which no length byte holds.
TEST(Compiler, LongRecordsAreAllowedWhereNoWalkPassesThem) {
  std::string text(200, 'a');
  CompileOutput out = CompileOne("#1 " + text + "\n");
  ASSERT_TRUE(out.ok);
  CompileOutput too_long = CompileOne("#1 " + std::string(253, 'a') + "\n");
  EXPECT_FALSE(too_long.ok);
}

// Expected layout: a read mark with the id as four little-endian bytes (300 is 0x012C), a speaker
// record, one 0x09 text record per line, the 0x0A line end, the '@' end record and the closing
// zero.
TEST(Compiler, MessageLayout) {
  CompileOutput out = CompileOne("#300 【ユウ|yu01】やあ\n続き\n");
  ASSERT_TRUE(out.ok);
  Bytes expected = {6, 0x07, 0x2C, 0x01, 0, 0};
  std::string speaker = Sjis("ユウ");
  // The length counts the length byte and the opcode (2), the speaker bytes, their zero (1), and
  // "yu01" with its zero (5).
  expected.push_back(static_cast<uint8_t>(2 + speaker.size() + 1 + 5));
  expected.push_back('%');
  expected.insert(expected.end(), speaker.begin(), speaker.end());
  expected.insert(expected.end(), {0, 'y', 'u', '0', '1', 0});
  for (std::string t : {Sjis("やあ"), Sjis("続き")}) {
    expected.push_back(static_cast<uint8_t>(t.size() + 3));
    expected.push_back(0x09);
    expected.insert(expected.end(), t.begin(), t.end());
    expected.push_back(0);
  }
  expected.insert(expected.end(), {2, 0x0A, 2, '@', 0});
  EXPECT_EQ(out.files[0].bytes, expected);
}

// Narration still writes the speaker record {4, '%', 0, 0} with two empty strings, which clears
// the speaker.
TEST(Compiler, NarrationClearsTheSpeakerAndFileEnds) {
  CompileOutput out = CompileOne("#1 a\n@end\n");
  ASSERT_TRUE(out.ok);
  EXPECT_EQ(out.files[0].bytes, (Bytes{6, 7, 1, 0, 0, 0, 4, '%', 0, 0, 4, 9, 'a', 0, 2, 10, 2, '@', 0}));
  // Without the automatic end record and terminator, the file is only the @nop record {2, 0} and
  // the two trailer bytes as they are.
  CompileOutput bare = CompileOne("@noautoend\n@noterminator\n@nop\n@trailer hex\"01 02\"\n");
  ASSERT_TRUE(bare.ok);
  EXPECT_EQ(bare.files[0].bytes, (Bytes{2, 0, 1, 2}));
}

// Because #0 uses flag and register slot 0 by number, allocation starts at 1: pinned reserves 2,
// the $Flg. names take 3..10 and 11..18, and later gets 19.
TEST(Compiler, SlotAllocation) {
  const std::string src =
      "@defflag SYS.回想モード\n"
      "@defflag $Flg.fname00\n"
      "@defflag pinned 2\n"
      "@defflag $Flg.lname00\n"
      "@defreg $.PointView none\n"
      "@flag set #0\n"  // slot 0 written as a number stays out of the allocation
      "@flag set later\n"
      "@reg score += 1\n"
      "@reg #0 = 1\n"
      "@reg other = score\n";
  CompileOutput out = CompileOne(src);
  ASSERT_TRUE(out.ok);
  // Declarations first in their order, then first uses; "$Flg." names take 8 slots each.
  std::vector<TableEntry> flags = {
      {Sjis("SYS.回想モード"), 1}, {"$Flg.fname00", 3}, {"pinned", 2}, {"$Flg.lname00", 11}, {"later", 19}};
  EXPECT_EQ(out.flags, flags);
  std::vector<TableEntry> regs = {{"$.PointView", -1}, {"score", 1}, {"other", 2}};
  EXPECT_EQ(out.registers, regs);
  // The table bytes as the player walks them.
  auto table = WriteFlagTable(out.flags);
  ASSERT_TRUE(table);
  EXPECT_EQ(ReadFlagTable(*table), out.flags);
  auto rtable = WriteRegisterTable(out.registers);
  ASSERT_TRUE(rtable);
  // A register table record has no opcode: length 15 is 1 length byte, 2 slot bytes (-1 as
  // 0xFFFF), the 11 name bytes and a zero.
  EXPECT_EQ((Bytes(rtable->begin(), rtable->begin() + 4)), (Bytes{15, 0xFF, 0xFF, '$'}));
  EXPECT_EQ(ReadRegisterTable(*rtable), out.registers);
}

TEST(Compiler, FlagSlotsRunOutAt128) {
  std::string src;
  for (int i = 0; i < 16; ++i) src += "@defflag $Flg.n" + std::to_string(i) + "\n";  // slots 0..127
  src += "@flag set extra\n";
  CompileOutput out = CompileOne(src);
  EXPECT_FALSE(out.ok);
  ASSERT_FALSE(out.diagnostics.empty());
  EXPECT_EQ(out.diagnostics.back().ToString(),
            "s.tss:17:11: error: no free flag slot below 128 for 'extra' (use #slot for more flags)");
}

// Each reader checks every record's length against the buffer and needs a closing zero record.
TEST(Compiler, TablesAreReadWithinTheirBytes) {
  EXPECT_FALSE(ReadFlagTable(Bytes{}));                   // no closing zero
  EXPECT_FALSE(ReadFlagTable(Bytes{5, 1, 'a', 0}));       // record past the end
  EXPECT_FALSE(ReadFlagTable(Bytes{4, 1, 'a', 'b', 0}));  // name without zero inside its record
  // 0x90 is negative when the length byte is read as signed.
  EXPECT_FALSE(ReadRegisterTable(Bytes{0x90, 0}));        // negative length
  EXPECT_EQ(ReadRegisterTable(Bytes{0}), std::vector<TableEntry>{});
  // Length byte, slot byte, 124 name bytes and a zero make 127; one more name byte goes past the
  // limit.
  EXPECT_FALSE(WriteFlagTable(std::vector<TableEntry>{{std::string(125, 'a'), 1}}));
  EXPECT_TRUE(WriteFlagTable(std::vector<TableEntry>{{std::string(124, 'a'), 1}}));
}

TEST(Compiler, MessageIdsStayWhenAMessageIsInserted) {
  std::vector<SourceFile> v1 = {{"a.tss", "one\n\n【美咲】two\n@wait 1\nthree\n", ""},
                                {"b.tss", "#40 four\n\nfive\n", ""}};
  IdAssignment first = AssignMessageIds(v1);
  ASSERT_TRUE(first.ok);
  EXPECT_EQ(first.assigned, 4);
  EXPECT_EQ(first.texts[0], "#41 one\n\n#42 【美咲】two\n@wait 1\n#43 three\n");
  EXPECT_EQ(first.texts[1], "#40 four\n\n#44 five\n");
  // An author inserts a message in the middle; the others keep their numbers.
  std::string edited = first.texts[0];
  edited.insert(edited.find("#43"), "new\n\n");
  std::vector<SourceFile> v2 = {{"a.tss", edited, ""}, {"b.tss", first.texts[1], ""}};
  // The highest id is now 44, so only the inserted message is numbered, as 45, and the ids around
  // it stay.
  IdAssignment second = AssignMessageIds(v2);
  ASSERT_TRUE(second.ok);
  EXPECT_EQ(second.assigned, 1);
  EXPECT_EQ(second.texts[0], "#41 one\n\n#42 【美咲】two\n@wait 1\n#45 new\n\n#43 three\n");
  CompileOutput out = Compile({{"a.tss", second.texts[0], ""}, {"b.tss", second.texts[1], ""}}, {.strict = true});
  EXPECT_TRUE(out.ok);
}

TEST(Compiler, MessagesWithoutIdsGetNumbersAndAWarning) {
  // Not strict: the message without an id gets the next number, 6, and a warning at its line
  // instead of an error.
  CompileOutput out = CompileOne("#5 a\n\nb\n", {.strict = false});
  ASSERT_TRUE(out.ok);
  ASSERT_EQ(out.diagnostics.size(), 1u);
  EXPECT_FALSE(out.diagnostics[0].error);
  EXPECT_EQ(out.diagnostics[0].line, 3);
  const Bytes& b = out.files[0].bytes;
  // Second read mark carries 6.
  size_t second = 0;
  // Records are walked by their length bytes until a zero length, counting 0x07 read marks; the
  // id's low byte follows the opcode.
  for (size_t pos = 0, n = 0; pos < b.size() && b[pos]; pos += b[pos])
    if (b[pos + 1] == 0x07 && ++n == 2) second = pos;
  ASSERT_NE(second, 0u);
  EXPECT_EQ(b[second + 2], 6);
  EXPECT_FALSE(CompileOne("#5 a\n\nb\n", {.strict = true}).ok);
}

TEST(Compiler, ConditionWarnings) {
  CompileOutput out = CompileOne("@if flag a\n@endif\n@if flag a\n@ifnot flag b\n@nop\n@endif\n");
  ASSERT_TRUE(out.ok);
  ASSERT_EQ(out.diagnostics.size(), 2u);
  EXPECT_EQ(out.diagnostics[0].line, 1);
  EXPECT_EQ(out.diagnostics[1].line, 4);
}

// Entry names drop the directory and extension, and "@Sub:entry" still reaches sub.tss, so the
// file match ignores case.
TEST(Compiler, TargetsAcrossFiles) {
  std::vector<SourceFile> sources = {
      {"dir/main.tss", "*top\n@call \"@Sub:entry\"\n@jump \"@sub\"\n@choice \"x\" \".none\"\n", ""},
      {"dir/sub.tss", "*entry\n@return\n", ""}};
  CompileOutput out = Compile(sources, {.strict = true});
  ASSERT_TRUE(out.ok);
  ASSERT_EQ(out.files.size(), 2u);
  EXPECT_EQ(out.files[0].entry, "main");
  EXPECT_EQ(out.files[1].entry, "sub");
  // Once sub.tss has no *entry label, the call target fails the check unless check_targets is
  // turned off.
  sources[1].text = "*other\n";
  out = Compile(sources, {});
  EXPECT_FALSE(out.ok);
  out = Compile(sources, {.check_targets = false});
  EXPECT_TRUE(out.ok);
}

TEST(Compiler, ArchiveHoldsFilesAndTables) {
  CompileOutput out = Compile({{"a.tss", "@flag set f\n@reg r = 1\n", ""}, {"b.tss", "@end\n", ""}}, {});
  ASSERT_TRUE(out.ok);
  Bytes image = BuildArchive(out);
  ASSERT_FALSE(image.empty());
  // The image is written to the build directory because TArcLoad opens an archive by path.
  const auto path = std::filesystem::path(TESSEL_BINARY_DIR) / "test_scc_archive.scb";
  ASSERT_TRUE(tools::WriteWholeFile(path.string(), image));
  TArcLoad arc;
  ASSERT_TRUE(arc.OpenArchive(path.string()));
  auto listing = arc.ListEntries();
  ASSERT_TRUE(listing);
  std::vector<std::string> names;
  for (const auto& e : *listing) names.push_back(e.Name);
  // The compiled files come first in their order, then the flag and register tables.
  EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "FlgTbl", "RegTbl"}));
  ASSERT_TRUE(arc.OpenEntry("FlgTbl", false));
  Bytes flg(arc.EntrySize);
  ASSERT_EQ(arc.Read(flg.data(), flg.size()), static_cast<long>(flg.size()));
  arc.CloseEntry();
  // f was never written as a number, so it takes slot 0: record {4, 0, 'f', 0} followed by the
  // closing zero.
  EXPECT_EQ(flg, (Bytes{4, 0, 'f', 0, 0}));
}

}  // namespace
}  // namespace tessel::scc
