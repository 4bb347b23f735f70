// Compositor registries: scenario units, resident units by upper-cased name, loose files found
// whatever their case, the process-wide instance.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "common/byte_writer.h"
#include "graphics/compositor.h"
#include "graphics/compositor_fixtures.h"
#include "platform/file_io.h"

namespace tessel {
namespace {

namespace fs = std::filesystem;

// A 24-bit "BM" picture whose pixel (x, y) is (x, y, 7) in blue, green, red, with a placement offset.
std::vector<uint8_t> Bitmap24(int w, int h, int16_t posX, int16_t posY) {
  // Each row is padded to a multiple of 4 bytes: for w = 3, 9 bytes round up to 12, so 3 zero
  // bytes end each row.
  const int stride = (w * 3 + 3) & ~3;
  ByteWriter out;
  out.WriteBytes(std::string_view("BM"));
  // The total size is the 54-byte header (14 bytes of file header and 40 of info header) plus the
  // padded pixel rows.
  out.WriteU32LE(static_cast<uint32_t>(54 + stride * h));
  // The placement offsets fill the two 16-bit fields between the size and the data offset, which
  // the decoder reads as PosX and PosY.
  out.WriteI16LE(posX);
  out.WriteI16LE(posY);
  out.WriteU32LE(54);
  out.WriteU32LE(40);
  out.WriteI32LE(w);
  out.WriteI32LE(h);
  out.WriteU16LE(1);
  out.WriteU16LE(24);
  out.WriteU32LE(0);
  out.WriteU32LE(static_cast<uint32_t>(stride * h));
  // Four zeroed 32-bit fields: both resolutions and both palette counts.
  out.WriteZeros(16);
  // A positive height means rows are stored bottom-up, so writing from row h-1 down keeps green
  // equal to y after decoding: pixel (2, 1) decodes to {2, 1, 7}.
  for (int row = h - 1; row >= 0; --row) {
    for (int x = 0; x < w; ++x) {
      out.WriteU8(static_cast<uint8_t>(x));
      out.WriteU8(static_cast<uint8_t>(row));
      out.WriteU8(7);
    }
    out.WriteZeros(stride - w * 3);
  }
  return out.bytes();
}

// Each test gets its own folder, named from the process id and the test name, with a "Data"
// subfolder; TearDown restores the working directory before removing the folder, because some
// tests change into it.
class CompositorRegistry : public ::testing::Test {
 protected:
  void SetUp() override {
    original_ = fs::current_path();
    dir_ = fs::temp_directory_path() / ("tessel_registry_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "Data");
  }
  void TearDown() override {
    fs::current_path(original_);
    fs::remove_all(dir_);
  }
  // Folders are not created here, so the relative path's parent must already exist, as "Data"
  // does.
  fs::path Write(const std::string& relative, const std::vector<uint8_t>& bytes) {
    fs::path p = dir_ / relative;
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return p;
  }
  fs::path dir_;
  fs::path original_;
};

TEST_F(CompositorRegistry, NewUnitsAreOwnedAndDeletedOnlyWhenRegistered) {
  TDIBBox box;
  TDIBUnit* a = box.NewUnit(10, 5, "work");
  TDIBUnit* b = box.NewGdiUnit(3, 4, "text");
  ASSERT_EQ(box.Units.size(), 2u);
  EXPECT_EQ(a->Name, "work");
  EXPECT_EQ(a->BytesPerPixel, 3);
  EXPECT_EQ(a->Width, 10);
  EXPECT_TRUE(a->HasImage);
  EXPECT_TRUE(b->GdiSurface);
  auto foreign = test::BlankUnit(2, 2, 24);
  // DeleteUnit ignores a unit it does not own and a null pointer; only registered units are
  // destroyed.
  box.DeleteUnit(foreign.get());
  box.DeleteUnit(nullptr);
  EXPECT_EQ(box.Units.size(), 2u);
  box.DeleteUnit(a);
  ASSERT_EQ(box.Units.size(), 1u);
  EXPECT_EQ(box.Units[0].get(), b);
}

TEST_F(CompositorRegistry, LoadUnitDecodesAtTheHandleAndLeavesItOpen) {
  auto bytes = Bitmap24(3, 2, -10, 20);
  ByteWriter file;  // the picture starts inside the file
  // Five leading zero bytes place the picture mid-file, so the load must start at the handle's
  // current position.
  file.WriteZeros(5);
  file.WriteBytes(bytes);
  const fs::path p = Write("pic.bin", file.bytes());
  platform::ScopedHandle h(platform::OpenRead(p.string()));
  ASSERT_TRUE(platform::SeekTo(h.get(), 5));
  TDIBBox box;
  TDIBUnit* u = box.LoadUnitSized(h.get(), static_cast<uint32_t>(bytes.size()), "bg");
  ASSERT_TRUE(u->HasImage);
  EXPECT_EQ(u->Name, "bg");
  EXPECT_EQ(u->PosX, -10);
  EXPECT_EQ(u->PosY, 20);
  EXPECT_EQ(test::PixelBytes(*u, 2, 1), (std::vector<uint8_t>{2, 1, 7}));
  // Tell still works on the handle after the load, which shows LoadUnitSized did not close it.
  EXPECT_GE(platform::Tell(h.get()), 5);  // still open
  EXPECT_EQ(box.Units.size(), 1u);
}

TEST_F(CompositorRegistry, ResidentUnitsAreFoundByUpperCasedNameAtPositionZero) {
  const fs::path p = Write("Frame.bmp", Bitmap24(4, 4, 30, 40));
  TDIBBox box;
  // A resident unit gets its name upper-cased and its position forced to (0, 0), even though this
  // header holds (30, 40).
  TDIBUnit* u = box.LoadResident(platform::OpenRead(p.string()), "MainWin.bmp");
  ASSERT_TRUE(u->HasImage);
  EXPECT_EQ(u->Name, "MAINWIN.BMP");
  EXPECT_EQ(u->PosX, 0);
  EXPECT_EQ(u->PosY, 0);
  EXPECT_EQ(box.FindResident("mainwin.bmp"), u);
  EXPECT_EQ(box.FindResident("MainWin.BMP"), u);
  // The query is upper-cased before the exact comparison, so a name without its extension does not
  // match.
  EXPECT_EQ(box.FindResident("MainWin"), nullptr);
  box.FreeResidents();
  EXPECT_EQ(box.FindResident("MAINWIN.BMP"), nullptr);
}

TEST_F(CompositorRegistry, ResidentFileIsFoundWhateverTheCaseOfItsPath) {
  Write("Data/N_Sel.bmp", Bitmap24(2, 2, 5, 5));
  // The relative "DATA\\..." path resolves against the working directory; TearDown restores it.
  fs::current_path(dir_);
  TDIBBox box;
  TDIBUnit* u = box.LoadResidentFile("DATA\\n_sel.BMP");
  ASSERT_NE(u, nullptr);
  EXPECT_TRUE(u->HasImage);
  EXPECT_EQ(u->Name, "N_SEL.BMP");
  EXPECT_EQ(u->PosX, 0);
  EXPECT_EQ(box.FindResident("n_sel.bmp"), u);
  // The same file loaded again through an absolute path adds a second entry; the missing and empty
  // paths add none, which gives the count of 2 below.
  EXPECT_NE(box.LoadResidentFile((dir_ / "data" / "N_SEL.BMP").string()), nullptr);  // absolute path
  EXPECT_EQ(box.LoadResidentFile("DATA\\missing.bmp"), nullptr);
  EXPECT_EQ(box.LoadResidentFile(""), nullptr);
  EXPECT_EQ(box.ResidentUnits.size(), 2u);
}

// "表" is 0x95 0x5C in CP932: its second byte is no folder separator, and the file system holds
// the name in UTF-8.
TEST_F(CompositorRegistry, ResidentFileWithACp932NameIsFoundByItsUtf8Name) {
  Write("Data/\xE8\xA1\xA8\xE7\xB4\x99.bmp", Bitmap24(2, 2, 0, 0));  // "表紙.bmp"
  fs::current_path(dir_);
  TDIBBox box;
  TDIBUnit* u = box.LoadResidentFile("DATA\\\x95\x5C\x8E\x86.BMP");
  ASSERT_NE(u, nullptr);
  EXPECT_TRUE(u->HasImage);
  // The stored name keeps the CP932 bytes; upper-casing changes only the ASCII extension.
  EXPECT_EQ(u->Name, "\x95\x5C\x8E\x86.BMP");
}

TEST(CompositorNames, UpperCaseLeavesTheSecondByteOfDoubleByteCharactersAlone) {
  // "ソ" is 0x83 0x5C and "ａ" 0x82 0x81; the trail byte 0x61 of 0x88 0x61 looks like 'a'.
  EXPECT_EQ(UpperCaseName("abc.bmp"), "ABC.BMP");
  EXPECT_EQ(UpperCaseName("\x88\x61x"), "\x88\x61X");
  EXPECT_EQ(UpperCaseName("\x83\x5C"
                          "a"),
            "\x83\x5C"
            "A");
  EXPECT_EQ(FileNamePart("DATA\\sys.mbf"), "sys.mbf");
  EXPECT_EQ(FileNamePart("a/b\\c"), "c");
  EXPECT_EQ(FileNamePart("\x83\x5C.mbf"), "\x83\x5C.mbf");  // 0x5C here is not a separator
  // A path ending in a separator has an empty file-name part.
  EXPECT_EQ(FileNamePart("dir\\"), "");
}

TEST(CompositorInstance, CreateScreenMakesTheScreenUnit) {
  TDIBBox a;
  EXPECT_EQ(a.Screen, nullptr);
  a.CreateScreen(800, 600);
  ASSERT_NE(a.Screen, nullptr);
  EXPECT_EQ(a.Screen->Width, 800);
  EXPECT_EQ(a.Screen->BytesPerPixel, 3);
  EXPECT_TRUE(a.Screen->GdiSurface);
}

TEST(CompositorInstance, BlendTableAndMultimediaSwitch) {
  TDIBBox box;
  for (int a = 0; a < 256; a += 17)
    for (int x = 0; x < 256; x += 5) EXPECT_EQ(box.BlendTable[a][x], (a * x + 127) / 255);
  box.SetMmx(true);
  // Asking for multimedia instructions turns them on only when the processor reports them.
  EXPECT_EQ(box.UseMmx, HasMmx());
  box.SetMmx(false);
  EXPECT_FALSE(box.UseMmx);
}

}  // namespace
}  // namespace tessel
