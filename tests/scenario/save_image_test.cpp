// Saved-game files as data: the layout through writer and parser, damaged files refused without
// touching the running game, and games restored in several states going on exactly as the game
// that was saved.
#include "scenario/saves/save_image.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/fixed_field.h"
#include "common/text.h"
#include "message_fixture.h"
#include "scenario/buttons/script_menus.h"
#include "support/temp_folder.h"

namespace tessel::test {
namespace {

constexpr size_t L = kThumbnailBytes;

// Encodes v as `width` little-endian bytes, lowest byte first, as the file stores its integers.
// Negative values come out as two's complement: LE(-3, 2) is "\xFD\xFF" and LE(0x0102, 2) is
// "\x02\x01".
std::string LE(int64_t v, int width) {
  std::string s;
  for (int i = 0; i < width; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
  return s;
}

// Pads a name with zero bytes to the 64-byte field the picture-set list uses. The name must be at
// most 64 bytes long.
std::string Name64(const std::string& name) { return name + std::string(64 - name.size(), '\0'); }

// ---- layout

SaveImage DistinctImage() {
  // Every field gets a value that is easy to spot in the written bytes. The date 0x12345678 has
  // four different bytes, so a byte-order mistake shows. Zero fields between them show that
  // nothing else leaks into the expected places.
  SaveImage s;
  s.date = 0x12345678;
  CopyField(s.title, "Scene");
  s.summary_count = 2;
  s.summary[0] = 0xA1;
  // Each colour entry takes four bytes with red first, so index 60 is colour 15's red. The layout
  // case "colour 15 red" and the palette test further down both rely on this.
  s.colours[4 * 15] = 0xC3;
  s.thumbnail[0] = 0x71;
  s.thumbnail[L - 1] = 0x72;
  s.registers[1] = 0x0102;
  s.registers[2047] = 12;
  s.flags[3] = 1;
  s.history_write_index = 5;
  s.history_count = 6;
  s.history[64] = 'h';
  SaveStateBlock& b = s.block;
  b.window_index = 1;
  b.state = 12;
  b.window_count = 2;
  b.overlay_count = 2;
  b.button_count = 3;
  b.selected_item = 7;
  CopyField(b.slots[1].name, "BG01");
  b.slots[1].status = 1;
  b.slots[1].x = -3;
  b.slots[1].y = 4;
  MessageWindowRecord& w = b.windows[1];
  w.box_id = 2;
  w.index = 1;
  CopyField(w.face, "misaki");
  w.flags = 3;
  w.text_records = 1;
  w.no_wait = 1;
  CopyField(w.speaker, "Who");
  w.page[0] = 0x08;
  w.page_end = 0xDEAD;
  CopyField(b.overlays[1].file, "ovl");
  CopyField(b.overlays[1].name, "pic");
  b.overlays[1].x = 10;
  b.overlays[1].y = 11;
  b.overlays[1].kind = 2;
  CopyField(b.buttons[2].resource, "res");
  CopyField(b.buttons[2].label, "lab");
  CopyField(b.buttons[2].target, "tgt");
  b.buttons[2].x = 21;
  b.buttons[2].bottom = 26;
  b.buttons[2].kind = 4;
  // The first call record is the position being read now, here in "Sub". The records after it are
  // the pending returns, here into "Main". With two records the written call count is 2 and one
  // record is pending.
  SaveCallRecord current, call;
  CopyField(current.file, "Sub");
  current.offset = 40;
  CopyField(call.file, "Main");
  call.offset = 90;
  s.calls = {current, call};
  CopyField(s.menu1.name, "Menu");
  s.menu1.shown = 1;
  s.menu1.focus = -1;
  s.menu1.active = 1;
  s.voice[0] = 0x55;
  s.voice[19] = 0x56;
  return s;
}

// One expected run of bytes in the written image: a label for failure output, its file offset, and
// the exact bytes.
struct LayoutCase {
  const char* field;
  size_t offset;
  std::string bytes;
};

TEST(SaveImageLayout, FieldsLieAtTheirOffsetsThroughWriterAndParser) {
  // The state block follows the header and the parts after it. The header covers magic, date,
  // 64-byte title, summary count, 255 summary bytes and a 64-byte colour table, and the thumbnail
  // starts at 392. After the L thumbnail bytes come 4096 bytes of 2048 registers, 2048 flag bytes,
  // two 4-byte history numbers and 256 history lines of 64 bytes. That ends at 22928 + L.
  const size_t block = 22928 + L;
  // Windows start 812 bytes into the block and take 2196 bytes each, so window 1 begins one record
  // in. Eight such records reach exactly to the overlays at 18380.
  const size_t window1 = block + 812 + 2196;
  // Overlay records start 18380 bytes into the block at 134 bytes each; buttons start at 21196
  // with 254 bytes each.
  const size_t overlay1 = block + 18380 + 134;
  const size_t button2 = block + 21196 + 2 * 254;
  // Call records are 132 bytes each: a 128-byte file name and then a 4-byte offset. The current
  // position comes first and the pending calls follow it.
  const size_t calls = 60380 + L;
  // Everything after the current call record moves by 132 bytes for each pending call. That
  // includes the menu record, 76 bytes long, and the 20-byte voice reference.
  const size_t n = 1;  // pending calls
  const std::vector<LayoutCase> cases = {
      {"magic", 0, "TSL0"},
      {"date", 4, LE(0x12345678, 4)},
      {"title", 8, std::string("Scene\0", 6)},
      {"summary count", 72, LE(2, 1)},
      {"summary", 73, "\xA1"},
      {"colour 15 red", 328 + 60, "\xC3"},
      {"thumbnail first", 392, "\x71"},
      {"thumbnail last", 392 + L - 1, "\x72"},
      {"register 1", 392 + L + 2, LE(0x0102, 2)},
      {"register 2047", 392 + L + 4094, LE(12, 2)},
      {"flag 3", 4488 + L + 3, LE(1, 1)},
      {"history write index", 6536 + L, LE(5, 4)},
      {"history count", 6540 + L, LE(6, 4)},
      {"history line 1", 6544 + L + 64, "h"},
      {"current window", block, LE(1, 4)},
      {"state code", block + 4, LE(12, 4)},
      {"window count", block + 12, LE(2, 4)},
      {"overlay count", block + 16, LE(2, 4)},
      {"button count", block + 24, LE(3, 4)},
      {"call count", block + 28, LE(2, 4)},
      {"selected item", block + 32, LE(7, 4)},
      {"slot 1 name", block + 36 + 86, std::string("BG01\0", 5)},
      {"slot 1 status, x, y", block + 36 + 86 + 80, LE(1, 2) + LE(-3, 2) + LE(4, 2)},
      {"window 1 box and index", window1, LE(2, 2) + LE(1, 2)},
      {"window 1 face", window1 + 4, std::string("misaki\0", 7)},
      {"window 1 flags, records, no-wait", window1 + 68, LE(3, 4) + LE(1, 4) + LE(1, 1)},
      {"window 1 speaker", window1 + 77, std::string("Who\0", 4)},
      {"window 1 page", window1 + 141, "\x08"},
      {"window 1 page end", window1 + 2192, LE(0xDEAD, 4)},
      {"overlay 1 file", overlay1, std::string("ovl\0", 4)},
      {"overlay 1 name", overlay1 + 64, std::string("pic\0", 4)},
      {"overlay 1 x, y, kind", overlay1 + 128, LE(10, 2) + LE(11, 2) + LE(2, 2)},
      {"button 2 resource", button2, std::string("res\0", 4)},
      {"button 2 label", button2 + 48, std::string("lab\0", 4)},
      {"button 2 target", button2 + 112, std::string("tgt\0", 4)},
      {"button 2 x", button2 + 240, LE(21, 2)},
      {"button 2 bottom, kind", button2 + 250, LE(26, 2) + LE(4, 2)},
      {"current file", calls, std::string("Sub\0", 4)},
      {"current offset", calls + 128, LE(40, 4)},
      {"pending call", calls + 132, std::string("Main\0", 5)},
      {"pending offset", calls + 132 + 128, LE(90, 4)},
      {"menu name", 60512 + L + 132 * n, std::string("Menu\0", 5)},
      {"menu shown, state values", 60512 + L + 132 * n + 64, LE(1, 1) + std::string(3, '\0') + LE(-1, 4) + LE(1, 4)},
      {"voice", 60588 + L + 132 * n, "\x55"},
      {"voice end", 60588 + L + 132 * n + 19, "\x56"},
  };
  const std::vector<uint8_t> bytes = WriteSaveImage(DistinctImage());
  // The size is 118076 plus 132 per call record, counting the current one. 60608 fixed bytes plus
  // a 57600-byte thumbnail (160 × 120 × 3) is 118208, which is 118076 + 132 for the current
  // record.
  ASSERT_EQ(bytes.size(), 118076u + 132 * (n + 1));
  for (const LayoutCase& c : cases) {
    // Checking the bounds first keeps the comparison on the next line from reading past the
    // written bytes.
    ASSERT_LE(c.offset + c.bytes.size(), bytes.size()) << c.field;
    EXPECT_EQ(std::string(bytes.begin() + c.offset, bytes.begin() + c.offset + c.bytes.size()), c.bytes) << c.field;
  }
  std::string error;
  const auto parsed = ParseSaveImage(bytes, &error);
  ASSERT_TRUE(parsed) << error;
  // Parsing and writing again must give the same bytes, so the parser keeps every field the writer
  // puts down.
  EXPECT_EQ(WriteSaveImage(*parsed), bytes);
  EXPECT_EQ(FieldText(parsed->calls[1].file), "Main");
  EXPECT_EQ(parsed->block.windows[1].page_end, 0xDEADu);
  EXPECT_EQ(parsed->menu1.focus, -1);

  // The header alone, as a slot list reads it.
  const auto header = ReadSaveHeader(std::span<const uint8_t>(bytes).first(kSaveRegistersOffset), &error);
  ASSERT_TRUE(header) << error;
  EXPECT_EQ(header->title, "Scene");
  EXPECT_EQ(header->date, 0x12345678u);
  EXPECT_EQ(header->summary_count, 2);
  EXPECT_EQ(header->thumbnail[L - 1], 0x72);

  // Loaded picture sets follow the voice reference as a list; without any the file keeps the
  // plain layout above.
  SaveImage with_sets = DistinctImage();
  with_sets.picture_sets = {"NAMES.mbf", "Data\\Album.mbf"};
  const std::vector<uint8_t> listed = WriteSaveImage(with_sets);
  // The list adds a four-byte "TSLP" tag, a four-byte count and 64 bytes per name: 8 + 2 × 64
  // here.
  ASSERT_EQ(listed.size(), bytes.size() + 8 + 2 * 64);
  // The list is only appended: the bytes before it stay exactly the plain layout.
  EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), listed.begin()));
  EXPECT_EQ(std::string(listed.begin() + bytes.size(), listed.end()),
            "TSLP" + LE(2, 4) + Name64("NAMES.mbf") + Name64("Data\\Album.mbf"));
  const auto parsed_sets = ParseSaveImage(listed, &error);
  ASSERT_TRUE(parsed_sets) << error;
  EXPECT_EQ(parsed_sets->picture_sets, with_sets.picture_sets);
}

