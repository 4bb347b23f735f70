// Tests of the command table: every row encodes and decodes back to itself, malformed records are
// refused without reading outside them, and the encoder refuses values the player would misread.
#include "scenario/records/command_table.h"

#include <gtest/gtest.h>

#include <cctype>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

namespace tessel {
namespace {

using Bytes = std::vector<uint8_t>;

// A record of the row with a non-default value in every field.
DecodedRecord SampleRecord(const CommandSpec& row) {
  DecodedRecord r = MakeRecord(row);
  for (size_t i = 0; i < row.fields.size(); ++i) {
    const FieldSpec& f = row.fields[i];
    FieldValue& v = r.fields[i];
    if (f.constant) continue;
    switch (f.type) {
      case FieldType::kU8:
        v.number = 7;
        break;
      case FieldType::kI8:
        v.number = -5;
        break;
      case FieldType::kChar:
        v.number = 'x';
        break;
      case FieldType::kI16:
        v.number = -300;
        break;
      case FieldType::kU16:
        v.number = 40000;
        break;
      case FieldType::kI32:
        v.number = -70000;
        break;
      case FieldType::kU32:
        v.number = 3000000000u;
        break;
      case FieldType::kString:
        v.text = "\x96\xbc\x91\x4f";  // a CP932 name
        break;
      case FieldType::kBytes:
        v.text.clear();
        for (int k = 0; k < f.size; ++k) v.text.push_back(static_cast<char>(k + 1));
        break;
      case FieldType::kRest:
        v.text = std::string("\x01\x00\x02", 3);
        break;
    }
  }
  return r;
}

class EveryRow : public ::testing::TestWithParam<size_t> {};

TEST_P(EveryRow, EncodeThenDecodeGivesTheSameFields) {
  const CommandSpec& row = CommandTable()[GetParam()];
  for (bool defaults : {false, true}) {
    DecodedRecord in = defaults ? MakeRecord(row) : SampleRecord(row);
    if (defaults && row.match == FormMatch::kAlways && row.opcode == kOpcodeSystem && row.sub == kAnySubCode)
      in.fields[0].number = 7;  // the catch-all row needs a sub-code without a row of its own
    EncodeResult enc = EncodeRecord(in);
    ASSERT_TRUE(enc.ok()) << row.name << ": " << RecordErrorText(enc.error) << " " << enc.field;
    EXPECT_EQ(enc.bytes[0], enc.bytes.size());
    EXPECT_EQ(enc.bytes[1], row.opcode);
    DecodeResult dec = DecodeRecord(enc.bytes);
    ASSERT_TRUE(dec.ok()) << row.name << ": " << RecordErrorText(dec.error);
    EXPECT_EQ(dec.record.command, &row) << row.name;
    ASSERT_EQ(dec.record.fields.size(), in.fields.size());
    for (size_t i = 0; i < in.fields.size(); ++i) {
      EXPECT_EQ(dec.record.fields[i].number, in.fields[i].number) << row.name << "." << row.fields[i].name;
      EXPECT_EQ(dec.record.fields[i].text, in.fields[i].text) << row.name << "." << row.fields[i].name;
    }
    EXPECT_TRUE(dec.record.trailing.empty());
  }
}

// The interpreter's view of a record reads the same fields, without copying them.
TEST_P(EveryRow, TheRecordViewReadsTheSameFields) {
  const CommandSpec& row = CommandTable()[GetParam()];
  DecodedRecord in = SampleRecord(row);
  EncodeResult enc = EncodeRecord(in);
  ASSERT_TRUE(enc.ok()) << row.name;
  enc.bytes[0] = static_cast<uint8_t>(enc.bytes.size() + 2);
  enc.bytes.insert(enc.bytes.end(), {9, 9});  // bytes behind the layout
  const RecordViewResult view = DecodeRecordView(enc.bytes);
  const DecodeResult copy = DecodeRecord(enc.bytes);
  ASSERT_EQ(view.error, copy.error) << row.name;
  if (!view.ok()) return;  // a row whose form is told by its length
  EXPECT_EQ(view.record.command, copy.record.command) << row.name;
  for (size_t i = 0; i < row.fields.size(); ++i) {
    EXPECT_EQ(view.record.Number(row.fields[i].id), copy.record.Number(row.fields[i].name)) << row.name;
    EXPECT_EQ(view.record.Text(row.fields[i].id), copy.record.Text(row.fields[i].name)) << row.name;
  }
  EXPECT_EQ(Bytes(view.trailing.begin(), view.trailing.end()), copy.record.trailing) << row.name;
  EXPECT_FALSE(view.record.MissedField());
}

INSTANTIATE_TEST_SUITE_P(CommandTable, EveryRow, ::testing::Range<size_t>(0, CommandTable().size()),
                         [](const ::testing::TestParamInfo<size_t>& row) {
                           std::string n = "row" + std::to_string(row.param) + "_";
                           for (char c : CommandTable()[row.param].name) n += std::isalnum(c) ? c : '_';
                           return n;
                         });

TEST(CommandTable, CoversEveryOpcodeAndSubCommand) {
  std::set<int> opcodes, subs;
  for (const CommandSpec& s : CommandTable()) {
    opcodes.insert(s.opcode);
    if (s.sub >= 0) subs.insert(s.sub);
  }
  for (int op : std::initializer_list<int>{0x00, 0x01, 0x07, 0x09, 0x0A, '!', '#', '$', '%', '&', '*', '.', ':', '>',
                                           '?',  '@',  'B',  'C',  'F',  'G', 'L', 'M', 'P', 'R', 'W', '~', 0xFF})
    EXPECT_TRUE(opcodes.count(op)) << op;
  for (int sub : {0,  1,  2,  3,  4,  5,  6,  9,  10, 11, 12, 13, 14, 16, 17, 18, 19, 20, 21, 22, 23,
                  24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 39, 40, 41, 42, 43, 44})
    EXPECT_TRUE(subs.count(sub)) << sub;
}

TEST(CommandTable, KnownLayoutsDecodeAtTheDocumentedOffsets) {
  // 'R' "+=": register 5 += register 9.
  Bytes reg = {8, 'R', '+', 5, 0, 'R', 9, 0};
  DecodeResult r = DecodeRecord(reg);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.record.command->name, "reg");
  EXPECT_EQ(r.record.Number("op"), '+');
  EXPECT_EQ(r.record.Number("register"), 5);
  EXPECT_EQ(r.record.Number("rkind"), 'R');
  EXPECT_EQ(r.record.Number("operand"), 9);
  // '.' 1 'R': register 3 >= -2.
  Bytes cond = {11, '.', 1, 'R', 'V', '>', '=', 3, 0, 0xFE, 0xFF};
  r = DecodeRecord(cond);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.record.command->name, "if");
  EXPECT_EQ(r.record.Number("left"), 3);
  EXPECT_EQ(r.record.Number("right"), -2);
  // '$' forms chosen as the player chooses them.
  EXPECT_EQ(DecodeRecord(Bytes{3, '$', 0}).record.command->name, "buttons.clear");
  EXPECT_EQ(DecodeRecord(Bytes{11, '$', '[', 1, 0, 2, 0, 3, 0, 4, 0}).record.command->name, "buttons.layout");
  EXPECT_EQ(DecodeRecord(Bytes{9, '$', 0, 0, 0, 0, '-', 'a', 0}).record.command->name, "button.remove");
  // Voice from a loose file: source byte 255 at record offset 12.
  Bytes voice = {0, '#', 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0xFF, 0, 0, 0, 0, 0};
  voice.insert(voice.end(), {'v', 0});
  voice[0] = static_cast<uint8_t>(voice.size());
  r = DecodeRecord(voice);
  ASSERT_TRUE(r.ok()) << RecordErrorText(r.error);
  EXPECT_EQ(r.record.Text("file"), "v");
  EXPECT_EQ(r.record.Number("class"), 1);
  // Unknown '.' sub-codes fall to the catch-all row; trailing bytes are kept.
  r = DecodeRecord(Bytes{5, '.', 7, 1, 2});
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.record.command->name, "sys");
  EXPECT_EQ(r.record.Number("code"), 7);
  r = DecodeRecord(Bytes{6, 'C', 1, 0, 9, 9});
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.record.trailing, (Bytes{9, 9}));
  EncodeResult back = EncodeRecord(r.record);
  EXPECT_EQ(back.bytes, (Bytes{6, 'C', 1, 0, 9, 9}));
}

