// Round trips through the scenario compiler and decompiler: every command of the table, messages,
// odd and malformed records, exotic CP932 text, and the sample game's sources.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/text.h"
#include "scenario/records/command_table.h"
#include "toolkit/cli.h"
#include "toolkit/scenario_compiler.h"
#include "toolkit/scenario_decompiler.h"

namespace tessel::scc {
namespace {

using Bytes = std::vector<uint8_t>;

std::string Sjis(std::string_view utf8) { return Utf8ToCp932(utf8).value(); }

// Decompiles `bytes` and compiles the source again; the bytes and tables must come back unchanged.
void ExpectRoundTrip(const Bytes& bytes, const DecompileTables& tables = {}) {
  DecompileTables with_decls = tables;
  with_decls.declare = true;
  std::string source = DecompileFile(bytes, with_decls);
  CompileOptions options;
  options.check_targets = false;
  CompileOutput out = Compile({{"t.tss", source, "t"}}, options);
  for (const Diagnostic& d : out.diagnostics)
    if (d.error) ADD_FAILURE() << d.ToString();
  ASSERT_TRUE(out.ok) << source;
  ASSERT_EQ(out.files.size(), 1u);
  EXPECT_EQ(out.files[0].bytes, bytes) << source;
  EXPECT_EQ(out.flags, tables.flags);
  EXPECT_EQ(out.registers, tables.registers);
}

Bytes Record(const DecodedRecord& r) {
  EncodeResult e = EncodeRecord(r);
  EXPECT_TRUE(e.ok()) << r.command->name << ": " << RecordErrorText(e.error) << " " << e.field;
  return e.bytes;
}

// A record of the row with non-default values everywhere (slots 5, strings in CP932).
DecodedRecord Sample(const CommandSpec& row, int variant) {
  DecodedRecord r = MakeRecord(row);
  for (size_t i = 0; i < row.fields.size(); ++i) {
    const FieldSpec& f = row.fields[i];
    FieldValue& v = r.fields[i];
    if (f.constant) continue;
    if (f.role == FieldRole::kFlag || f.role == FieldRole::kRegister || f.role == FieldRole::kRegisterOrValue) {
      v.number = variant == 0 ? 5 : -3;
      continue;
    }
    if (f.role == FieldRole::kOperandKind) {
      v.number = variant == 0 ? 'R' : 'V';
      continue;
    }
    if (f.role == FieldRole::kSubCode) {
      v.number = variant == 0 ? 7 : 200;
      continue;
    }
    switch (f.type) {
      case FieldType::kU8:
      case FieldType::kChar:
        v.number = variant == 0 ? 'x' : 0;
        break;
      case FieldType::kI8:
        v.number = -5;
        break;
      case FieldType::kI16:
        v.number = variant == 0 ? -300 : 32767;
        break;
      case FieldType::kU16:
        v.number = variant == 0 ? 40000 : ('<' | ('=' << 8));
        break;
      case FieldType::kI32:
        v.number = -70000;
        break;
      case FieldType::kU32:
        v.number = variant == 0 ? 3000000000u : 12;
        break;
      case FieldType::kString:
        v.text = variant == 0 ? Sjis("名前") : std::string("a\\\"b\\");
        break;
      case FieldType::kBytes:
        v.text.assign(f.size, '\0');
        if (variant == 0)
          v.text[1] = 7;  // not text: written as hex
        else
          v.text.replace(0, 3, "ab\x82");
        break;
      case FieldType::kRest:
        v.text = variant == 0 ? std::string("\x01\x00\x02", 3) : std::string();
        break;
    }
  }
  return r;
}

class EveryCommand : public ::testing::TestWithParam<size_t> {};

TEST_P(EveryCommand, DecompilesAndCompilesToTheSameBytes) {
  const CommandSpec& row = CommandTable()[GetParam()];
  DecompileTables tables;
  tables.flags = {{Sjis("見た"), 5}, {"$Flg.fname00", 8}};
  tables.registers = {{Sjis("好感度"), 5}, {"$.UmberPoint", 9}};
  int done = 0;
  for (int variant : {0, 1}) {
    DecodedRecord r = Sample(row, variant);
    if (EncodeRecord(r).error == RecordError::kFormMismatch) continue;  // e.g. a value that selects another form
    Bytes file = Record(r);
    file.insert(file.end(), {2, '@', 0});
    ExpectRoundTrip(file, tables);
    ExpectRoundTrip(file);  // slots without names
    if (variant == 0) {
      // Written as the command itself, not as raw bytes.
      std::string source = DecompileFile(file, tables);
      EXPECT_EQ(source.find("@raw"), std::string::npos) << source;
      EXPECT_NE(source.find(row.opcode == ':' ? "*" : "@" + std::string(row.name)), std::string::npos) << source;
    }
    ++done;
  }
  EXPECT_GT(done, 0);
}

INSTANTIATE_TEST_SUITE_P(Table, EveryCommand, ::testing::Range<size_t>(0, CommandTable().size()),
                         [](const ::testing::TestParamInfo<size_t>& row) {
                           std::string n = "row" + std::to_string(row.param) + "_";
                           for (char c : CommandTable()[row.param].name) n += std::isalnum(c) ? c : '_';
                           return n;
                         });

TEST(RoundTrip, CommandsAreWrittenReadably) {
  DecompileTables tables;
  tables.flags = {{Sjis("見た"), 5}};
  tables.registers = {{Sjis("好感度"), 2}};
  Bytes file = {8,  'R', '+', 2,   0,   'V', 3,   0,           // @reg 好感度 += 3
                11, '.', 1,   'R', 'R', '>', '=', 2, 0, 4, 0,  // @if 好感度 >= #4
                5,  '.', 2,   '@', 0,                          // @ifnot seen ""
                5,  'F', '-', 5,   0,                          // @flag clear 見た
                2,  '@', 0};
  std::string source = DecompileFile(file, tables);
  EXPECT_NE(source.find("@reg 好感度 += 3\n"), std::string::npos) << source;
  EXPECT_NE(source.find("@if 好感度 >= #4\n"), std::string::npos) << source;
  EXPECT_NE(source.find("@ifnot seen \"\"\n"), std::string::npos) << source;
  EXPECT_NE(source.find("@flag clear 見た\n"), std::string::npos) << source;
  EXPECT_EQ(source.find("@raw"), std::string::npos) << source;
}

TEST(RoundTrip, MessagesBecomeTextLines) {
  std::string src =
      "#7 【美咲|misaki01】「おはよう」\n"
      "\\@まだ続く\n"
      "\n"
      "#8 地の文。\n"
      "#9 【|face】\n"
      "#10 \\【括弧\n";
  CompileOutput out = Compile({{"m.tss", src, "m"}}, {});
  ASSERT_TRUE(out.ok);
  const Bytes& b = out.files[0].bytes;
  // Read mark 7, speaker, two text records, line end.
  ASSERT_GE(b.size(), 7u);
  EXPECT_EQ((Bytes(b.begin(), b.begin() + 6)), (Bytes{6, 0x07, 7, 0, 0, 0}));
  std::string decompiled = DecompileFile(b, {});
  EXPECT_NE(decompiled.find("#7 【美咲|misaki01】「おはよう」\n\\@まだ続く\n"), std::string::npos) << decompiled;
  EXPECT_NE(decompiled.find("#8 地の文。\n"), std::string::npos) << decompiled;
  EXPECT_NE(decompiled.find("#9 【|face】\n"), std::string::npos) << decompiled;
  EXPECT_NE(decompiled.find("#10 \\【括弧\n"), std::string::npos) << decompiled;
  ExpectRoundTrip(b);
}

TEST(RoundTrip, OddRecordsAndFileEnds) {
  std::vector<Bytes> files = {
      {},                                               // nothing at all
      {0},                                              // only the terminator
      {3, 0x55, 1, 2, '@'},                             // unknown opcode, no end record, no terminator
      {6, 'C', 1, 0, 9, 9, 0, 1, 2, 3},                 // trailing bytes in a record, bytes behind the terminator
      {4, 0x09, 'a', 'b', 2, '@', 0},                   // string without its zero byte
      {4, '.', 1, 'X', 2, '@', 0},                      // unknown condition kind
      {2, '@', 9, 0x09, 'a'},                           // length byte running past the end
      {2, '@', 1, 7},                                   // length byte 1
      {6, 0x07, 1, 0, 0, 0, 4, '%', 0, 0, 2, 0x0A, 0},  // message without text records
      {6, 0x07, 1, 0, 0, 0, 3, 0x09, 0, 2, 0x0A, 0},    // no speaker, empty text: explicit commands
      {6, 0x07, 0, 0, 2, 0, 4, '%', 0, 0, 2, 0x0A, 0},  // message number beyond the read marks
      {2, 0xFF, 0},                                     // end written as 0xFF
  };
  for (const Bytes& f : files) {
    SCOPED_TRACE(::testing::PrintToString(f));
    ExpectRoundTrip(f);
  }
}

TEST(RoundTrip, ExoticText) {
  std::vector<std::string> texts = {
      Sjis("ソ表能"),              // second bytes 0x5C ('\')
      std::string("\x87\x90", 2),  // NEC duplicate of U+2252: must stay these bytes
      std::string("\x82", 1),      // a lone lead byte
      "tab\there",                 // control character
      " lead and trail ",          // blanks a text line would lose
      "#12 not an id",             // would read as a message id
      "@not a command",
      "\\x{41} backslashes \\",
      std::string("\\\x82\\\x07\\", 5),  // backslashes before bytes written as \x{..}
      Sjis("％姓％と％名％"),
  };
  for (const std::string& t : texts) {
    SCOPED_TRACE(t);
    Bytes file = {6, 0x07, 3, 0, 0, 0, 4, '%', 0, 0};
    DecodedRecord text = MakeRecord(*FindCommand(0x09));
    text.Find("text")->text = t;
    Bytes rec = Record(text);
    file.insert(file.end(), rec.begin(), rec.end());
    file.insert(file.end(), {2, 0x0A, 2, '@', 0});
    ExpectRoundTrip(file);
    // The same text as a string argument.
    DecodedRecord scene = MakeRecord(*FindCommand('&'));
    scene.Find("name")->text = t;
    Bytes file2 = Record(scene);
    file2.insert(file2.end(), {2, '@', 0});
    ExpectRoundTrip(file2);
  }
}

TEST(RoundTrip, SampleGameArchiveThroughTheTool) {
  namespace fs = std::filesystem;
  const fs::path src = fs::path(TESSEL_SOURCE_DIR) / "game" / "scenario";
  const std::string tool = std::string(TESSEL_TOOLS_DIR) + "/tessel-scc";
  const fs::path work = fs::path(TESSEL_BINARY_DIR) / "test_scc_work";
  fs::remove_all(work);
  fs::create_directories(work);
  std::string sources;
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(src))
    if (e.path().extension() == ".tss") files.push_back(e.path());
  ASSERT_FALSE(files.empty());
  std::sort(files.begin(), files.end());
  for (const fs::path& p : files) sources += " '" + p.string() + "'";
  // The voice commands name their clips through the built voice pack's index.
  const std::string voices = " --voices '" + std::string(TESSEL_BINARY_DIR) + "/game/data/tessel.vpk.idx'";
  const std::string first = (work / "first.scb").string();
  ASSERT_EQ(std::system((tool + " compile --strict" + voices + " " + first + sources).c_str()), 0);
  ASSERT_EQ(std::system((tool + " decompile " + first + " " + (work / "dec").string()).c_str()), 0);
  const std::string second = (work / "second.scb").string();
  ASSERT_EQ(std::system((tool + " compile " + second + " --list " + (work / "dec" / "scenario.list").string()).c_str()),
            0);
  auto a = tools::ReadWholeFile(first), b = tools::ReadWholeFile(second);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(*a, *b);
  // Each file alone through compile-file and decompile as well.
  for (const fs::path& p : files) {
    const std::string raw = (work / (p.stem().string() + ".bin")).string();
    const std::string back = (work / (p.stem().string() + ".tss")).string();
    ASSERT_EQ(std::system((tool + " compile-file" + voices + " " + raw + " '" + p.string() + "'").c_str()), 0);
    ASSERT_EQ(std::system((tool + " decompile " + raw + " " + back).c_str()), 0);
    ASSERT_EQ(std::system((tool + " compile-file " + raw + "2 " + back).c_str()), 0);
    EXPECT_EQ(tools::ReadWholeFile(raw), tools::ReadWholeFile(raw + "2")) << p;
  }
}

}  // namespace
}  // namespace tessel::scc
