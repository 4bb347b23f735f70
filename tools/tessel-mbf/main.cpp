// tessel-mbf: builds picture sets (".mbf") from a manifest of PNG files, lists and extracts them.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "common/byte_reader.h"
#include "common/text.h"
#include "formats/picture_set.h"
#include "manifest.h"
#include "platform/file_io.h"
#include "toolkit/cli.h"
#include "toolkit/png_io.h"
#include "unit_png.h"

namespace fs = std::filesystem;
using namespace tessel;
using namespace tessel::tools;

namespace {

// Every error message goes through Fail with this tool name. Build and List return Fail's result
// as the exit status in most failure paths.
constexpr const char* kTool = "tessel-mbf";

// Shown on standard output for --help, -h or help (status 0). Shown through Usage on standard
// error, with status 2, when no command or an unknown one is given.
const char* kHelp =
    "usage: tessel-mbf build OUT MANIFEST [--pictures DIR]\n"
    "       tessel-mbf list SET\n"
    "       tessel-mbf extract SET DIR\n"
    "\n"
    "Picture sets (\".mbf\", magic MBF0): a base picture and named parts, each a BM or BC picture\n"
    "with its position on the screen. Part names are UTF-8 here and CP932 in the set.\n"
    "Run 'tessel-mbf COMMAND --help' for each command.\n";

// Printed for 'build --help', or through Usage when build does not get exactly OUT and MANIFEST.
const char* kBuildHelp =
    "usage: tessel-mbf build OUT MANIFEST [--pictures DIR]\n"
    "\n"
    "Builds the picture set OUT from MANIFEST, a UTF-8 text file with one entry a line:\n"
    "\n"
    "  # a comment line\n"
    "  base FILE.png [X,Y] [bm|bc] [24|32]\n"
    "  part NAME FILE.png X,Y [bm|bc] [24|32]\n"
    "\n"
    "The base picture is optional and comes first; the parts follow in the order the set keeps\n"
    "(menus number their items in this order). X,Y is the picture's position on the screen\n"
    "(-32768 to 32767; the base picture's defaults to 0,0). bc (the default) stores the picture\n"
    "compressed, bm plain. 24 or 32 chooses the pixel format; without it a PNG with alpha becomes\n"
    "a 32-bit picture with alpha, any other a 24-bit picture. Fields are separated by blanks; a\n"
    "field may be quoted (\"two words\", with \\\" and \\\\ inside). PNG files are found relative\n"
    "to the manifest's folder, or to DIR when --pictures DIR is given. Part names must be\n"
    "writable in CP932 and at most 124 bytes long there.\n";

const char* kListHelp =
    "usage: tessel-mbf list SET\n"
    "\n"
    "Prints the set's header line, the base picture if any, then one line a part:\n"
    "index, name (UTF-8), width x height, bits, format (BM/BC), record bytes, position X,Y.\n";

// The manifest that extract writes uses bare file names, so rebuilding from DIR/set.mbf.txt finds
// the PNG files in DIR.
const char* kExtractHelp =
    "usage: tessel-mbf extract SET DIR\n"
    "\n"
    "Writes the base picture as DIR/base.png and each part as DIR/NNN_NAME.png (NNN the part's\n"
    "index; characters that cannot appear in file names become '_'), and DIR/set.mbf.txt, a\n"
    "manifest that 'tessel-mbf build' turns back into the same set.\n";

// Every usage error exits with 2 after its help text on standard error.
int Usage(const char* text) {
  std::fputs(text, stderr);
  return 2;
}

// ---- build

int Build(const std::string& out, const std::string& manifest_path, const std::string& pictures_dir) {
  // The manifest is parsed fully before any PNG is read, so syntax errors are reported first.
  auto text = ReadWholeFile(manifest_path);
  if (!text) return Fail(kTool, "cannot read " + manifest_path);
  std::string error;
  auto manifest = ParseManifest(std::string(text->begin(), text->end()), &error);
  if (!manifest) return Fail(kTool, manifest_path + ":" + error);
  // Relative PNG paths resolve against the manifest's folder, or against --pictures when it was
  // given.
  fs::path root = pictures_dir.empty() ? fs::path(manifest_path).parent_path() : fs::path(pictures_dir);

  std::vector<std::unique_ptr<TDIBUnit>> units;  // kept alive until the set is written
  // For one manifest picture, the lambda reads the PNG, checks its size, picks the bit depth,
  // creates the unit and converts the name to CP932, then fills in the entry. It reports most
  // failures through Fail itself and just returns false. When ToCp932OrReport yields nothing, it
  // returns false with no message of its own.
  auto load = [&](const ManifestPicture& pic, PictureSetEntry* entry) -> bool {
    // An absolute FILE is used as it is and ignores `root`.
    fs::path file = fs::path(pic.File).is_absolute() ? fs::path(pic.File) : root / pic.File;
    std::string png_error;
    auto image = ReadPng(file.string(), &png_error);
    if (!image) {
      Fail(kTool, manifest_path + ":" + std::to_string(pic.Line) + ": " + file.string() + ": " + png_error);
      return false;
    }
    // Only the upper bound is checked here.
    if (image->Width > kMaxPictureSide || image->Height > kMaxPictureSide) {
      Fail(kTool, file.string() + ": picture larger than " + std::to_string(kMaxPictureSide) + " pixels");
      return false;
    }
    // An explicit 24 or 32 from the manifest wins. Otherwise the PNG's alpha decides: with alpha
    // the picture is 32-bit, without it 24-bit.
    int bits = pic.Bits != 0 ? pic.Bits : (image->HasAlpha ? 32 : 24);
    units.push_back(UnitFromImage(*image, bits, pic.X, pic.Y));
    // The entry keeps a raw pointer to the unit. Growing `units` moves only the unique_ptrs, not
    // the units they own, so earlier pointers stay valid until WritePictureSet has run.
    entry->Unit = units.back().get();
    entry->Format = pic.Format;
    auto name = ToCp932OrReport(pic.Name);
    if (!name) return false;
    if (name->size() > kMaxPictureSetNameBytes) {
      Fail(kTool, manifest_path + ":" + std::to_string(pic.Line) + ": name '" + pic.Name + "' is longer than " +
                      std::to_string(kMaxPictureSetNameBytes) + " bytes in CP932");
      return false;
    }
    entry->Name = *name;
    return true;
  };

  std::optional<PictureSetEntry> base;
  if (manifest->Base) {
    base.emplace();
    // The lambda has already printed the message, so Build just returns 1.
    if (!load(*manifest->Base, &*base)) return 1;
  }
  std::vector<PictureSetEntry> parts(manifest->Parts.size());
  for (size_t i = 0; i < parts.size(); ++i) {
    if (!load(manifest->Parts[i], &parts[i])) return 1;
  }
  // WritePictureSet signals failure with an empty vector.
  std::vector<uint8_t> bytes = WritePictureSet(base, parts);
  if (bytes.empty()) return Fail(kTool, "cannot encode the pictures of " + manifest_path);
  if (!WriteWholeFile(out, bytes)) return Fail(kTool, "cannot write " + out);
  return 0;
}

// ---- list and extract

struct OpenedSet {
  // Loaded from a file handle; used for the decoded pictures, the part count and each part's name
  // and record position.
  TMBF set;
  std::vector<uint8_t> bytes;  // the file, to read each record's header
};

// Reads the file into memory for the raw header reads, then opens it again for TMBF::Load. Both
// must succeed, and each failure is reported through Fail before returning false.
bool OpenSet(const std::string& path, OpenedSet* opened) {
  auto bytes = ReadWholeFile(path);
  if (!bytes) {
    Fail(kTool, "cannot read " + path);
    return false;
  }
  opened->bytes = std::move(*bytes);
  platform::FileHandle h = platform::OpenRead(path);
  if (h == platform::kInvalidHandle || !opened->set.Load(path, h)) {
    Fail(kTool, path + ": not a picture set");
    return false;
  }
  return true;
}

// The defaults "?" and 0 remain whenever the record header cannot be read.
struct RecordInfo {
  std::string format = "?";
  uint32_t size = 0;
};

// A record header starts with a two-byte format tag and a 32-bit little-endian size. For example,
// "BC" followed by 10 00 00 00 gives format "BC" with size 16.
RecordInfo InfoAt(const std::vector<uint8_t>& bytes, int64_t pos) {
  RecordInfo info;
  ByteReader r(bytes);
  // A negative position, or one beyond the file, returns the defaults and reads nothing.
  if (pos < 0 || !r.Seek(static_cast<size_t>(pos))) return info;
  auto magic = r.ReadBytes(2);
  uint32_t size = r.ReadU32LE();
  if (!r.ok()) return info;
  info.format = std::string(magic.begin(), magic.end());
  info.size = size;
  return info;
}

// Width, height and bit count, with a tab between size and bits so they line up under the header's
// "size" and "bits" columns.
std::string Describe(const TDIBUnit* unit) {
  if (!unit || !unit->HasImage) return "(not decodable)";
  return std::to_string(unit->Width) + "x" + std::to_string(unit->Height) + "\t" + std::to_string(unit->BitCount());
}

int List(const std::string& path) {
  OpenedSet s;
  if (!OpenSet(path, &s)) return 1;
  ByteReader header(s.bytes);
  // The 32-bit little-endian value at byte 16 of the file is printed as the set's total size.
  header.Skip(16);
  uint32_t total = header.ReadU32LE();
  std::printf("%s: %d parts, %s, total size %u bytes (%s)\n", path.c_str(), s.set.PartCount(),
              s.set.Base ? "base picture" : "no base picture", total,
              s.set.Lazy ? "decoded on demand" : "decoded whole");
  std::printf("index\tname\tsize\tbits\tformat\tbytes\tposition\n");
  if (s.set.Base) {
    const TDIBUnit* b = s.set.Base.get();
    // The base line leaves the name, format and bytes columns empty.
    std::printf("base\t\t%s\t\t\t%d,%d\n", Describe(b).c_str(), b->PosX, b->PosY);
  }
  for (int i = 0; i < s.set.PartCount(); ++i) {
    const tagUNITCASH& rec = s.set.Parts[static_cast<size_t>(i)];
    const TDIBUnit* unit = s.set.Part(i);
    // Format and byte count come from the raw file at the record's position, not from the decoded
    // unit. A part that fails to decode still shows them.
    RecordInfo info = InfoAt(s.bytes, rec.FilePos);
    // A part that cannot be decoded prints "(not decodable)" with position 0,0.
    std::printf("%d\t%s\t%s\t%s\t%u\t%d,%d\n", i, Cp932ToUtf8Lossy(rec.Name).c_str(), Describe(unit).c_str(),
                info.format.c_str(), info.size, unit ? unit->PosX : 0, unit ? unit->PosY : 0);
  }
  return 0;
}

// A file name made from a part name: blanks and characters that file systems or shells trip
// over become '_', and the index keeps names unique and away from "." and "..".
std::string SafeFileName(int index, const std::string& utf8) {
  char prefix[16];
  std::snprintf(prefix, sizeof prefix, "%03d_", index);
  std::string name;
  for (unsigned char c : utf8) {
    bool bad = c < 0x20 || c == 0x7F || std::strchr("/\\:*?\"<>| ", c) != nullptr;
    name += bad ? '_' : static_cast<char>(c);
  }
  // Keep file names short, cutting only between UTF-8 characters.
  size_t limit = 180;
  // Bytes of the form 10xxxxxx continue a UTF-8 character, so the cut moves back to the start of a
  // character. For example, if byte 180 is the second byte of a two-byte character starting at
  // 179, the name is cut to 179 bytes.
  if (name.size() > limit) {
    while (limit > 0 && (static_cast<unsigned char>(name[limit]) & 0xC0) == 0x80) --limit;
    name.resize(limit);
  }
  return prefix + name + ".png";
}

// Any format other than "BM", including "?" from an unreadable header, becomes BC. Any bit count
// other than 32 is written as 24.
ManifestPicture PictureFor(const TDIBUnit& unit, const std::string& file, const RecordInfo& info) {
  ManifestPicture p;
  p.File = file;
  p.X = unit.PosX;
  p.Y = unit.PosY;
  p.Format = info.format == "BM" ? PictureFormat::BM : PictureFormat::BC;
  p.Bits = unit.BitCount() == 32 ? 32 : 24;
  return p;
}

// Fails on the first picture that cannot be decoded or written; PNG files already written stay in
// DIR. The manifest is written last, only after every picture has succeeded.
int Extract(const std::string& path, const std::string& dir) {
  OpenedSet s;
  if (!OpenSet(path, &s)) return 1;
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) return Fail(kTool, "cannot create " + dir);
  Manifest manifest;
  auto write = [&](const TDIBUnit& unit, const std::string& file) {
    std::string error;
    if (!WritePng((fs::path(dir) / file).string(), ImageFromUnit(unit), &error)) {
      Fail(kTool, file + ": " + error);
      return false;
    }
    return true;
  };
  if (s.set.Base) {
    // The base picture's header position is read from the 32-bit little-endian value at byte 8 of
    // the file.
    if (!s.set.Base->HasImage) return Fail(kTool, "the base picture cannot be decoded");
    // The base picture's record directly follows the name table.
    ByteReader header(s.bytes);
    header.Skip(8);
    RecordInfo info = InfoAt(s.bytes, header.ReadU32LE());
    if (!write(*s.set.Base, "base.png")) return 1;
    manifest.Base = PictureFor(*s.set.Base, "base.png", info);
  }
  for (int i = 0; i < s.set.PartCount(); ++i) {
    const tagUNITCASH& rec = s.set.Parts[static_cast<size_t>(i)];
    std::string utf8 = Cp932ToUtf8Lossy(rec.Name);
    const TDIBUnit* unit = s.set.Part(i);
    // A part is recorded in the manifest only after its PNG has been written, so the manifest
    // never names a missing file.
    if (!unit || !unit->HasImage) return Fail(kTool, "part " + std::to_string(i) + " cannot be decoded");
    std::string file = SafeFileName(i, utf8);
    if (!write(*unit, file)) return 1;
    ManifestPicture p = PictureFor(*unit, file, InfoAt(s.bytes, rec.FilePos));
    p.Name = utf8;
    manifest.Parts.push_back(p);
  }
  // File names in the manifest are bare, so they resolve against DIR, the manifest's own folder,
  // when rebuilt.
  std::string text = FormatManifest(manifest);
  if (!WriteWholeFile((fs::path(dir) / "set.mbf.txt").string(), std::vector<uint8_t>(text.begin(), text.end()))) {
    return Fail(kTool, "cannot write the manifest");
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage(kHelp);
  std::string command = argv[1];
  // Besides --help and -h, a bare "help" command also prints the general help, with status 0.
  if (command == "--help" || command == "-h" || command == "help") {
    std::fputs(kHelp, stdout);
    return 0;
  }
  if (command == "build") {
    if (WantsHelp(argc, argv, 2)) return std::fputs(kBuildHelp, stdout), 0;
    std::string pictures_dir;
    std::vector<std::string> args;
    // --pictures DIR may appear anywhere after "build". A trailing --pictures with no value counts
    // as a positional argument and so fails the count check.
    for (int i = 2; i < argc; ++i) {
      if (std::strcmp(argv[i], "--pictures") == 0 && i + 1 < argc) {
        pictures_dir = argv[++i];
      } else {
        args.push_back(argv[i]);
      }
    }
    // After --pictures is removed, exactly OUT and MANIFEST must remain, in that order.
    if (args.size() != 2) return Usage(kBuildHelp);
    return Build(args[0], args[1], pictures_dir);
  }
  if (command == "list") {
    if (WantsHelp(argc, argv, 2)) return std::fputs(kListHelp, stdout), 0;
    // 'list' takes exactly one SET, and 'extract' below exactly SET and DIR. Anything else exits 2
    // through Usage.
    if (argc != 3) return Usage(kListHelp);
    return List(argv[2]);
  }
  if (command == "extract") {
    if (WantsHelp(argc, argv, 2)) return std::fputs(kExtractHelp, stdout), 0;
    if (argc != 4) return Usage(kExtractHelp);
    return Extract(argv[2], argv[3]);
  }
  // An unknown command is named on standard error and followed by the general help, with status 2.
  std::fprintf(stderr, "tessel-mbf: unknown command '%s'\n", command.c_str());
  return Usage(kHelp);
}
