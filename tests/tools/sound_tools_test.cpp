// tessel-wsm and tessel-vpk: built files read back through the format code, listings, and the
// messages and exit codes of refused input.
#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "formats/music_file.h"
#include "formats/voice_pack.h"
#include "support/run_command.h"
#include "support/temp_folder.h"
#include "toolkit/cli.h"

namespace tessel {
namespace {

using namespace std::literals;

// A command line the tool must refuse with the exit code and a message containing the text.
struct Refusal {
  // The tool's arguments, one word each.
  std::vector<std::string> args;
  // Usage errors exit with 2, refused input with 1.
  int status;
  const char* message;
};

// Runs each case and names the expected message in any failure, so a failing case in the list can
// be told apart.
void ExpectRefused(const std::string& tool, std::span<const Refusal> cases) {
  for (const Refusal& c : cases) {
    const auto run = test::RunTool(tool, c.args);
    EXPECT_EQ(run.status, c.status) << c.message << ": " << run.output;
    EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
  }
}

class SoundToolsTest : public testing::Test {
 protected:
  // Writes the bytes under the test's folder and returns the full path; the name may include a
  // subfolder.
  std::string File(const std::string& name, std::string_view bytes) { return dir_.Write(name, bytes).string(); }
  std::string Path(const std::string& name) const { return (dir_.path() / name).string(); }
  std::vector<uint8_t> Read(const std::string& name) const {
    // An unreadable file becomes an empty vector, so the comparisons that follow fail instead of
    // dereferencing nothing.
    return tools::ReadWholeFile(Path(name)).value_or(std::vector<uint8_t>{});
  }