// ---- slot headers

// A slot file the screen cannot show is an empty slot: never a crash, never a read past the file.
TEST(SaveHeaderFile, MissingShortForeignOrOddFilesAreEmptySlots) {
  std::vector<uint8_t> good = WriteSaveImage(DistinctImage());
  std::string error;
  ASSERT_TRUE(ReadSaveHeader(good, &error)) << error;
  // Cut at every length inside the header's first bytes, then at spread lengths up to the thumbnail's end.
  for (size_t length = 0; length < kSaveRegistersOffset; length += length < 512 ? 1 : 997) {
    const std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(length));
    EXPECT_FALSE(ReadSaveHeader(cut, nullptr)) << length;
  }
  // The boundary itself: one byte short is refused, and exactly the header and thumbnail are
  // accepted.
  EXPECT_FALSE(ReadSaveHeader(std::span<const uint8_t>(good).first(kSaveRegistersOffset - 1), nullptr));
  EXPECT_TRUE(ReadSaveHeader(std::span<const uint8_t>(good).first(kSaveRegistersOffset), nullptr));

  TempFolder temp;
  const std::filesystem::path saves = temp.path();
  std::vector<uint8_t> foreign = good;
  // Changing the fourth magic byte gives a file of a different format, which the reader must
  // refuse.
  foreign[3] = '1';
  std::vector<uint8_t> untitled = good;
  // A title filled to all 64 bytes has no terminating zero byte.
  std::memset(untitled.data() + kSaveTitleOffset, 'T', 64);
  temp.Write("TSL_1.Sav", good);
  temp.Write("TSL_2.Sav", foreign);
  temp.Write("TSL_3.Sav", std::span<const uint8_t>(good).first(kSaveThumbnailOffset + 100));  // thumbnail cut short
  temp.Write("TSL_4.Sav", untitled);
  temp.Write("TSL_5.Sav", "");
  // A directory and a symbolic link to a good file (TSL_7) are both refused. TSL_8 is never
  // written, so it stands for an absent file.
  std::filesystem::create_directory(saves / "TSL_6.Sav");
  std::filesystem::create_symlink(saves / "TSL_1.Sav", saves / "TSL_7.Sav");
  const auto header = ReadSaveHeader(saves / "TSL_1.Sav", &error);
  ASSERT_TRUE(header) << error;
  EXPECT_EQ(header->title, "Scene");
  EXPECT_GT(header->modified, 0);
  for (const char* name : {"TSL_2.Sav", "TSL_3.Sav", "TSL_4.Sav", "TSL_5.Sav", "TSL_6.Sav", "TSL_7.Sav", "TSL_8.Sav"}) {
    error.clear();
    EXPECT_FALSE(ReadSaveHeader(saves / name, &error)) << name;
    // Each refusal must also leave a reason in `error`; a header read from disk carries the file's
    // modification time.
    EXPECT_FALSE(error.empty()) << name;
  }
}

