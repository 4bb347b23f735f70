// The slot files as the save/load screen sees them: summary records as lines (bounded by the
// header, ended by a record of length 0 or below), the date in local time, the slot the screen
// opens on, and files that show as empty slots.
#include "screens/save_slots.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace tessel {
namespace {

namespace fs = std::filesystem;

// Records as the writer lays them: length (the whole record), a kind byte, the text and its zero.
std::vector<uint8_t> Records(const std::vector<std::string>& texts) {
  std::vector<uint8_t> bytes;
  for (const std::string& text : texts) {
    bytes.push_back(static_cast<uint8_t>(text.size() + 3));
    bytes.push_back(9);
    bytes.insert(bytes.end(), text.begin(), text.end());
    bytes.push_back(0);
  }
  bytes.resize(kSummaryBytes, 0xCC);  // stale bytes after the records
  return bytes;
}

TEST(SaveSlots, SummaryRecordsBecomeAtMostThreeLines) {
  struct Case {
    const char* name;
    int8_t count;
    std::vector<uint8_t> records;
    std::vector<std::string> lines;
  };
  std::vector<uint8_t> zero_length = Records({"one", "two", "three"});
  zero_length[6] = 0;  // the second record's length
  std::vector<uint8_t> negative = Records({"one", "two"});
  negative[6] = 0xF0;
  // Records of 120 bytes at 0 and 120, then one at 240 that claims more than the header holds.
  std::vector<uint8_t> past_the_header = Records({"one", "two"});
  past_the_header[0] = 120;
  std::copy_n(Records({"two"}).begin(), 6, past_the_header.begin() + 120);
  past_the_header[120] = 120;
  past_the_header[240] = 100;
  past_the_header[241] = 9;
  std::fill(past_the_header.begin() + 242, past_the_header.end(), 'x');
  std::vector<uint8_t> no_zero_byte = Records({"abc"});
  no_zero_byte[5] = 'd';  // the text runs to the record's end without its zero byte
  const Case cases[] = {
      {"three", 3, Records({"one", "two", "three"}), {"one", "two", "three"}},
      {"count five shows three", 5, Records({"a", "b", "c", "d", "e"}), {"a", "b", "c"}},
      {"count one", 1, Records({"a", "b"}), {"a"}},
      {"count zero", 0, Records({"a"}), {}},
      {"negative count", -2, Records({"a"}), {}},
      {"length zero ends the list", 3, zero_length, {"one"}},
      {"negative length ends the list", 2, negative, {"one"}},
      {"a record past the header is cut there",
       3,
       past_the_header,
       {"one", "two", std::string(kSummaryBytes - 242, 'x')}},
      {"a text without its zero ends with its record", 1, no_zero_byte, {"abcd"}},
  };
  for (const Case& c : cases) {
    const std::span<const uint8_t, kSummaryBytes> summary(c.records.data(), kSummaryBytes);
    EXPECT_EQ(SummaryLines(static_cast<uint8_t>(c.count), summary), c.lines) << c.name;
  }
}

TEST(SaveSlots, DatesAreShownInLocalTime) {
  const char* old = std::getenv("TZ");
  const std::string kept = old ? old : "";
  ::setenv("TZ", "JST-9", 1);
  ::tzset();
  // 2024-12-31 15:04:59 UTC is the first minutes of the new year in Japan.
  EXPECT_EQ(FormatSlotTime(1735657499), "2025/01/01 00:04");
  ::setenv("TZ", "UTC0", 1);
  ::tzset();
  EXPECT_EQ(FormatSlotTime(1735657499), "2024/12/31 15:04");
  if (old) {
    ::setenv("TZ", kept.c_str(), 1);
  } else {
    ::unsetenv("TZ");
  }
  ::tzset();
}

class SlotFolder : public ::testing::Test {
 protected:
  // A file that begins with the magic, modified at `seconds`.
  fs::path Write(int slot, long seconds, const std::string& magic = "TSL0") {
    const fs::path path = SlotFilePath(folder_.path(), slot);
    std::ofstream(path, std::ios::binary) << magic << std::string(100, '\0');
    const timeval times[2] = {{seconds, 0}, {seconds, 0}};
    ::utimes(path.c_str(), times);
    return path;
  }
  test::TempFolder folder_;
};

TEST_F(SlotFolder, TheNewestManualSaveIsTheSlotToOpenOn) {
  EXPECT_EQ(NewestManualSlot(folder_.path()), 0);
  Write(3, 1000);
  Write(17, 2000);
  Write(36, 5000);  // the quick save and the automatic saves never count
  Write(38, 6000);
  Write(20, 9000, "XXXX");  // a foreign file neither
  EXPECT_EQ(NewestManualSlot(folder_.path()), 17);
  Write(9, 2000);  // equal times: the lower slot
  EXPECT_EQ(NewestManualSlot(folder_.path()), 9);
}

TEST_F(SlotFolder, FilesThatAreNoSavedGameShowAsEmpty) {
  const fs::path ok = Write(1, 1000);
  EXPECT_TRUE(SavedSlotTime(ok));
  EXPECT_FALSE(SavedSlotTime(Write(2, 1000, "TSL")));  // cut inside the magic
  EXPECT_FALSE(SavedSlotTime(SlotFilePath(folder_.path(), 3)));
  fs::create_directory(SlotFilePath(folder_.path(), 4));
  EXPECT_FALSE(SavedSlotTime(SlotFilePath(folder_.path(), 4)));
  fs::create_symlink(ok, SlotFilePath(folder_.path(), 5));  // a link to a good file elsewhere
  EXPECT_FALSE(SavedSlotTime(SlotFilePath(folder_.path(), 5)));
  // A file with the magic whose header is cut short has nothing to show.
  EXPECT_FALSE(ReadSlotView(ok));
}

}  // namespace
}  // namespace tessel
