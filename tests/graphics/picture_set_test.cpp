// Picture sets: round trips through the writer, eager and lazy loading, the lazy part cache, base
// pictures, part lookup and damaged files.
#include "formats/picture_set.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "common/byte_reader.h"
#include "common/text.h"
#include "formats/picture_writer.h"

namespace tessel {
namespace {

namespace fs = std::filesystem;

// The tests show that a total size field (offset 16) below this value loads a set eagerly, and a
// value at or above it loads it lazily. Patching that field forces lazy mode without a large file.
constexpr uint32_t kLazySize = 4718592;

// A unit whose every pixel byte depends on its seed, position and channel.
std::unique_ptr<TDIBUnit> MakeUnit(int w, int h, int bits, int seed, int x = 0, int y = 0) {
  // Each byte is seed*31 + row*7 + col*3 + k*50 modulo 256. For example, seed 1, row 2, col 3, k 1
  // gives 31+14+9+50 = 104. Different seeds make every part's pixels distinct.
  auto u = std::make_unique<TDIBUnit>();
  u->CreateBlank(w, h, bits);
  for (int row = 0; row < h; ++row) {
    for (int col = 0; col < w; ++col) {
      uint8_t* p = u->PixelAt(col, row);
      for (int k = 0; k < u->BytesPerPixel; ++k) p[k] = static_cast<uint8_t>(seed * 31 + row * 7 + col * 3 + k * 50);
    }
  }
  u->PosX = x;
  u->PosY = y;
  return u;
}

// Only Width*BytesPerPixel bytes per row are compared, so row padding is ignored. Positions and
// palettes are not compared.
bool SamePixels(const TDIBUnit& a, const TDIBUnit& b) {
  if (a.Width != b.Width || a.Height != b.Height || a.BytesPerPixel != b.BytesPerPixel) return false;
  for (int row = 0; row < a.Height; ++row) {
    if (std::memcmp(a.RowStart(row), b.RowStart(row), static_cast<size_t>(a.Width) * a.BytesPerPixel) != 0) {
      return false;
    }
  }
  return true;
}

void PatchU32(std::vector<uint8_t>& bytes, size_t pos, uint32_t v) {
  // Writes little-endian. at() throws on a position past the end, instead of writing out of range.
  for (int i = 0; i < 4; ++i) bytes.at(pos + i) = static_cast<uint8_t>(v >> (8 * i));
}
// Reads back the four-byte header and record fields that PatchU32 writes.
uint32_t U32At(const std::vector<uint8_t>& bytes, size_t pos) { return ByteReader(bytes).PeekLE(pos, 4); }

// Writes sets to files and loads them; the files go when the test ends.
class PictureSetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Parameterised test names contain '/', which is replaced so that the test name forms a single
    // folder name.
    std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    for (char& c : test) {
      if (c == '/') c = '_';
    }
    dir_ = fs::temp_directory_path() / ("tessel-mbf-" + std::to_string(::getpid()) + "-" + test);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Parts named "p0", "p1", ... of 4x3 pixels, 24-bit, each with its own pixels and position; the
  // base picture (6x5) is named "base".
  std::vector<uint8_t> SimpleSet(int count, bool withBase = false) {
    // Clearing units_ keeps ExpectPartsIntact comparing against the parts of the latest set. Part
    // i uses seed i and position (i*10, i*20); the base uses seed 100 at (10, 20). The entries
    // only point at units_ and base_, which outlive the write.
    units_.clear();
    std::optional<PictureSetEntry> base;
    if (withBase) {
      base_ = MakeUnit(6, 5, 24, 100, 10, 20);
      base = PictureSetEntry{"base", base_.get(), PictureFormat::BC, {}};
    }
    std::vector<PictureSetEntry> parts;
    for (int i = 0; i < count; ++i) {
      units_.push_back(MakeUnit(4, 3, 24, i, i * 10, i * 20));
      parts.push_back({"p" + std::to_string(i), units_.back().get(), PictureFormat::BC, {}});
    }
    return WritePictureSet(base, parts);
  }