// ---- summary records

struct SummaryCase {
  const char* name;
  uint8_t count;
  // Each record is a length byte counting the whole record, a kind byte, then text up to a zero
  // byte or the record's end. A record is length ≥ 1, and a length of 0 or a negative signed byte
  // ends the list.
  std::string records;  // from offset 73
  // At most three lines are returned. A count byte read as negative, such as 0xFF, gives none.
  std::vector<std::string> lines;
};

TEST(SaveSummary, RecordsAreReadWithinTheHeader) {
  // The first two records take 127 and 100 bytes, so the third starts at 227. Of the 255 summary
  // bytes it gets 2 for its header and 26 for text. The rest of these 253 bytes is cut off by the
  // copy below.
  const std::string full(253, 'x');
  const std::vector<SummaryCase> cases = {
      {"three records",
       3,
       std::string("\x05\x09"
                   "ab\0"
                   "\x04\x25"
                   "c\0"
                   "\x03\x09\0",
                   12),
       {"ab", "c", ""}},
      {"count 5 reads three",
       5,
       std::string("\x04\x09"
                   "a\0"
                   "\x04\x09"
                   "b\0"
                   "\x04\x09"
                   "c\0"
                   "\x04\x09"
                   "d\0",
                   16),
       {"a", "b", "c"}},
      {"count below the records",
       1,
       std::string("\x04\x09"
                   "a\0"
                   "\x04\x09"
                   "b\0",
                   8),
       {"a"}},
      {"negative count",
       0xFF,
       std::string("\x04\x09"
                   "a\0",
                   4),
       {}},
      {"length 0 ends the list",
       3,
       std::string("\x04\x09"
                   "a\0"
                   "\x00\x09"
                   "b\0",
                   8),
       {"a"}},
      {"negative length ends the list",
       3,
       std::string("\x04\x09"
                   "a\0"
                   "\xF0\x09"
                   "b\0",
                   8),
       {"a"}},
      {"text ends at the record's end",
       2,
       std::string("\x04\x09"
                   "ab"
                   "\x03\x09\0",
                   7),
       {"ab", ""}},
      {"record reaching past the header",
       3,
       std::string("\x7F\x09") + std::string(125, 'y') + "\x64\x09" + std::string(97, 'z') + '\0' + "\x7F\x09" + full,
       {std::string(125, 'y'), std::string(97, 'z'), std::string(26, 'x')}},
  };
  for (const SummaryCase& c : cases) {
    std::array<uint8_t, kSummaryBytes> summary{};
    // Records longer than the summary area are cut to kSummaryBytes. This is how the last case
    // ends inside the header.
    std::memcpy(summary.data(), c.records.data(), std::min(c.records.size(), summary.size()));
    EXPECT_EQ(SummaryLines(c.count, summary), c.lines) << c.name;
  }
}

