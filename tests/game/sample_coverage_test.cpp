// The sample game uses everything the runtime can do: every scenario record of the compiled sample
// is walked and every command form, '.' sub-command, field word (music modes, overlay kinds and
// modes, comparisons, ...), script-button look, voice class, screen transition and window effect
// that it uses is collected; the picture sets in the resources show every part-naming letter. Each
// item the sample never uses is named, unless the table of exceptions below gives the reason.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "common/text.h"
#include "formats/archive.h"
#include "formats/picture_set.h"
#include "menuman/menu_man.h"
#include "scenario/records/command_table.h"

namespace tessel {
namespace {

const std::string kDataDir = std::string(TESSEL_BINARY_DIR) + "/game/data/";

// What the runtime offers that the sample leaves out on purpose, each with the reason.
const std::map<std::string, std::string> kExceptions = {
    {"nop", "does nothing: the compiler never needs it"},
    {"end.ff", "the second spelling of the end of a file; the compiler writes \"end\""},
    {"hook1", "hands a number to a hook the game installs none of"},
    {"hook11", "calls a hook the game installs none of"},
    {"hook12", "calls a hook the game installs none of"},
    {"nop37", "has no effect"},
    {"sys", "the catch-all for sub-commands without an effect"},
    {"extwait", "waits on a hook the game installs none of, so it never waits"},
    {"overlay.none", "an empty overlay record does nothing"},
    {"external (empty)", "an empty external command does nothing"},
    {"voice file {class} {file} {size?} {tag?} {unused8?} {unused11?}",
     "the sample's voices all live in the voice pack; a loose voice file would lie outside the data"},
    {"if {left} {op} {right} op==", "the one-character spelling of ==; the sample writes =="},
    {"ifnot {left} {op} {right} op==", "the one-character spelling of ==; the sample writes =="},
    {"overlay.remove mode=reveal", "a removal has no mode: the mode byte is passed over"},
    {"overlay.remove mode=stopped", "a removal has no mode: the mode byte is passed over"},
    {"overlay.remove mode=wait", "a removal has no mode: the mode byte is passed over"},
    {"closesub", "closes the window \"サブ\", which no table creates: it could only close nothing"},
    {"choice",
     "a choice is laid out in the text boxes \"SELECT1\", \"SELECT2\", ..., which no table creates; the "
     "sample's choices are text buttons on the choice panels"},
    {"picture-set slider H", "no screen reads a horizontal slider; the backlog's scroll bar is the sample's slider"},
};

// Transition effects of '~' (0 shows at once; 99 stands for any number outside the table).
constexpr int kTransitionEffects[] = {0,  5,  7,  11, 13, 16, 17, 18, 19, 20, 22, 23, 24, 25,
                                      26, 27, 29, 38, 40, 41, 42, 43, 60, 61, 62, 63, 99};
// Window effects of '*'.
constexpr int kWindowEffects[] = {0, 1, 2, 3, 4, 5, 6};

// An item is excused by its own row of the exceptions, or by the row of its command (a command
// left out leaves out the words of its fields too).
bool Excused(const std::string& item) {
  if (kExceptions.contains(item)) return true;
  return std::ranges::any_of(kExceptions, [&](const auto& e) { return item.starts_with(e.first + " "); });
}

// A row's name, with its source template where several rows share the keyword.
std::string RowName(const CommandSpec& row) {
  if (row.opcode == '>' && row.fields.empty()) return "external (empty)";
  int same = 0;
  for (const CommandSpec& other : CommandTable()) same += other.name == row.name;
  std::string name(row.name);
  if (same > 1) name += " " + std::string(row.syntax);
  return name;
}

// The word of a field value, or its number.
std::string Word(const FieldSpec& field, int64_t value) {
  for (const FieldSymbol& s : field.symbols)
    if (s.value == value) return std::string(s.word);
  return std::to_string(value);
}

class SampleCoverage : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const CommandSpec& row : CommandTable()) {
      offered_.insert(RowName(row));
      for (const FieldSpec& f : row.fields)
        for (const FieldSymbol& s : f.symbols)
          offered_.insert(RowName(row) + " " + std::string(f.name) + "=" + std::string(s.word));
    }
    for (const char* look : {"M", "A", "O", "text"}) offered_.insert(std::string("button look ") + look);
    for (int c : {0, 1}) offered_.insert("voice class " + std::to_string(c));
    for (int e : kTransitionEffects) offered_.insert("transition " + std::to_string(e));
    for (int e : kWindowEffects) offered_.insert("window effect " + std::to_string(e));
    for (const char* markup : {"/c", "/p", "/n", "/r", "link word", "link word with reading", "reading"})
      offered_.insert(std::string("markup ") + markup);
    for (const char* placeholder : {"％姓％", "％名％"}) offered_.insert(std::string("placeholder ") + placeholder);
    offered_.insert("speaker with face");
    for (const char* part : {"S", "D", "N", "F", "O", "P", "slider V", "slider H", "ignored part", "base picture"})
      offered_.insert(std::string("picture-set ") + part);
  }

  // Opens an archive of the game's data and lists its entries (none, and a failure, when it cannot).
  static std::vector<ArchiveListing> Entries(TArcLoad& archive, const char* file) {
    std::optional<std::vector<ArchiveListing>> listing;
    if (archive.OpenArchive(kDataDir + file)) listing = archive.ListEntries();
    if (!listing) ADD_FAILURE() << "cannot list " << file;
    return listing.value_or(std::vector<ArchiveListing>{});
  }

  // Every record of every scenario file in the compiled scenario.
  void WalkScenario() {
    TArcLoad scb;
    for (const ArchiveListing& entry : Entries(scb, "tessel.scb")) {
      if (entry.Name == "FlgTbl" || entry.Name == "RegTbl") continue;
      std::vector<uint8_t> bytes(entry.Size);
      ASSERT_TRUE(scb.OpenEntry(entry.Name, false));
      ASSERT_EQ(scb.Read(bytes.data(), bytes.size()), static_cast<long>(bytes.size()));
      scb.CloseEntry();
      ++files_;
      for (size_t at = 0; at < bytes.size() && bytes[at] != 0;) {
        const size_t length = bytes[at];
        ASSERT_GE(length, 2u) << Cp932ToUtf8Lossy(entry.Name) << " at " << at;
        ASSERT_LE(at + length, bytes.size()) << Cp932ToUtf8Lossy(entry.Name) << " at " << at;
        Note(std::span<const uint8_t>(bytes).subspan(at, length));
        at += length;
      }
    }
  }

  void Note(std::span<const uint8_t> bytes) {
    DecodeResult decoded = DecodeRecord(bytes);
    ASSERT_TRUE(decoded.ok()) << RecordErrorText(decoded.error);
    const CommandSpec& row = *decoded.record.command;
    const std::string name = RowName(row);
    used_.insert(name);
    for (size_t i = 0; i < row.fields.size(); ++i)
      if (!row.fields[i].symbols.empty())
        used_.insert(name + " " + std::string(row.fields[i].name) + "=" +
                     Word(row.fields[i], decoded.record.fields[i].number));
    if (row.handler == CommandHandler::kText) NoteText(decoded.record.Text("text"));
    if (row.handler == CommandHandler::kSpeaker) {
      NoteText(decoded.record.Text("name"));
      if (!decoded.record.Text("face").empty()) used_.insert("speaker with face");
    }
    if (row.handler == CommandHandler::kButtonDefine) {
      const std::string_view look = decoded.record.Text("look");
      const bool kind = look.size() > 1 && (look[0] == 'M' || look[0] == 'A' || look[0] == 'O');
      used_.insert("button look " + (kind ? std::string(1, look[0]) : std::string("text")));
    }
    if (row.handler == CommandHandler::kVoice)
      used_.insert("voice class " + std::to_string(decoded.record.Number("class")));
    if (row.handler == CommandHandler::kShow) {
      const int64_t effect = decoded.record.Number("effect");
      const bool listed = std::ranges::find(kTransitionEffects, effect) != std::end(kTransitionEffects);
      used_.insert("transition " + std::to_string(listed ? effect : 99));
    }
    if (row.handler == CommandHandler::kWindowEffect)
      used_.insert("window effect " + std::to_string(decoded.record.Number("effect")));
  }

  // The markup and the name placeholders of a text (CP932: a markup character is never the second
  // byte of a two-byte character, since those are stepped over whole).
  void NoteText(std::string_view text) {
    for (const char* placeholder : {"％姓％", "％名％"})
      if (text.find(*Utf8ToCp932(placeholder)) != std::string_view::npos)
        used_.insert(std::string("placeholder ") + placeholder);
    auto digit = [&](size_t at) { return at < text.size() && text[at] >= '0' && text[at] <= '9'; };
    for (size_t at = 0; at < text.size(); ++at) {
      const auto c = static_cast<uint8_t>(text[at]);
      if ((c >= 0x81 && c <= 0x9F) || c >= 0xE0) {
        ++at;
      } else if (c == '/' && at + 1 < text.size() &&
                 std::string_view("cpnr").find(text[at + 1]) != std::string_view::npos) {
        used_.insert("markup /" + std::string(1, text[at + 1]));
      } else if (c == '[' && digit(at + 1) && digit(at + 2)) {
        used_.insert(text[at + 2] == '0' ? "markup link word" : "markup link word with reading");
      } else if (c == '<' && digit(at + 1) && digit(at + 2)) {
        used_.insert("markup reading");
      }
    }
  }

  // The part names of every picture set in the resources, read by the menus' naming rule.
  void WalkPictureSets() {
    TArcLoad arc;
    for (const ArchiveListing& entry : Entries(arc, "tessel.arc")) {
      const std::string_view name = entry.Name;
      if (name.size() < 4 || !EqualsIgnoreAsciiCase(name.substr(name.size() - 4), ".mbf")) continue;
      TMBF set;
      ASSERT_TRUE(arc.OpenEntry(entry.Name, false));
      ASSERT_TRUE(set.Load(arc.ArchivePath, arc.Handle, arc.EntrySize)) << Cp932ToUtf8Lossy(entry.Name);
      arc.ReleaseEntry();  // the set closed the handle
      if (set.Base) used_.insert("picture-set base picture");
      for (const tagUNITCASH& part : set.Parts) {
        auto parsed = ParseMenuPartName(part.Name);
        if (!parsed) {
          used_.insert("picture-set ignored part");
          continue;
        }
        used_.insert("picture-set " + std::string(1, parsed->letter));
        if (parsed->slider == kItemVertical) used_.insert("picture-set slider V");
        if (parsed->slider == kItemHorizontal) used_.insert("picture-set slider H");
      }
    }
  }

  std::set<std::string> offered_;
  std::set<std::string> used_;
  int files_ = 0;
};

TEST_F(SampleCoverage, EveryFeatureIsUsedOrExcusedWithAReason) {
  WalkScenario();
  WalkPictureSets();
  EXPECT_GE(files_, 12);
  std::vector<std::string> unused;
  for (const std::string& item : offered_)
    if (!used_.contains(item) && !Excused(item)) unused.push_back(item);
  std::string list;
  for (const std::string& item : unused) list += "\n  " + item;
  EXPECT_TRUE(unused.empty()) << "the sample never uses:" << list;
}

TEST_F(SampleCoverage, EveryExceptionNamesAnOfferedItemTheSampleLeavesOut) {
  WalkScenario();
  WalkPictureSets();
  for (const auto& [item, reason] : kExceptions) {
    EXPECT_TRUE(offered_.contains(item)) << "not an item of the runtime: " << item;
    EXPECT_FALSE(used_.contains(item)) << "used by the sample, no longer an exception: " << item;
    EXPECT_FALSE(reason.empty()) << item;
  }
}

}  // namespace
}  // namespace tessel