  std::string WriteFile(const std::vector<uint8_t>& bytes) {
    // Each call writes a new numbered file, so earlier files stay on disk for lazy sets that still
    // read from them.
    std::string path = (dir_ / ("set" + std::to_string(files_++) + ".mbf")).string();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
  }

  bool Load(TMBF& set, const std::vector<uint8_t>& bytes) {
    std::string path = WriteFile(bytes);
    // The path is passed as well as the open handle, because a lazy set keeps it as ArchivePath
    // for later decodes.
    return set.Load(path, platform::OpenRead(path));
  }

  // Every kept part decodes to the pixels it was written with.
  void ExpectPartsIntact(TMBF& set) {
    // Relies on part i of the set being units_[i], which holds for SimpleSet and for damaged sets
    // that keep a prefix of their parts.
    for (int i = 0; i < set.PartCount(); ++i) {
      const TDIBUnit* u = set.Part(i);
      ASSERT_TRUE(u && u->HasImage) << "part " << i;
      EXPECT_TRUE(SamePixels(*u, *units_.at(static_cast<size_t>(i)))) << "part " << i;
      EXPECT_EQ(u->Name, "p" + std::to_string(i));
    }
  }

  fs::path dir_;
  int files_ = 0;
  std::unique_ptr<TDIBUnit> base_;
  std::vector<std::unique_ptr<TDIBUnit>> units_;
};

// ---- round trips

struct FormatCase {
  // The picture format used for every part, and the bit count of the units written in it.
  PictureFormat format;
  int bits;
};

class PictureSetRoundTrip : public PictureSetTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(PictureSetRoundTrip, PartsComeBackWithNamesPixelsAndPositions) {
  const FormatCase c = GetParam();
  // The positions include a negative x and values far outside the picture, so the position fields
  // must keep sign and range.
  auto a = MakeUnit(17, 9, c.bits, 1, -10, 20);
  auto b = MakeUnit(3, 30, c.bits, 2, 590, 318);
  // The name is stored in CP932 bytes and is later looked up by those exact bytes.
  const std::string japanese = *Utf8ToCp932("はじめから");
  std::vector<uint8_t> bytes =
      WritePictureSet(std::nullopt, {{"N_A", a.get(), c.format, {}}, {japanese, b.get(), c.format, {}}});
  ASSERT_FALSE(bytes.empty());
  // Header fields: offset 4 counts parts, offset 12 is zero without a base picture, and offset 16
  // holds the file's total size.
  EXPECT_EQ(U32At(bytes, 4), 2u);
  EXPECT_EQ(U32At(bytes, 12), 0u);
  EXPECT_EQ(U32At(bytes, 16), bytes.size());