TEST(SaveSummary, TextsBecomeRecordsTheReaderGivesBack) {
  // Each character takes two bytes, so the loop stops at exactly 200 bytes: twenty copies of the
  // ten-byte text.
  const std::string sjis = Utf8ToCp932("あいうえお").value();  // two bytes a character
  std::string long_text;
  while (long_text.size() < 200) long_text += sjis;
  const std::vector<std::vector<std::string_view>> cases = {
      {"one"}, {"a", "b", "c", "d"}, {"", "after an empty line"}, {long_text, long_text, long_text}};
  for (const auto& texts : cases) {
    std::array<uint8_t, kSummaryBytes> summary{};
    // Returns how many records it wrote. The reader gets back the same number of lines.
    const uint8_t count = PutSummaryRecords(texts, kSummaryTextKind, summary);
    const std::vector<std::string> lines = SummaryLines(count, summary);
    ASSERT_EQ(lines.size(), count);
    ASSERT_LE(lines.size(), 3u);
    for (size_t i = 0; i < lines.size(); ++i) {
      // A text too long for a record is cut on a character boundary.
      EXPECT_EQ(lines[i], std::string(texts[i].substr(0, lines[i].size())));
      // A text fits in at most 124 bytes of its record. For the two-byte text the length must stay
      // even, so no character is split.
      EXPECT_LE(lines[i].size(), 124u);
      EXPECT_EQ(lines[i].size() % (texts[i] == long_text ? 2 : 1), 0u);
    }
    // Short texts give at most three records. Long ones take 127 bytes each, and two of them use
    // 254 of the 255 bytes, so a third does not fit.
    EXPECT_EQ(count, std::min<size_t>(texts.size(), texts[0] == long_text ? 2 : 3));
  }
}

// ---- stages that save and restore

std::vector<uint8_t> ScreenBytes(const MessageStage& stage) {
  // Copies only the visible width × bytes-per-pixel of each row, so any row padding never takes
  // part in the comparison.
  const TDIBUnit& screen = *stage.box.Screen;
  std::vector<uint8_t> out;
  const size_t row = static_cast<size_t>(screen.Width) * screen.BytesPerPixel;
  for (int y = 0; y < screen.Height; ++y) out.insert(out.end(), screen.RowStart(y), screen.RowStart(y) + row);
  return out;
}

// Two pages in "Sub", the first with a speaker name and face, then a return. Saving inside it
// gives a file with a pending call.
constexpr const char* kSubSource = "#3 【美咲|misaki】サブの一ページ目\n#4 サブの二ページ目\n@return\n";
constexpr const char* kMainSource =
    "@window \"イベント\"\n#1 【美咲|misaki】「おはよう」\n今日も晴れ。\n@call \"@Sub\"\n#2 戻った。\n";

