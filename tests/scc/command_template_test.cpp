// Tests of the command templates the compiler parses and the decompiler writes by.
#include "toolkit/command_template.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace tessel::scc {
namespace {

TEST(CommandTemplate, SplitsWordsRequiredAndOptionalFields) {
  std::array<FieldSpec, 2> fields{};
  fields[0].name = "target";
  fields[1].name = "speed";
  CommandSpec row{};
  row.syntax = "to {target}  at {speed?}";
  row.fields = fields;
  const std::vector<TemplatePart> parts = SplitTemplate(row);
  ASSERT_EQ(parts.size(), 4u);
  EXPECT_FALSE(parts[0].field);
  EXPECT_EQ(parts[0].word, "to");
  EXPECT_TRUE(parts[1].field);
  EXPECT_FALSE(parts[1].optional);
  EXPECT_EQ(parts[1].word, "target");
  EXPECT_EQ(parts[1].field_index, 0);
  EXPECT_EQ(parts[2].word, "at");
  EXPECT_TRUE(parts[3].optional);
  EXPECT_EQ(parts[3].word, "speed");
  EXPECT_EQ(parts[3].field_index, 1);
}

// A misspelt name would make the compiler refuse every line of the command and the decompiler write
// each of its records as raw bytes.
TEST(CommandTemplate, EveryFieldOfEveryRowNamesOneOfTheRowsFields) {
  for (const CommandSpec& row : CommandTable()) {
    for (const TemplatePart& part : SplitTemplate(row)) {
      if (part.field) {
        EXPECT_GE(part.field_index, 0) << "@" << row.name << ": {" << part.word << "} in \"" << row.syntax << "\"";
      }
    }
  }
}

}  // namespace
}  // namespace tessel::scc