  test::TempFolder dir_;
};

TEST_F(SoundToolsTest, WsmBuildNumbersTracksAndListShowsThem) {
  const std::string a = File("a.ogg", "OggS first");
  const std::string b = File("b.ogg", "OggS second");
  const std::string c = File("c=d.ogg", "OggS third");
  // Unnumbered tracks take their position in the list (1 and 3); "7=" sets the number and
  // "@100:2000" the loop start and end.
  const auto built = test::RunTool("tessel-wsm", {"build", Path("m.wsm"), a, "7=" + b + "@100:2000", c});
  ASSERT_EQ(built.status, 0) << built.output;

  const std::vector<uint8_t> file = Read("m.wsm");
  const MusicDirectory dir = ReadMusicFile(file);
  ASSERT_TRUE(dir.ok()) << dir.error;
  ASSERT_EQ(dir.tracks.size(), 3u);
  EXPECT_EQ(dir.tracks[0].number, 1);
  EXPECT_EQ(dir.tracks[1].number, 7);
  EXPECT_EQ(dir.tracks[2].number, 3);  // its '=' is part of the file name
  auto second = MusicTrackBytes(file, dir.tracks[1]);
  EXPECT_EQ(std::string(second.begin(), second.end()), "OggS second");

  const auto listed = test::RunTool("tessel-wsm", {"list", Path("m.wsm")});
  EXPECT_EQ(listed.status, 0);
  // Columns are number, offset, size, loop start and loop end. Data begins at 68 and each offset
  // is the last plus its size: 68 + 10 = 78, 78 + 11 = 89. Tracks without a loop show 0 0.
  EXPECT_EQ(listed.output, "1\t68\t10\t0\t0\n7\t78\t11\t100\t2000\n3\t89\t10\t0\t0\n");
}

TEST_F(SoundToolsTest, WsmBuildWithoutTracksGivesAnEmptyMusicFile) {
  const auto built = test::RunTool("tessel-wsm", {"build", Path("empty.wsm")});
  ASSERT_EQ(built.status, 0) << built.output;
  const std::vector<uint8_t> file = Read("empty.wsm");
  // An empty music file is just the magic and four zero bytes; the s suffix keeps the NULs in the
  // string.
  EXPECT_EQ(std::string(file.begin(), file.end()), "WSM0\0\0\0\0"s);
}

TEST_F(SoundToolsTest, WsmRefusesBadInputWithAMessage) {
  const std::string a = File("a.ogg", "OggS first");
  const std::string mp3 = File("x.mp3", "ID3\x03");
  // The sv suffix keeps the 0xFF bytes and the size exact; the file ends right after its header,
  // which list refuses as not fitting.
  const std::string damaged = File("bad.wsm", "WSM0\xFF\xFF\xFF\x7F"sv);
  const Refusal cases[] = {
      {{"build", Path("o.wsm"), a, "1=" + a}, 1, "track 1 given twice"},
      {{"build", Path("o.wsm"), mp3}, 1, "not an Ogg file"},
      {{"build", Path("o.wsm"), "2=" + a + "@50:50"}, 1, "loop start must lie before loop end"},
      {{"build", Path("o.wsm"), "0=" + a}, 1, "out of range"},
      {{"build", Path("o.wsm"), Path("missing.ogg")}, 1, "cannot read"},
      {{"list", damaged}, 1, "does not fit"},
      {{"list", mp3}, 1, "not a music file"},
      {{"build"}, 2, "wrong number of arguments"},
      {{"play"}, 2, "unknown command"},
  };
  ExpectRefused("tessel-wsm", cases);
  // A refused build writes no music file.
  EXPECT_FALSE(std::filesystem::exists(Path("o.wsm")));
}

TEST_F(SoundToolsTest, VpkBuildWritesPackAndIndexAndListChecksThem) {
  const std::string ogg = File("voice/v0001.ogg", "OggS one");
  // The sv literal keeps the NULs, so the WAVE clip is 12 bytes.
  const std::string wav = File("voice/台詞.wav", "RIFF\x04\0\0\0WAVE"sv);
  const auto built = test::RunTool("tessel-vpk", {"build", Path("tessel.vpk"), ogg, wav});
  ASSERT_EQ(built.status, 0) << built.output;

  // The header (magic, version 1, two clips), the directory (offset, size, FNV-1a id of the name)
  // and the clips from offset 36.
  const std::vector<uint8_t> pack = Read("tessel.vpk");
  const VoicePackDirectory dir = ReadVoicePack(pack);
  ASSERT_TRUE(dir.ok()) << dir.error;
  // The first 12 bytes are the header; 36 = 12 + 2 * 12, so each directory entry takes 12 bytes.
  EXPECT_EQ(std::string(pack.begin(), pack.begin() + 12), "TVPK\x01\0\0\0\x02\0\0\0"s);
  // Ids are taken from the file name without its folder and extension; the second clip starts at
  // 36 + 8 = 44.
  EXPECT_EQ(dir.clips, (std::vector<VoicePackClip>{{36, 8, VoiceClipId("v0001")}, {44, 12, VoiceClipId("台詞")}}));
  EXPECT_EQ(std::string(pack.begin() + 36, pack.end()), "OggS oneRIFF\x04\0\0\0WAVE"s);
  const std::vector<uint8_t> index = Read("tessel.vpk.idx");
  const std::string index_text(index.begin(), index.end());
  // The index lists name, offset and size per clip, names in UTF-8.
  EXPECT_EQ(index_text, "v0001\t36\t8\n台詞\t44\t12\n");

  const auto listed = test::RunTool("tessel-vpk", {"list", Path("tessel.vpk.idx")});
  EXPECT_EQ(listed.status, 0) << listed.output;
  // list given the index prints it back unchanged once it agrees with the pack.
  EXPECT_EQ(listed.output, index_text);

  // The pack rebuilt with its clips in another order no longer matches the index.
  ASSERT_EQ(test::RunTool("tessel-vpk", {"build", Path("other.vpk"), wav, ogg}).status, 0);
  // In the rebuilt pack the WAVE clip sits at 36 and v0001 at 48, so the index's entry for v0001
  // no longer holds.
  std::filesystem::copy_file(Path("other.vpk"), Path("tessel.vpk"), std::filesystem::copy_options::overwrite_existing);
  const auto reordered = test::RunTool("tessel-vpk", {"list", Path("tessel.vpk.idx")});
  EXPECT_EQ(reordered.status, 1);
  EXPECT_NE(reordered.output.find("clip 'v0001' is not where"), std::string::npos) << reordered.output;
}

TEST_F(SoundToolsTest, VpkRefusesBadInputWithAMessage) {
  // The folders differ but both names give the id x, which a pack can't hold twice.
  const std::string a = File("a/x.ogg", "OggS a");
  const std::string b = File("b/x.ogg", "OggS b");
  // RIFF but AVI, neither of the two accepted kinds.
  const std::string avi = File("clip.avi", "RIFF\0\0\0\0AVI "sv);
  const std::string bad_index = File("bad.idx", "x\t12\t4\ny\t16\n");
  const Refusal cases[] = {
      {{"build", Path("o.vpk"), a, b}, 1, "'x' given twice"},
      {{"build", Path("o.vpk"), avi}, 1, "neither Ogg"},
      {{"list", bad_index}, 1, "index line 2"},
      {{"list", Path("none.idx")}, 1, "cannot read"},
      {{"list"}, 2, "wrong number of arguments"},
  };
  ExpectRefused("tessel-vpk", cases);
  EXPECT_FALSE(std::filesystem::exists(Path("o.vpk")));
  // A refused build writes neither the pack nor its index.
  EXPECT_FALSE(std::filesystem::exists(Path("o.vpk.idx")));
}

TEST_F(SoundToolsTest, HelpExitsZeroWithUsage) {
  for (const char* tool : {"tessel-wsm", "tessel-vpk"}) {
    const auto run = test::RunTool(tool, {"build", "--help"});
    EXPECT_EQ(run.status, 0) << tool;
    // Help must begin with "usage: " and the tool's name.
    EXPECT_EQ(run.output.rfind(std::string("usage: ") + tool, 0), 0u) << run.output;
  }
}

}  // namespace
}  // namespace tessel