class SaveStages : public ::testing::Test {
 protected:
  // Both stages get the same "Sub" file and start the same script, so until a restore they run
  // frame for frame alike.
  void StartBoth(const std::string& source, int text_speed = 0) {
    for (MessageStage* s : {&saved, &restored}) {
      s->sources["Sub"] = kSubSource;
      s->Start(source, text_speed);
    }
  }
  // Both stages take the same click and run until the next wait; their screens must agree.
  void ClickBothAndCompare(const char* step) {
    saved.Click();
    restored.Click();
    const int a = saved.FramesUntil(kStatePageWait, 300);
    const int b = restored.FramesUntil(kStatePageWait, 300);
    EXPECT_EQ(a, b) << step;
    EXPECT_EQ(saved.player->State(), restored.player->State()) << step;
    EXPECT_EQ(saved.player->FileName(), restored.player->FileName()) << step;
    // The read position is compared as well as the screen, so two games showing the same text at
    // different places still differ.
    EXPECT_EQ(saved.player->Position(), restored.player->Position()) << step;
    EXPECT_TRUE(ScreenBytes(saved) == ScreenBytes(restored)) << step;
  }
  // `saved` is played and saved; `restored` loads that image and must then behave like it.
  MessageStage saved;
  MessageStage restored;
};

struct RoundTripCase {
  const char* name;
  std::string source;
  // Only `saved` is clicked through these waits; `restored` stays near its start.
  int clicks_before;  // page waits passed before the save
  int waiting_state;
};

// Makes failure output print the case name instead of the raw struct bytes.
void PrintTo(const RoundTripCase& c, std::ostream* os) { *os << c.name; }

class SaveRoundTrip : public SaveStages, public ::testing::WithParamInterface<RoundTripCase> {};

TEST_P(SaveRoundTrip, RestoredGameGoesOnAsTheSavedGame) {
  const RoundTripCase& c = GetParam();
  StartBoth(c.source);
  for (int i = 0; i < c.clicks_before; ++i) {
    ASSERT_GT(saved.FramesUntil(kStatePageWait), 0);
    saved.Click();
  }
  ASSERT_GT(saved.FramesUntil(c.waiting_state), 0);
  // BuildSaveImage fills the buffer that SaveImage() then returns. The copy keeps the bytes fixed
  // while both games run on.
  saved.player->BuildSaveImage();
  const std::vector<uint8_t> image(saved.player->SaveImage().begin(), saved.player->SaveImage().end());
  // The game to restore into is elsewhere: at its start.
  restored.Frames(2);
  ASSERT_TRUE(restored.player->RestoreImage(image)) << restored.player->LastRestoreError();
  EXPECT_EQ(restored.player->LastLoad(), "restored");
  EXPECT_EQ(restored.player->State(), c.waiting_state);
  // Each stage draws one frame after the restore before the screens are compared.
  saved.Frame();
  restored.Frame();
  // The restored screen is the saved one (the cursors blink from their first picture again).
  for (MessageStage* s : {&saved, &restored}) {
    // Stopping both cursors takes the blink phase out of the comparison, because the restored
    // cursors start again from their first picture.
    s->player->Windows().StopPageCursor();
    s->player->Windows().StopClickCursor();
  }
  EXPECT_TRUE(ScreenBytes(saved) == ScreenBytes(restored));
  // The first press after a restore does nothing.
  restored.Click();
  restored.Frame();
  EXPECT_EQ(restored.player->State(), c.waiting_state);
  saved.Frame();
  ClickBothAndCompare("first page after");
  ClickBothAndCompare("second page after");
}

INSTANTIATE_TEST_SUITE_P(
    States, SaveRoundTrip,
    ::testing::Values(
        RoundTripCase{"FramedPageWaitWithNameAndFace", kMainSource, 0, kStatePageWait},
        RoundTripCase{"InsideACallIntoAnotherFile", kMainSource, 1, kStatePageWait},
        RoundTripCase{"FramelessPage", "@window \"History\"\n#1 【美咲】「夜だね」/c\n#2 星が見える。/p\n#5 次。/p\n",
                      0, kStateClickWait},
        RoundTripCase{"SecondWindowOverTheFirst",
                      "@window \"イベント\"\n#1 一つ目の窓\n@window \"History\"\n#2 【美咲】二つ目/p\n#6 次。/p\n", 1,
                      kStatePageWait}),
    [](const ::testing::TestParamInfo<RoundTripCase>& param_info) { return std::string(param_info.param.name); });

// ---- damaged files

struct DamageCase {
  const char* name;
  // Changes a good image in place; each damaged copy must be refused.
  std::function<void(std::vector<uint8_t>&)> damage;
};

void AppendBytes(std::vector<uint8_t>& b, const std::string& s) { b.insert(b.end(), s.begin(), s.end()); }

// Writes a four-byte little-endian value over the bytes at `at`. The vector must already hold at +
// 4 bytes.
void PutI32(std::vector<uint8_t>& b, size_t at, int32_t v) {
  const std::string s = LE(v, 4);
  std::memcpy(b.data() + at, s.data(), 4);
}

