// Every command of the table ends the reader's pass as the table says; seen-mark values; settings.
#include "player_fixture.h"
#include "scenario/core/scenario_marks.h"

namespace tessel::test {
namespace {

class OutcomeTest : public PlayerTest {};

// Runs every table row with its default fields on a running player and compares the outcome the
// handler gives with the table's outcome column (rows whose outcome varies are left out).
TEST_F(OutcomeTest, HandlersEndAsTheTableSays) {
  // Conditions that fail skip to the second record here, an end-of-if.
  AddFile("Main", Join({Record("label", {{"name", "x"}}), Record("endif"), Record("endif"), Record("end")}));
  Open();
  int checked = 0;
  for (const CommandSpec& row : CommandTable()) {
    if (row.outcome == Outcome::kVaries) continue;
    DecodedRecord rec = MakeRecord(row);
    if (row.sub == kAnySubCode) rec.fields[0].number = 200;  // a sub-code without a row
    EncodeResult bytes = EncodeRecord(rec);
    if (!bytes.ok()) continue;  // a form whose default fields read back as another form
    ASSERT_TRUE(Start("Main"));
    const ReadOutcome outcome = player->Execute(bytes.bytes);
    const ReadOutcome expected = row.outcome == Outcome::kContinue ? ReadOutcome::kContinue
                                 : row.outcome == Outcome::kStop   ? ReadOutcome::kStop
                                                                   : ReadOutcome::kAgain;
    EXPECT_EQ(static_cast<int>(outcome), static_cast<int>(expected)) << row.name << " sub " << row.sub;
    ++checked;
  }
  EXPECT_GT(checked, 60);
}

// Every row's handler, run on records of that row with default fields, asks only for fields the
// row has.
TEST_F(OutcomeTest, HandlersAskOnlyForTheirRowsFields) {
  AddFile("Main", Join({Record("label", {{"name", "x"}}), Record("endif"), Record("endif"), Record("end")}));
  Open();
  for (const CommandSpec& row : CommandTable()) {
    DecodedRecord rec = MakeRecord(row);
    if (row.sub == kAnySubCode) rec.fields[0].number = 200;
    EncodeResult bytes = EncodeRecord(rec);
    if (!bytes.ok()) continue;
    ASSERT_TRUE(Start("Main"));
    player->Execute(bytes.bytes);
    EXPECT_EQ(player->HandlerFieldFaults(), 0u) << row.name << " sub " << row.sub;
  }
}

struct MarkCase {
  const char* name;
  int index;
  uint8_t value;
};

class SeenMarkValues : public testing::TestWithParam<MarkCase> {};

TEST_P(SeenMarkValues, SumOfSignedBytesAndIndex) {
  EXPECT_EQ(SeenMarkValue(GetParam().name, GetParam().index), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(
    All, SeenMarkValues,
    testing::Values(MarkCase{"A", 0, 65}, MarkCase{"A", 3, 68},
                    // 'A' + 'B' + 'C' = 198; + 58 = 256: low byte 0, so the high byte (1) is the mark.
                    MarkCase{"ABC", 58, 1},
                    // Bytes above 0x7F count negative: 0x82 + 0xA0 = -126 + -96 = -222 -> 0xFF22.
                    MarkCase{"\x82\xA0", 0, 0x22}, MarkCase{"", 0, 0}, MarkCase{"", 512, 2}));

TEST(ScenarioMarks, ReadBitsAtTheEdges) {
  ScenarioMarks marks;
  marks.MarkRead(131071);
  EXPECT_EQ(marks.read[16383], 0x80);
  EXPECT_TRUE(marks.IsRead(131071));
  marks.MarkRead(131072);  // no bit: nothing changes
  marks.MarkRead(0xFFFFFFFFu);
  EXPECT_FALSE(marks.IsRead(131072));
  int set = 0;
  for (uint8_t b : marks.read) set += b != 0;
  EXPECT_EQ(set, 1);
}

TEST(ScenarioMarks, SeenMarksOutsideTheArrayAreNeverWritten) {
  ScenarioMarks marks;
  ScenarioMarks::Mark(marks.files, "Main", 2048);
  ScenarioMarks::Mark(marks.files, "Main", -1);
  for (uint8_t b : marks.files) EXPECT_EQ(b, 0);
  EXPECT_FALSE(ScenarioMarks::Marked(marks.files, "Main", 2048));
  ScenarioMarks::Mark(marks.files, "Main", 2047);
  EXPECT_TRUE(ScenarioMarks::Marked(marks.files, "Main", 2047));
  EXPECT_FALSE(ScenarioMarks::Marked(marks.files, "main", 2047));
}

struct SpeedCase {
  int given;
  int kept;
};

class SpeedSettings : public PlayerTest, public testing::WithParamInterface<SpeedCase> {};

TEST_P(SpeedSettings, ClampedToMinusOneTo100) {
  player->SetTextSpeed(GetParam().given);
  player->SetAutoTextSpeed(GetParam().given);
  player->SetAutoWait(GetParam().given);
  EXPECT_EQ(player->TextSpeed(), GetParam().kept);
  EXPECT_EQ(player->AutoTextSpeed(), GetParam().kept);
  EXPECT_EQ(player->AutoWait(), GetParam().kept);
}

INSTANTIATE_TEST_SUITE_P(All, SpeedSettings,
                         testing::Values(SpeedCase{-5, 0}, SpeedCase{-1, -1}, SpeedCase{0, 0}, SpeedCase{7, 7},
                                         SpeedCase{100, 100}, SpeedCase{101, 100}));

}  // namespace
}  // namespace tessel::test