struct MalformedCase {
  const char* name;
  Bytes bytes;
  RecordError error;
};

class Malformed : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(Malformed, IsRefusedWithoutReadingOutside) {
  const MalformedCase& c = GetParam();
  // Copy into an exactly sized heap block so that a read past it is caught by the sanitizers.
  std::vector<uint8_t> exact(c.bytes);
  DecodeResult r = DecodeRecord(std::span<const uint8_t>(exact.data(), exact.size()));
  EXPECT_EQ(r.error, c.error) << RecordErrorText(r.error);
}

TEST_P(Malformed, IsRefusedAlikeByTheRecordView) {
  const MalformedCase& c = GetParam();
  std::vector<uint8_t> exact(c.bytes);
  EXPECT_EQ(DecodeRecordView(std::span<const uint8_t>(exact.data(), exact.size())).error, c.error);
}

INSTANTIATE_TEST_SUITE_P(
    CommandTable, Malformed,
    ::testing::Values(MalformedCase{"empty", {}, RecordError::kNoData},
                      MalformedCase{"end", {0, 9}, RecordError::kEndOfData},
                      MalformedCase{"length1", {1, 9}, RecordError::kLengthTooShort},
                      MalformedCase{"pastend", {5, 9, 'a'}, RecordError::kLengthPastEnd},
                      // The zero byte lies behind the record, not inside it.
                      MalformedCase{"unterminated", {4, 9, 'a', 'b', 0}, RecordError::kUnterminatedString},
                      MalformedCase{"shortint", {3, 'C', 1}, RecordError::kFieldPastEnd},
                      MalformedCase{"unknown", {2, 0x55}, RecordError::kUnknownOpcode},
                      MalformedCase{"badcondition", {4, '.', 1, 'X'}, RecordError::kNoMatchingForm},
                      MalformedCase{"nosub", {2, '.'}, RecordError::kNoMatchingForm},
                      MalformedCase{"shortflag", {5, '.', 1, 'F', '+'}, RecordError::kFieldPastEnd},
                      MalformedCase{"shortvoice", {4, '#', 1, 2}, RecordError::kFieldPastEnd},
                      MalformedCase{"speakernoface", {4, '%', 'a', 0}, RecordError::kUnterminatedString}),
    [](const ::testing::TestParamInfo<MalformedCase>& c) { return std::string(c.param.name); });