TEST_F(SaveStages, DamagedFilesAreRefusedAndTheGameGoesOnUnchanged) {
  const size_t block = kSaveStateBlockOffset;
  const std::vector<DamageCase> cases = {
      {"cut into the last call record", [](auto& b) { b.resize(b.size() - kVoiceReferenceSize - 1); }},
      {"only the header", [](auto& b) { b.resize(kSaveRegistersOffset); }},
      {"empty", [](auto& b) { b.clear(); }},
      {"another magic", [](auto& b) { b[3] = '1'; }},
      {"window count 9", [&](auto& b) { PutI32(b, block + 12, 9); }},
      {"overlay count 22", [&](auto& b) { PutI32(b, block + 16, 22); }},
      {"button count 65", [&](auto& b) { PutI32(b, block + 24, 65); }},
      {"call count 0", [&](auto& b) { PutI32(b, block + 28, 0); }},
      {"call count beyond the records", [&](auto& b) { PutI32(b, block + 28, 3); }},
      {"title without zero byte", [](auto& b) { std::memset(b.data() + kSaveTitleOffset, 'A', 64); }},
      {"face without zero byte", [&](auto& b) { std::memset(b.data() + block + 812 + 4, 'F', 64); }},
      {"slot in use without zero byte",
       [&](auto& b) {
         // Slot records are 86 bytes: an 80-byte name, then status, x and y at two bytes each.
         // Status 1 marks the slot as in use, so its unterminated name is refused. An unused slot
         // with the same name is only cleared, as the next test shows.
         std::memset(b.data() + block + 36, 'S', 80);
         b[block + 36 + 80] = 1;
       }},
      {"call file without zero byte", [](auto& b) { std::memset(b.data() + kSaveCallsOffset + 132, 'M', 128); }},
      {"current offset beyond its file", [](auto& b) { PutI32(b, kSaveCallsOffset + 128, 1 << 20); }},
      {"pending offset beyond its file", [](auto& b) { PutI32(b, kSaveCallsOffset + 132 + 128, 1 << 20); }},
      {"negative offset", [](auto& b) { PutI32(b, kSaveCallsOffset + 128, -1); }},
      {"current file missing", [](auto& b) { std::memcpy(b.data() + kSaveCallsOffset, "Gone", 5); }},
      {"pending file missing", [](auto& b) { std::memcpy(b.data() + kSaveCallsOffset + 132, "Gone", 5); }},
      {"picture-set list without its count", [](auto& b) { AppendBytes(b, "TSLP" + LE(1, 2)); }},
      {"picture-set list shorter than its count", [](auto& b) { AppendBytes(b, "TSLP" + LE(2, 4) + Name64("A.mbf")); }},
      {"picture-set count 65", [](auto& b) { AppendBytes(b, "TSLP" + LE(65, 4) + std::string(65 * 64, '\0')); }},
      {"picture-set name without zero byte", [](auto& b) { AppendBytes(b, "TSLP" + LE(1, 4) + std::string(64, 'N')); }},
  };
  // Both stages pass Main's first page and stop at Sub's first page, with one pending return into
  // Main.
  StartBoth(kMainSource);
  for (MessageStage* s : {&saved, &restored}) {
    ASSERT_GT(s->FramesUntil(kStatePageWait), 0);
    s->Click();
    ASSERT_GT(s->FramesUntil(kStatePageWait), 0);
  }
  // A good image made inside the call (two call records), then damaged in every way.
  restored.player->BuildSaveImage();
  const std::vector<uint8_t> good(restored.player->SaveImage().begin(), restored.player->SaveImage().end());
  // Two call records: the position in "Sub" and the return into "Main".
  ASSERT_EQ(good.size(), 118076u + 2 * 132);
  const std::vector<uint8_t> screen = ScreenBytes(restored);
  // File name and read position together identify where the running game stands; each refusal must
  // leave them as they are.
  const std::string state = restored.player->FileName() + "@" + std::to_string(restored.player->Position());
  for (const DamageCase& c : cases) {
    std::vector<uint8_t> bad = good;
    c.damage(bad);
    // The error text must be non-empty and be what LastLoad reports after "refused: ".
    EXPECT_FALSE(restored.player->RestoreImage(bad)) << c.name;
    EXPECT_FALSE(restored.player->LastRestoreError().empty()) << c.name;
    EXPECT_EQ(restored.player->LastLoad(), "refused: " + restored.player->LastRestoreError()) << c.name;
    EXPECT_TRUE(restored.player->Running()) << c.name;
    EXPECT_EQ(restored.player->State(), kStatePageWait) << c.name;
    EXPECT_EQ(restored.player->FileName() + "@" + std::to_string(restored.player->Position()), state) << c.name;
    // The pending return into Main must survive every refused restore.
    EXPECT_EQ(restored.player->CallStack().size(), 1u) << c.name;
    EXPECT_TRUE(ScreenBytes(restored) == screen) << c.name;
  }
  // A file the archive cannot be asked about is refused before anything is read from it.
  EXPECT_FALSE(restored.player->RestoreState("/nonexistent/TSL_01.Sav"));
  // The game goes on as one that never saw the files.
  ClickBothAndCompare("after the refusals");
  ClickBothAndCompare("back in Main");
}

// ---- files a restore takes as they come

struct MendCase {
  const char* name;
  std::function<void(std::vector<uint8_t>&)> change;
  // Checks the parsed image and the player after a successful restore of the changed bytes.
  std::function<void(const SaveImage&, TScnPlay&)> expect;
};

