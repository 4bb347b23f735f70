// The sample game's message window content: every face that the scenario sources name is a picture
// in the resource archive that fits the window's face box, and every speaker with a fixed name has
// a name picture in "NAMES.mbf", which the scenarios load.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "common/text.h"
#include "formats/archive.h"
#include "formats/dib_unit.h"
#include "formats/picture_set.h"

namespace tessel {
namespace {

const std::string kDataDir = std::string(TESSEL_BINARY_DIR) + "/game/data/";
const std::string kScenarioDir = std::string(TESSEL_SOURCE_DIR) + "/game/scenario/";

struct Speakers {
  std::set<std::string> names;  // UTF-8
  std::set<std::string> faces;
  bool loads_names = true;  // every file with speakers loads the name pictures
};

// The speakers "【name|face】" of the sample scenario's sources.
Speakers ReadSpeakers() {
  Speakers out;
  const std::string open = "【", close = "】";
  for (const auto& entry : std::filesystem::directory_iterator(kScenarioDir)) {
    if (entry.path().extension() != ".tss") continue;
    std::ifstream in(entry.path());
    std::stringstream text;
    text << in.rdbuf();
    const std::string source = text.str();
    for (size_t at = source.find(open); at != std::string::npos; at = source.find(open, at + 1)) {
      const size_t end = source.find(close, at);
      if (end == std::string::npos) break;
      const std::string inside = source.substr(at + open.size(), end - at - open.size());
      const size_t bar = inside.find('|');
      const std::string name = inside.substr(0, bar);
      if (!name.empty() && name.find("％") == std::string::npos) out.names.insert(name);
      if (bar != std::string::npos) out.faces.insert(inside.substr(bar + 1));
    }
    const std::string stem = entry.path().stem().string();
    if ((stem == "NewGame" || stem == "Dream") && source.find("@set.load \"NAMES.mbf\"") == std::string::npos)
      out.loads_names = false;
  }
  return out;
}

class MessageData : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(resources_.OpenArchive(kDataDir + "tessel.arc")); }
  TArcLoad resources_;
};

TEST_F(MessageData, EveryFaceOfTheScenarioFitsTheFaceBox) {
  const Speakers speakers = ReadSpeakers();
  ASSERT_FALSE(speakers.faces.empty());
  for (const std::string& face : speakers.faces) {
    const std::string entry = *Utf8ToCp932("FACE\\" + face + ".bmp");
    ASSERT_TRUE(resources_.OpenEntry(entry, false)) << face;
    TDIBUnit unit;
    unit.LoadPicture(resources_.Handle, resources_.EntrySize, false);
    resources_.CloseEntry();
    ASSERT_TRUE(unit.HasImage) << face;
    // The face box of the window's frame picture: (24, 24) to (244, 160).
    EXPECT_GE(unit.PosX, 24) << face;
    EXPECT_GE(unit.PosY, 24) << face;
    EXPECT_LE(unit.PosX + unit.Width, 244) << face;
    EXPECT_LE(unit.PosY + unit.Height, 160) << face;
  }
}

TEST_F(MessageData, EveryNamedSpeakerHasANamePicture) {
  const Speakers speakers = ReadSpeakers();
  ASSERT_FALSE(speakers.names.empty());
  EXPECT_TRUE(speakers.loads_names);
  ASSERT_TRUE(resources_.OpenEntry("NAMES.mbf", false));
  TMBF set;
  ASSERT_TRUE(set.Load(resources_.ArchivePath, resources_.Handle, resources_.EntrySize));
  resources_.ReleaseEntry();  // the set closed the handle
  for (const std::string& name : speakers.names) {
    const TDIBUnit* part = set.FindPart(*Utf8ToCp932(name));
    ASSERT_NE(part, nullptr) << name;
    EXPECT_TRUE(part->HasImage) << name;
    // It fits the name plate of the window (the name box starts at 266, 443; the plate ends at 456, 467).
    EXPECT_LE(part->Width, 190) << name;
    EXPECT_LE(part->Height, 24) << name;
  }
}

}  // namespace
}  // namespace tessel
