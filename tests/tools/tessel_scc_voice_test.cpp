// tessel-scc with the voice pack's index: "@voice clip" records carry the offset and size the index
// gives the named clip; unknown names and a missing index are refused with the line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/byte_reader.h"
#include "formats/voice_pack.h"
#include "support/run_command.h"
#include "support/temp_folder.h"
#include "toolkit/cli.h"

namespace tessel {
namespace {

using namespace std::literals;

class SccVoiceClipTest : public testing::Test {
 protected:
  void SetUp() override {
    // A real pack: the second clip lies behind the first, so its offset is not 0.
    const std::string first = dir_.Write("clips/misaki_01.ogg", "OggS first clip").string();
    // The sv literal is needed because this clip's content contains NUL bytes, and a plain C
    // string would end at the first of them.
    const std::string second = dir_.Write("clips/先生_01.wav", "RIFF\x10\0\0\0WAVEdata"sv).string();
    // The pack is built from the first clip, then the second. The cases below rely on that order
    // and read entry 0 as misaki_01 and entry 1 as 先生_01.
    const auto built = test::RunTool("tessel-vpk", {"build", Path("tessel.vpk"), first, second});
    ASSERT_EQ(built.status, 0) << built.output;
    auto text = tools::ReadWholeFile(Path("tessel.vpk.idx"));
    ASSERT_TRUE(text);
    // Expected offsets and sizes are taken from the index the tool wrote, not hard-coded, so the
    // test follows whatever layout tessel-vpk chooses.
    index_ = ReadVoicePackIndex(std::string(text->begin(), text->end())).entries;
    ASSERT_EQ(index_.size(), 2u);
  }
  std::string Path(const std::string& name) const { return (dir_.path() / name).string(); }
  // Each call overwrites s.tss and s.bin. With the index, the arguments become "compile-file
  // --voices IDX OUT SRC".
  test::CommandResult Compile(const std::string& source, bool with_index = true) {
    const std::string src = dir_.Write("s.tss", source).string();
    std::vector<std::string> args = {"compile-file", Path("s.bin"), src};
    if (with_index) args.insert(args.begin() + 1, {"--voices", Path("tessel.vpk.idx")});
    return test::RunTool("tessel-scc", args);
  }

  test::TempFolder dir_;
  std::vector<VoicePackIndexEntry> index_;
};

TEST_F(SccVoiceClipTest, RecordCarriesTheClipsOffsetAndSize) {
  struct Case {
    const char* line;
    size_t clip;
    uint8_t voice_class;
  };
  // The cases cover a bare name, a quoted non-ASCII name, and a record with a trailing hex operand
  // that must not move the fixed operand positions.
  const Case cases[] = {
      {"@voice clip 1 misaki_01", 0, 1},
      {"@voice clip 0 \"先生_01\"", 1, 0},
      {"@voice clip 1 \"misaki_01\" hex\"01 02\"", 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const auto run = Compile(std::string(c.line) + "\n");
    ASSERT_EQ(run.status, 0) << run.output;
    const std::vector<uint8_t> bytes = tools::ReadWholeFile(Path("s.bin")).value_or(std::vector<uint8_t>{});
    ASSERT_GE(bytes.size(), 22u);
    // The length byte counts itself: 1 length byte + 1 opcode + 20 operands = 22.
    ASSERT_EQ(bytes[0], 22);  // length byte: opcode, 20 operand bytes
    ASSERT_EQ(bytes[1], '#');
    // Operands as the player reads them: class at 9, source at 10, size at 12, offset at 16.
    ByteReader operands(std::span<const uint8_t>(bytes).subspan(2, 20));
    EXPECT_EQ(bytes[2 + 9], c.voice_class);
    EXPECT_EQ(bytes[2 + 10], 0) << "the voice pack, not a loose file";
    // The size at 12 is read before the offset at 16, both little-endian.
    operands.Seek(12);
    EXPECT_EQ(operands.ReadU32LE(), index_[c.clip].size);
    EXPECT_EQ(operands.ReadU32LE(), index_[c.clip].offset);
    // ok() confirms that both reads stayed inside the 20-byte operand span.
    EXPECT_TRUE(operands.ok());
  }
  // Without a nonzero offset for clip 1, the offset check could not tell the index's value from an
  // operand left at 0.
  EXPECT_NE(index_[1].offset, 0u);
}

TEST_F(SccVoiceClipTest, UnknownClipOrMissingIndexIsRefusedWithItsLine) {
  struct Case {
    const char* source;
    bool with_index;
    const char* message;
  };
  const Case cases[] = {
      {"@nop\n@voice clip 1 \"nobody\"\n", true, "s.tss:2:15: error: unknown voice clip 'nobody'"},
      {"@nop\n\n@voice clip 0 misaki_02\n", true, "s.tss:3:15: error: unknown voice clip 'misaki_02'"},
      {"@voice clip 1 misaki_01\n", false, "s.tss:1:15: error: @voice clip needs the voice pack index"},
      {"@voice clip 1\n", true, "s.tss:1:14: error: @voice clip: missing clip name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    const auto run = Compile(c.source, c.with_index);
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
  }
}

TEST_F(SccVoiceClipTest, DamagedIndexIsRefused) {
  // The source is only "@nop" and names no clip, so the index file is refused when it is loaded,
  // not when it is used.
  dir_.Write("bad.idx", "misaki_01\t0\n");
  const std::string src = dir_.Write("s.tss", "@nop\n").string();
  // The arguments are spelled out here because Compile always passes the good index.
  const auto run = test::RunTool("tessel-scc", {"compile-file", "--voices", Path("bad.idx"), Path("s.bin"), src});
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_NE(run.output.find("bad.idx"), std::string::npos) << run.output;
}

}  // namespace
}  // namespace tessel