TEST_F(SaveStages, FilesTheRestoreTakesAreAcceptedAndMended) {
  const size_t block = kSaveStateBlockOffset;
  // The history write index follows the 4096 register bytes and 2048 flag bytes; the history count
  // comes four bytes later.
  const size_t history = kSaveRegistersOffset + 4096 + 2048;
  const std::vector<MendCase> cases = {
      {"summary count 5 reads as 3", [](auto& b) { b[kSaveSummaryOffset] = 5; },
       [](const SaveImage& s, TScnPlay&) { EXPECT_EQ(s.summary_count, 3); }},
      {"negative summary count reads as 0", [](auto& b) { b[kSaveSummaryOffset] = 0x80; },
       [](const SaveImage& s, TScnPlay&) { EXPECT_EQ(s.summary_count, 0); }},
      {"no voice reference", [](auto& b) { b.resize(b.size() - kVoiceReferenceSize); },
       [](const SaveImage& s, TScnPlay&) { EXPECT_EQ(s.voice, (std::array<uint8_t, kVoiceReferenceSize>{})); }},
      {"part of the voice reference", [](auto& b) { b.pop_back(); },
       [](const SaveImage& s, TScnPlay&) { EXPECT_EQ(s.voice, (std::array<uint8_t, kVoiceReferenceSize>{})); }},
      {"current window past the count", [&](auto& b) { PutI32(b, block + 0, 3); },
       [](const SaveImage& s, TScnPlay& p) {
         // A window index of 3 with fewer windows is lowered to the last window, and the player
         // shows that window as current.
         EXPECT_EQ(s.block.window_index, s.block.window_count - 1);
         EXPECT_EQ(p.Windows().CurrentIndex(), s.block.window_index);
       }},
      {"history write index 300", [&](auto& b) { PutI32(b, history, 300); },
       [](const SaveImage& s, TScnPlay& p) {
         // With 256 history lines, a write index of 300 is read as 44 (300 − 256), in the parsed
         // image and in the player's history.
         EXPECT_EQ(s.history_write_index, 44u);
         EXPECT_EQ(p.History().WriteIndex(), 44u);
       }},
      {"history count 400", [&](auto& b) { PutI32(b, history + 4, 400); },
       [](const SaveImage& s, TScnPlay&) { EXPECT_EQ(s.history_count, 256u); }},
      {"stale window beyond the count", [&](auto& b) { std::memset(b.data() + block + 812 + 7 * 2196, 'W', 2196); },
       [](const SaveImage& s, TScnPlay&) { EXPECT_EQ(s.block.windows[7].face[0], 0); }},
      {"stale overlay beyond the count", [&](auto& b) { std::memset(b.data() + block + 18380 + 20 * 134, 'O', 134); },
       [](const SaveImage& s, TScnPlay&) { EXPECT_EQ(s.block.overlays[20].name[0], 0); }},
      {"stale button beyond the count", [&](auto& b) { std::memset(b.data() + block + 21196 + 63 * 254, 'K', 254); },
       [](const SaveImage& s, TScnPlay&) { EXPECT_EQ(s.block.buttons[63].target[0], 0); }},
      {"stale picture slot not in use", [&](auto& b) { std::memset(b.data() + block + 36 + 5 * 86, 'P', 80); },
       [](const SaveImage& s, TScnPlay&) { EXPECT_EQ(s.block.slots[5].name[0], 0); }},
      {"unknown state code reads on", [&](auto& b) { PutI32(b, block + 4, 5); },
       [](const SaveImage&, TScnPlay& p) { EXPECT_EQ(p.State(), kStateReading); }},
      {"state code beyond every state reads on", [&](auto& b) { PutI32(b, block + 4, 1000); },
       [](const SaveImage&, TScnPlay& p) { EXPECT_EQ(p.State(), kStateReading); }},
      {"bytes after the voice reference that are no picture-set list", [](auto& b) { AppendBytes(b, "junk"); },
       [](const SaveImage& s, TScnPlay&) { EXPECT_TRUE(s.picture_sets.empty()); }},
  };
  StartBoth(kMainSource);
  ASSERT_GT(restored.FramesUntil(kStatePageWait), 0);
  restored.player->BuildSaveImage();
  const std::vector<uint8_t> good(restored.player->SaveImage().begin(), restored.player->SaveImage().end());
  for (const MendCase& c : cases) {
    std::vector<uint8_t> changed = good;
    c.change(changed);
    std::string error;
    // Every change here must parse. A cut voice reference reads as all zero, and unknown trailing
    // bytes are dropped.
    const std::optional<SaveImage> parsed = ParseSaveImage(changed, &error);
    ASSERT_TRUE(parsed) << c.name << ": " << error;
    // What is mended is written back mended and reads the same again.
    const std::vector<uint8_t> written = WriteSaveImage(*parsed);
    // Shortened or lengthened files are written back at the good file's size: the missing voice
    // reference is written as zeros and the junk is left out.
    EXPECT_EQ(written.size(), good.size()) << c.name;
    const std::optional<SaveImage> again = ParseSaveImage(written, &error);
    ASSERT_TRUE(again) << c.name;
    EXPECT_EQ(WriteSaveImage(*again), written) << c.name;
    // Each restore replaces what the one before put in place, so each case is judged on its own.
    ASSERT_TRUE(restored.player->RestoreImage(changed)) << c.name << ": " << restored.player->LastRestoreError();
    SCOPED_TRACE(c.name);
    c.expect(*parsed, *restored.player);
  }
  // The restored game goes on: the last restore read on from its position to the page wait.
  EXPECT_GT(restored.FramesUntil(kStatePageWait), 0);
}