  TMBF set;
  ASSERT_TRUE(Load(set, bytes));
  EXPECT_FALSE(set.Lazy);
  EXPECT_EQ(set.Base, nullptr);
  ASSERT_EQ(set.PartCount(), 2);
  const TDIBUnit* pa = set.Part(0);
  const TDIBUnit* pb = set.FindPart(japanese);
  ASSERT_TRUE(pa && pb);
  EXPECT_TRUE(SamePixels(*pa, *a));
  EXPECT_TRUE(SamePixels(*pb, *b));
  EXPECT_EQ(pa->Name, "N_A");
  EXPECT_EQ(pb->Name, japanese);
  EXPECT_EQ(pa->PosX, -10);
  EXPECT_EQ(pa->PosY, 20);
  EXPECT_EQ(pb->PosX, 590);
  EXPECT_EQ(pb->PosY, 318);
  EXPECT_EQ(pa->BitCount(), c.bits);
}

INSTANTIATE_TEST_SUITE_P(Formats, PictureSetRoundTrip,
                         ::testing::Values(FormatCase{PictureFormat::BM, 24}, FormatCase{PictureFormat::BC, 24},
                                           FormatCase{PictureFormat::BM, 32}, FormatCase{PictureFormat::BC, 32}));

// The set sits at byte 1000 of a file padded with 0xEE. The handle is positioned there and the
// set's size is passed. FilePos above 1000 shows that part positions are kept as absolute file
// offsets, which lazy decodes use later. The lazy pass patches the embedded copy's size field.
TEST_F(PictureSetTest, SetInsideALargerFileIsReadFromItsOffset) {
  const std::vector<uint8_t> set = SimpleSet(3);
  for (bool lazy : {false, true}) {
    std::vector<uint8_t> file(1000 + set.size() + 500, 0xEE);
    std::copy(set.begin(), set.end(), file.begin() + 1000);
    if (lazy) PatchU32(file, 1000 + 16, kLazySize);
    std::string path = WriteFile(file);
    platform::FileHandle h = platform::OpenRead(path);
    ASSERT_TRUE(platform::SeekTo(h, 1000));
    TMBF mbf;
    ASSERT_TRUE(mbf.Load(path, h, static_cast<uint32_t>(set.size())));
    EXPECT_EQ(mbf.Lazy, lazy);
    ASSERT_EQ(mbf.PartCount(), 3);
    EXPECT_GT(mbf.Parts[0].FilePos, 1000);
    ExpectPartsIntact(mbf);
  }
}

TEST_F(PictureSetTest, EncodedRecordsAreStoredAsGiven) {
  auto unit = MakeUnit(5, 4, 32, 9, 7, 8);
  std::vector<uint8_t> record = EncodePicture(*unit, PictureFormat::BM);
  // The entry gives a prebuilt BM record and a null unit. The record's bytes end the file
  // unchanged, so the entry's own BC format is not applied to it.
  std::vector<uint8_t> bytes = WritePictureSet(std::nullopt, {{"x", nullptr, PictureFormat::BC, record}});
  ASSERT_FALSE(bytes.empty());
  EXPECT_TRUE(std::equal(record.begin(), record.end(), bytes.end() - static_cast<long>(record.size())));
  TMBF set;
  ASSERT_TRUE(Load(set, bytes));
  ASSERT_NE(set.Part(0), nullptr);
  EXPECT_TRUE(SamePixels(*set.Part(0), *unit));
}

TEST_F(PictureSetTest, WriterRefusesWhatTheSetCannotHold) {
  auto unit = MakeUnit(2, 2, 24, 0);
  // Names of up to 124 bytes are accepted; 125 bytes or an embedded NUL are refused. A record must
  // be refused if its size field (offset 2) differs from its length, if its second byte is
  // altered, or if it is empty with no unit. An empty result means refusal.
  std::vector<uint8_t> good = EncodePicture(*unit, PictureFormat::BM);
  std::vector<uint8_t> lying = good;
  PatchU32(lying, 2, static_cast<uint32_t>(good.size() + 1));
  std::vector<uint8_t> jpeg = good;
  jpeg[1] = 'X';
  EXPECT_FALSE(WritePictureSet(std::nullopt, {{std::string(124, 'a'), unit.get(), PictureFormat::BC, {}}}).empty());
  EXPECT_TRUE(WritePictureSet(std::nullopt, {{std::string(125, 'a'), unit.get(), PictureFormat::BC, {}}}).empty());
  EXPECT_TRUE(WritePictureSet(std::nullopt, {{std::string("a\0b", 3), unit.get(), PictureFormat::BC, {}}}).empty());
  EXPECT_TRUE(WritePictureSet(std::nullopt, {{"a", nullptr, PictureFormat::BC, lying}}).empty());
  EXPECT_TRUE(WritePictureSet(std::nullopt, {{"a", nullptr, PictureFormat::BC, jpeg}}).empty());
  EXPECT_TRUE(WritePictureSet(std::nullopt, {{"a", nullptr, PictureFormat::BC, {}}}).empty());
}

// ---- base picture, lookups

TEST_F(PictureSetTest, BasePictureTakesTheFirstNameRecord) {
  // The base shares the first name record but is reachable only through Base, never by name. The
  // parts keep their order after it.
  std::vector<uint8_t> bytes = SimpleSet(2, true);
  EXPECT_EQ(U32At(bytes, 4), 2u);  // the base picture is not counted
  EXPECT_EQ(U32At(bytes, 12), 1u);
  TMBF set;
  ASSERT_TRUE(Load(set, bytes));
  ASSERT_NE(set.Base, nullptr);
  EXPECT_TRUE(SamePixels(*set.Base, *base_));
  EXPECT_EQ(set.Base->PosX, 10);
  EXPECT_EQ(set.Base->PosY, 20);
  ASSERT_EQ(set.PartCount(), 2);
  EXPECT_EQ(set.Parts[0].Name, "p0");
  EXPECT_EQ(set.Parts[1].Name, "p1");
  EXPECT_EQ(set.FindPart("base"), nullptr);
  ExpectPartsIntact(set);
}

// Lookup is exact and case-sensitive, with no prefix match; with duplicate names the first part
// wins. Indexes outside 0..count-1 give null.
TEST_F(PictureSetTest, FindPartComparesExactly) {
  auto a = MakeUnit(2, 2, 24, 1);
  auto b = MakeUnit(2, 2, 24, 2);
  auto c = MakeUnit(2, 2, 24, 3);
  std::vector<uint8_t> bytes = WritePictureSet(std::nullopt, {{"N_Start", a.get(), PictureFormat::BC, {}},
                                                              {"N_START", b.get(), PictureFormat::BC, {}},
                                                              {"N_Start", c.get(), PictureFormat::BC, {}}});
  TMBF set;
  ASSERT_TRUE(Load(set, bytes));
  EXPECT_EQ(set.FindPart("N_Start"), set.Part(0));  // the first of two equal names
  EXPECT_EQ(set.FindPart("N_START"), set.Part(1));
  EXPECT_EQ(set.FindPart("n_start"), nullptr);
  EXPECT_EQ(set.FindPart("N_Star"), nullptr);
  EXPECT_EQ(set.Part(-1), nullptr);
  EXPECT_EQ(set.Part(3), nullptr);
}

// ---- eager and lazy

struct ThresholdCase {
  // The value patched into the total size field, and whether the set should then load lazily.
  uint32_t totalSize;
  bool lazy;
};

class PictureSetThreshold : public PictureSetTest, public ::testing::WithParamInterface<ThresholdCase> {};

// An eager set holds a decoded Unit for every part, while a lazy one holds none until a part is
// asked for. ExpectPartsIntact then decodes every part either way.
TEST_P(PictureSetThreshold, TotalSizeChoosesEagerOrLazy) {
  std::vector<uint8_t> bytes = SimpleSet(3);
  PatchU32(bytes, 16, GetParam().totalSize);
  TMBF set;
  ASSERT_TRUE(Load(set, bytes));
  EXPECT_EQ(set.Lazy, GetParam().lazy);
  ASSERT_EQ(set.PartCount(), 3);
  for (const tagUNITCASH& part : set.Parts) EXPECT_EQ(part.Unit != nullptr, !GetParam().lazy);
  ExpectPartsIntact(set);
}

// Tests both sides of the threshold and the largest possible size field.
INSTANTIATE_TEST_SUITE_P(Boundary, PictureSetThreshold,
                         ::testing::Values(ThresholdCase{kLazySize - 1, false}, ThresholdCase{kLazySize, true},
                                           ThresholdCase{0xFFFFFFFFu, true}));

// Six parts exceed the four cache slots in Recent, so eviction can be seen. Decoded lists the
// indexes of parts holding a unit, in Parts order.
class LazyPictureSetTest : public PictureSetTest {
 protected:
  void SetUp() override {
    PictureSetTest::SetUp();
    std::vector<uint8_t> bytes = SimpleSet(6);
    PatchU32(bytes, 16, kLazySize);
    ASSERT_TRUE(Load(set_, bytes));
    ASSERT_TRUE(set_.Lazy);
  }
  std::array<int32_t, 4> Recent() const { return set_.Recent; }
  std::vector<int> Decoded() const {
    std::vector<int> out;
    for (const tagUNITCASH& p : set_.Parts) {
      if (p.Unit) out.push_back(p.Index);
    }
    return out;
  }
  TMBF set_;
};

// New decodes fill the slots in order, giving {0,1,2,3}. The fifth decode replaces the last slot,
// so part 3 loses its unit, and CachedCount stays 4.
TEST_F(LazyPictureSetTest, FifthDecodeDropsTheLastSlot) {
  for (int i = 0; i < 5; ++i) {
    const TDIBUnit* u = set_.Part(i);
    ASSERT_TRUE(u && u->HasImage);
    EXPECT_TRUE(SamePixels(*u, *units_[static_cast<size_t>(i)]));
  }
  EXPECT_EQ(Recent(), (std::array<int32_t, 4>{0, 1, 2, 4}));
  EXPECT_EQ(Decoded(), (std::vector<int>{0, 1, 2, 4}));
  EXPECT_EQ(set_.CachedCount, 4);
}

// Reusing part 2 swaps it with the front slot: {0,1,2,3} becomes {2,1,0,3}. Part 5 then takes the
// last slot and evicts 3, and decoding 3 again evicts 5 the same way.
TEST_F(LazyPictureSetTest, PartUsedAgainMovesToTheFront) {
  for (int i = 0; i < 4; ++i) set_.Part(i);
  EXPECT_EQ(Recent(), (std::array<int32_t, 4>{0, 1, 2, 3}));
  const TDIBUnit* two = set_.Part(2);
  EXPECT_EQ(Recent(), (std::array<int32_t, 4>{2, 1, 0, 3}));
  EXPECT_EQ(set_.Part(2), two);  // no new decode
  set_.Part(5);
  EXPECT_EQ(Recent(), (std::array<int32_t, 4>{2, 1, 0, 5}));
  EXPECT_EQ(Decoded(), (std::vector<int>{0, 1, 2, 5}));
  // A dropped part decodes again when asked for.
  const TDIBUnit* three = set_.FindPart("p3");
  ASSERT_TRUE(three && three->HasImage);
  EXPECT_TRUE(SamePixels(*three, *units_[3]));
  EXPECT_EQ(Recent(), (std::array<int32_t, 4>{2, 1, 0, 3}));
}

TEST_F(LazyPictureSetTest, PartOfAVanishedFileHasNoPixels) {
  // A part already decoded stays usable after its file is deleted. Decoding any other part needs
  // the file, and then yields a named unit without an image rather than null, so callers must
  // check HasImage.
  set_.Part(0);
  fs::remove(set_.ArchivePath);
  const TDIBUnit* kept = set_.Part(0);
  ASSERT_TRUE(kept && kept->HasImage);
  const TDIBUnit* lost = set_.Part(1);
  ASSERT_NE(lost, nullptr);
  EXPECT_FALSE(lost->HasImage);
  EXPECT_EQ(lost->Name, "p1");
}

// ---- damaged files

// Positions inside a set made by SimpleSet(3): header, name records of 5 bytes ("p0" etc.), then
// the pictures.
struct Damage {
  // name labels the case; apply damages a set made by SimpleSet(3).
  const char* name;
  std::function<void(std::vector<uint8_t>&)> apply;
  bool loads;     // Load reports a set
  int partsKept;  // the parts before the damage
};

size_t PictureStart(const std::vector<uint8_t>& b, int index) {
  // Pictures start at the table end stored at offset 8, and each record's size sits at its offset
  // 2. Part 2, for example, starts at tableEnd + size0 + size1. Damage lambdas compute positions
  // with this before patching.
  size_t pos = U32At(b, 8);
  for (int i = 0; i < index; ++i) pos += U32At(b, pos + 2);
  return pos;
}

class PictureSetDamage : public PictureSetTest, public ::testing::WithParamInterface<std::tuple<Damage, bool>> {};

TEST_P(PictureSetDamage, KeepsWhatWasReadCorrectly) {
  // Every damage runs eagerly and lazily. The kept parts must decode intact, and the first part
  // after them must be null.
  const auto& [damage, lazy] = GetParam();
  std::vector<uint8_t> bytes = SimpleSet(3);
  if (lazy) PatchU32(bytes, 16, kLazySize);
  damage.apply(bytes);
  TMBF set;
  EXPECT_EQ(Load(set, bytes), damage.loads);
  EXPECT_EQ(set.PartCount(), damage.partsKept);
  ExpectPartsIntact(set);
  EXPECT_EQ(set.Part(damage.partsKept), nullptr);
}

// Header damage refuses the whole set, while name and record damage keep the parts read before it.
// A record size of 13 is named below the record header. CountBeyondFileByOne claims one more part
// than the bytes after the table could hold at 14 bytes each.
const Damage kDamages[] = {
    {"WrongMagic", [](auto& b) { b[3] = '1'; }, false, 0},
    {"ShortHeader", [](auto& b) { b.resize(31); }, false, 0},
    {"TableEndBelowHeader", [](auto& b) { PatchU32(b, 8, 31); }, false, 0},
    {"TableEndPastFile", [](auto& b) { PatchU32(b, 8, static_cast<uint32_t>(b.size() + 1)); }, false, 0},
    {"TableEndHuge", [](auto& b) { PatchU32(b, 8, 0xFFFFFFFFu); }, false, 0},
    {"CountBeyondFile", [](auto& b) { PatchU32(b, 4, 0xFFFFFFFFu); }, false, 0},
    {"CountBeyondFileByOne", [](auto& b) { PatchU32(b, 4, static_cast<uint32_t>((b.size() - U32At(b, 8)) / 14 + 1)); },
     false, 0},
    {"FirstNameLengthZero", [](auto& b) { b[32] = 0; }, true, 0},
    {"SecondNameLengthNegative", [](auto& b) { b[37] = 0x80; }, true, 1},
    {"NameRunsToTableEnd", [](auto& b) { b[PictureStart(b, 0) - 1] = 'x'; }, true, 2},
    {"FewerNamesThanPictures", [](auto& b) { b[37] = 100; }, true, 2},
    {"MoreCountedThanStored", [](auto& b) { PatchU32(b, 4, 4); }, true, 3},
    {"FewerCountedThanStored", [](auto& b) { PatchU32(b, 4, 2); }, true, 2},
    {"RecordSizeBelowHeader", [](auto& b) { PatchU32(b, PictureStart(b, 1) + 2, 13); }, true, 1},
    {"RecordSizeZero", [](auto& b) { PatchU32(b, PictureStart(b, 0) + 2, 0); }, true, 0},
    {"RecordSizePastEnd", [](auto& b) { PatchU32(b, PictureStart(b, 2) + 2, U32At(b, PictureStart(b, 2) + 2) + 1); },
     true, 2},
    {"RecordSizeHuge", [](auto& b) { PatchU32(b, PictureStart(b, 1) + 2, 0xFFFFFFF0u); }, true, 1},
    {"RecordNotABitmap", [](auto& b) { b[PictureStart(b, 1)] = 'X'; }, true, 1},
    {"FileCutInLastPicture", [](auto& b) { b.resize(b.size() - 5); }, true, 2},
    {"FileCutAfterTable", [](auto& b) { b.resize(PictureStart(b, 0) + 10); }, false, 0},
};

// Names each case with an Eager or Lazy suffix, one per Bool value.
INSTANTIATE_TEST_SUITE_P(Cases, PictureSetDamage, ::testing::Combine(::testing::ValuesIn(kDamages), ::testing::Bool()),
                         [](const auto& p) {
                           return std::string(std::get<0>(p.param).name) + (std::get<1>(p.param) ? "Lazy" : "Eager");
                         });

TEST_F(PictureSetTest, DamagedBaseLeavesTheSetEmpty) {
  std::vector<uint8_t> bytes = SimpleSet(2, true);
  // Gives the base record a size of 3. Unlike damage to a part, this refuses the whole set and
  // leaves neither parts nor a base.
  PatchU32(bytes, PictureStart(bytes, 0) + 2, 3);
  TMBF set;
  EXPECT_FALSE(Load(set, bytes));
  EXPECT_EQ(set.PartCount(), 0);
  EXPECT_EQ(set.Base, nullptr);
}

TEST_F(PictureSetTest, LoadingAgainReplacesTheParts) {
  TMBF set;
  // A second Load drops the first set's parts and base entirely. SimpleSet(2) also rebuilds
  // units_, so ExpectPartsIntact checks the new parts.
  ASSERT_TRUE(Load(set, SimpleSet(3, true)));
  ASSERT_TRUE(Load(set, SimpleSet(2)));
  EXPECT_EQ(set.PartCount(), 2);
  EXPECT_EQ(set.Base, nullptr);
  ExpectPartsIntact(set);
}

}  // namespace
}  // namespace tessel