TEST(CommandTable, EncoderRefusesWhatThePlayerWouldMisread) {
  // A button whose x has the low byte '[' would read as the layout form.
  DecodedRecord button = MakeRecord(*FindCommandsByName("button").front());
  button.Find("x")->number = '[';
  button.Find("name")->text = "a";
  EXPECT_EQ(EncodeRecord(button).error, RecordError::kFormMismatch);
  // A jump target starting with '!' would read as a call.
  DecodedRecord jump = MakeRecord(*FindCommandsByName("jump").front());
  jump.Find("target")->text = "!x";
  EXPECT_EQ(EncodeRecord(jump).error, RecordError::kFormMismatch);
  // The catch-all row cannot carry a sub-code that has a row of its own.
  DecodedRecord sys = MakeRecord(*FindCommandsByName("sys").front());
  sys.Find("code")->number = 5;
  EXPECT_EQ(EncodeRecord(sys).error, RecordError::kFormMismatch);
  // Ranges, zero bytes and the 255-byte limit.
  DecodedRecord wait = MakeRecord(*FindCommandsByName("wait").front());
  wait.Find("frames")->number = 40000;
  EXPECT_EQ(EncodeRecord(wait).error, RecordError::kValueOutOfRange);
  DecodedRecord text = MakeRecord(*FindCommandsByName("text").front());
  text.Find("text")->text = std::string("a\0b", 3);
  EXPECT_EQ(EncodeRecord(text).error, RecordError::kStringHasZero);
  text.Find("text")->text = std::string(252, 'a');
  EXPECT_TRUE(EncodeRecord(text).ok());  // 2 + 252 + 1 = 255
  text.Find("text")->text = std::string(253, 'a');
  EXPECT_EQ(EncodeRecord(text).error, RecordError::kTooLong);
}

// Field names come from code: asking a record for a field its row lacks trips an assertion in
// debug builds and is remembered in every build, instead of reading as a silent 0.
TEST(DecodedRecordFields, AFieldTheRowLacksIsAFault) {
  const DecodedRecord wait = MakeRecord(*FindCommand('C'));
  EXPECT_EQ(wait.Number("frames"), 0);
  EXPECT_EQ(wait.Find("x"), nullptr);  // Find is the query for a field that may be absent
  EXPECT_TRUE(wait.MissingField().empty());
  EXPECT_DEBUG_DEATH(wait.Number("x"), "does not have");
  EXPECT_DEBUG_DEATH(wait.Text("y"), "does not have");
#ifdef NDEBUG
  EXPECT_EQ(wait.MissingField(), "x");  // the first name asked for is kept
#endif
}

// The interpreter names fields at compile time; a field its row lacks is the same fault.
TEST(RecordViewFields, AFieldTheRowLacksIsAFault) {
  const Bytes bytes{4, 'C', 12, 0};
  const RecordViewResult wait = DecodeRecordView(bytes);
  ASSERT_TRUE(wait.ok());
  EXPECT_EQ(wait.record.Number(FieldName::kFrames), 12);
  EXPECT_FALSE(wait.record.MissedField());
  EXPECT_DEBUG_DEATH(wait.record.Number(FieldName::kX), "does not have");
  EXPECT_DEBUG_DEATH(wait.record.Text(FieldName::kName), "does not have");
#ifdef NDEBUG
  EXPECT_TRUE(wait.record.MissedField());
#endif
}

// A row that does nothing ends the pass only as "continue" or "again", which its handler returns.
TEST(CommandTable, RowsThatDoNothingContinueOrGoAgain) {
  for (const CommandSpec& row : CommandTable()) {
    if (row.handler != CommandHandler::kNothing) continue;
    EXPECT_TRUE(row.outcome == Outcome::kContinue || row.outcome == Outcome::kAgain) << row.name;
  }
}

}  // namespace
}  // namespace tessel