// ---- completeness

TEST_F(SaveStages, RestoreBringsTheColourTableAndTheHiddenMenu) {
  // Both stages get a one-byte resource under the menu's name, for the menu opened below.
  saved.resources["Data\\Menu"] = {0};
  restored.resources["Data\\Menu"] = {0};
  StartBoth(kMainSource);
  ASSERT_GT(saved.FramesUntil(kStatePageWait), 0);
  // Only the saved game's colour 15 changes, so the restored stage can show it only through the
  // image.
  saved.box.TextPalette[15] = TextColour{200, 10, 10};
  saved.player->Menus().Open1("Menu");
  saved.player->Menus().SetMenu1Shown(false);
  saved.player->BuildSaveImage();
  const std::vector<uint8_t> image(saved.player->SaveImage().begin(), saved.player->SaveImage().end());
  std::string error;
  const auto parsed = ParseSaveImage(image, &error);
  ASSERT_TRUE(parsed) << error;
  // The hidden menu is stored as not shown and not active, with focus -1. colours[60] is colour
  // 15's red byte.
  EXPECT_EQ(parsed->menu1.shown, 0);
  EXPECT_EQ(parsed->menu1.focus, -1);
  EXPECT_EQ(parsed->menu1.active, 0);
  EXPECT_EQ(parsed->colours[60], 200);

  ASSERT_TRUE(restored.player->RestoreImage(image)) << restored.player->LastRestoreError();
  EXPECT_EQ(restored.box.TextPalette[15], (TextColour{200, 10, 10}));
  EXPECT_TRUE(restored.player->Menus().Open1IsOpen());
  EXPECT_FALSE(restored.player->Menus().Menu1Shown());
  EXPECT_EQ(restored.player->Menus().Menu1Name(), "Menu");
  // Text drawn after the restore is in the restored colour 15.
  restored.Click();
  restored.Frame();
  restored.Click();
  ASSERT_GT(restored.FramesUntil(kStatePageWait), 0);
  // Needs more than 20 pixels close to the restored red in the given area, so the new page was
  // drawn with the restored colour 15.
  EXPECT_GT(restored.CountNear(0, 425, 800, 600, 200, 10, 10, 40), 20);
}

// The thumbnail is the scene the shell put into "Msg" before the save, not the screen (which may
// show a menu or the save panel by then).
TEST(SaveImageThumbnail, IsTheAverageOfEachFiveByFiveBlockOfTheMessagePicture) {
  MessageStage stage;
  stage.Start("@window \"イベント\"\n#1 あ\n");
  ASSERT_GT(stage.FramesUntil(kStatePageWait), 0);
  TDIBUnit& msg = *stage.player->Pictures().MessageUnit();
  ASSERT_EQ(msg.Width, 800);
  ASSERT_EQ(msg.Height, 600);
  for (int y = 0; y < msg.Height; ++y) {
    for (int x = 0; x < msg.Width; ++x) {
      uint8_t* p = msg.RowStart(y) + x * msg.BytesPerPixel;
      // Each channel gets its own pattern, so a swapped channel or a shifted block changes the
      // averages.
      p[0] = static_cast<uint8_t>(x * 7 + y);
      p[1] = static_cast<uint8_t>(y * 3);
      p[2] = static_cast<uint8_t>(x ^ y);
    }
  }
  stage.player->BuildSaveImage();
  std::string error;
  const auto image = ParseSaveImage(stage.player->SaveImage(), &error);
  ASSERT_TRUE(image) << error;
  // Thumbnail rows are stored bottom-up: row 0 of the file is the picture's bottom block row.
  for (const auto& [tx, ty] : {std::pair{0, 0}, std::pair{159, 119}, std::pair{80, 100}, std::pair{37, 5}}) {
    for (int c = 0; c < 3; ++c) {
      int sum = 0;
      for (int y = ty * 5; y < ty * 5 + 5; ++y)
        for (int x = tx * 5; x < tx * 5 + 5; ++x) sum += msg.RowStart(y)[x * msg.BytesPerPixel + c];
      // Thumbnail rows run bottom-up, 160 pixels of three bytes each. Block (0, 0) sits in stored
      // row 119 at byte 119 × 160 × 3 = 57120.
      const size_t at = (static_cast<size_t>(119 - ty) * 160 + tx) * 3 + c;
      // Each thumbnail byte is the rounded mean of 25 picture bytes. (sum + 12) / 25 turns 37 into
      // 1 and 38 into 2.
      EXPECT_EQ(image->thumbnail[at], (sum + 12) / 25) << tx << "," << ty << " channel " << c;
    }
  }
}

}  // namespace
}  // namespace tessel::test
