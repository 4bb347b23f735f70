// tessel-pic: turns PNG files into "BM" / "BC" picture records and decodes pictures back to PNG.
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/dib_unit.h"
#include "formats/picture_writer.h"
#include "platform/file_io.h"
#include "toolkit/cli.h"
#include "toolkit/png_io.h"

namespace {

using tessel::TDIBUnit;
using tessel::tools::Fail;
using tessel::tools::WantsHelp;

constexpr std::string_view kTool = "tessel-pic";

constexpr const char* kUsage =
    "usage: tessel-pic encode IN.png OUT [--bc] [--pos X,Y] [--bits 8|24|32]\n"
    "       tessel-pic decode IN OUT.png\n"
    "       tessel-pic info IN\n"
    "\n"
    "encode  writes the PNG as a picture record: plain (\"BM\") or, with --bc, compressed (\"BC\").\n"
    "        --bits 24 (the default) keeps red, green and blue; 32 keeps alpha too and is the\n"
    "        default for a PNG with an alpha channel; 8 writes palette indices and needs a PNG\n"
    "        of at most 256 opaque colours: a grey picture (masks) gets index = grey level and\n"
    "        a grey ramp palette, any other the sorted list of its colours.\n"
    "        --pos X,Y stores the placement offset (-32768..32767) of a 24- or 32-bit picture.\n"
    "decode  writes a \"BM\", \"BC\" or JPEG picture as PNG (with alpha for 32-bit pictures).\n"
    "info    prints the picture's kind, size, bits a pixel and placement offset.\n";

// Unlike the manifest parser, no leading '+' is accepted, and trailing characters or int overflow
// give nullopt.
std::optional<int> ParseInt(std::string_view s) {
  int v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

// ---- encode

std::unique_ptr<TDIBUnit> ToUnit(const tessel::tools::RgbaImage& png, int bits, std::string& error) {
  auto unit = std::make_unique<TDIBUnit>();
  unit->CreateBlank(png.Width, png.Height, bits);
  // If HasImage is still false after CreateBlank, the size is reported as unsupported.
  if (!unit->HasImage) {
    error = "picture size " + std::to_string(png.Width) + "x" + std::to_string(png.Height) + " is not supported";
    return nullptr;
  }
  if (bits == 8) {
    bool grey = true;
    // The std::map keeps colours sorted by 0xRRGGBB, which fixes the palette order. The int values
    // are filled in only after the scan.
    std::map<uint32_t, int> colours;  // 0xRRGGBB -> index
    for (int y = 0; y < png.Height; ++y) {
      for (int x = 0; x < png.Width; ++x) {
        const uint8_t* p = png.At(x, y);
        // A single pixel that is not fully opaque rejects the whole 8-bit encode.
        if (p[3] != 255) {
          error = "an 8-bit picture has no alpha, but the PNG has transparent pixels";
          return nullptr;
        }
        // grey stays true only if every pixel has R = G = B.
        grey = grey && p[0] == p[1] && p[1] == p[2];
        colours[(uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2]] = 0;
      }
    }
    // Grey pictures skip this limit, since they have at most 256 levels and use the level itself
    // as the index.
    if (!grey && colours.size() > 256) {
      error = "the PNG has " + std::to_string(colours.size()) + " colours; an 8-bit picture holds at most 256";
      return nullptr;
    }
    int index = 0;
    if (grey) {
      // The grey ramp maps index i to 0x00iiiiii, so index 128 gives 0x808080.
      for (int i = 0; i < 256; ++i) unit->Info.Colors[i] = static_cast<uint32_t>(i) * 0x010101u;
    } else {
      // Ascending keys get indices in order: with the colours 0x0000FF and 0xFF0000, blue is 0 and
      // red is 1. Each slot is updated so that the pixel pass can look it up.
      for (auto& [rgb, slot] : colours) {
        slot = index;
        unit->Info.Colors[index++] = rgb;  // stored as blue, green, red, 0 bytes
      }
    }
    for (int y = 0; y < png.Height; ++y) {
      uint8_t* row = unit->RowStart(y);
      for (int x = 0; x < png.Width; ++x) {
        const uint8_t* p = png.At(x, y);
        // Every key was inserted in the first pass, so operator[] only finds an entry here and
        // never adds one.
        row[x] = grey ? p[0] : static_cast<uint8_t>(colours[(uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2]]);
      }
    }
    return unit;
  }
  // n is 3 for 24 bits and 4 for 32 bits. Red and blue are swapped into B,G,R order.
  const int n = bits / 8;
  for (int y = 0; y < png.Height; ++y) {
    uint8_t* row = unit->RowStart(y);
    for (int x = 0; x < png.Width; ++x) {
      const uint8_t* p = png.At(x, y);
      uint8_t* q = row + x * n;
      q[0] = p[2];
      q[1] = p[1];
      q[2] = p[0];
      if (n == 4) q[3] = p[3];
    }
  }
  return unit;
}

int Encode(int argc, char** argv) {
  std::vector<std::string> positional;
  bool compressed = false;
  std::optional<int> bits;
  std::optional<std::pair<int, int>> pos;
  // Options and the two file names may be mixed in any order after the command in argv[1].
  for (int i = 2; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (a == "--bc") {
      compressed = true;
    } else if (a == "--bits" || a == "--pos") {
      if (i + 1 >= argc) return Fail(kTool, std::string(a) + " needs a value");
      // ++i consumes the value, so the loop does not read it again as a file name.
      const std::string_view v = argv[++i];
      if (a == "--bits") {
        bits = ParseInt(v);
        if (!bits || (*bits != 8 && *bits != 24 && *bits != 32)) return Fail(kTool, "--bits must be 8, 24 or 32");
      } else {
        const size_t comma = v.find(',');
        std::optional<int> x, y;
        // Without a comma, x and y stay empty and fall into the error below.
        if (comma != std::string_view::npos) {
          x = ParseInt(v.substr(0, comma));
          y = ParseInt(v.substr(comma + 1));
        }
        if (!x || !y || *x < -32768 || *x > 32767 || *y < -32768 || *y > 32767) {
          return Fail(kTool, "--pos must be X,Y with both in -32768..32767");
        }
        pos = std::make_pair(*x, *y);
      }
    } else if (a.starts_with("--")) {
      return Fail(kTool, "unknown option " + std::string(a) + " (see --help)");
    } else {
      positional.emplace_back(a);
    }
  }
  if (positional.size() != 2) return Fail(kTool, "encode needs IN.png and OUT (see --help)");
  std::string error;
  auto png = tessel::tools::ReadPng(positional[0], &error);
  if (!png) return Fail(kTool, "cannot read PNG " + positional[0] + ": " + error);
  // With no --bits, an alpha PNG gets 32 bits and any other PNG 24. An explicit --bits 24 on an
  // alpha PNG drops the alpha.
  const int chosen = bits.value_or(png->HasAlpha ? 32 : 24);
  // This check comes after the default is chosen, so --pos is refused only when the result would
  // be 8 bits.
  if (pos && chosen == 8) return Fail(kTool, "--pos needs a 24- or 32-bit picture");
  auto unit = ToUnit(*png, chosen, error);
  if (!unit) return Fail(kTool, positional[0] + ": " + error);
  if (pos) {
    unit->PosX = pos->first;
    unit->PosY = pos->second;
  }
  auto bytes = tessel::EncodePicture(*unit, compressed ? tessel::PictureFormat::BC : tessel::PictureFormat::BM);
  // An empty result from EncodePicture is treated as a failure, and nothing is written.
  if (bytes.empty()) return Fail(kTool, positional[0] + ": the picture is too large for a compressed record");
  if (!tessel::tools::WriteWholeFile(positional[1], bytes)) return Fail(kTool, "cannot write " + positional[1]);
  return 0;
}

// ---- decode and info

std::unique_ptr<TDIBUnit> LoadFile(const std::string& path, std::string& kind) {
  const tessel::platform::FileHandle h = tessel::platform::OpenRead(path);
  if (h == tessel::platform::kInvalidHandle) return nullptr;
  // The header is zero-filled, so a file shorter than 10 bytes compares against zeros. "JFIF" at
  // offset 6 means JPEG and a second byte of 'C' means BC; anything else is labelled BM. Whether
  // it really is a picture is left to LoadPicture and HasImage.
  uint8_t head[10] = {};
  tessel::platform::ReadBytes(h, head, sizeof head);
  kind = std::memcmp(head + 6, "JFIF", 4) == 0 ? "JPEG" : head[1] == 'C' ? "BC" : "BM";
  // Rewinds, so that LoadPicture reads from the first byte after the header peek.
  tessel::platform::SeekTo(h, 0);
  const int64_t size = tessel::platform::FileSize(h);
  auto unit = std::make_unique<TDIBUnit>();
  // The size is clamped into uint32 range, so a negative size from FileSize becomes 0.
  unit->LoadPicture(h, static_cast<uint32_t>(std::clamp<int64_t>(size, 0, UINT32_MAX)), true);
  return unit;
}

int Decode(const std::string& in, const std::string& out) {
  std::string kind;
  auto unit = LoadFile(in, kind);
  if (!unit) return Fail(kTool, "cannot open " + in);
  if (!unit->HasImage) return Fail(kTool, in + ": not a picture this tool can read (BM, BC or JPEG)");
  tessel::tools::RgbaImage png;
  png.Width = unit->Width;
  png.Height = unit->Height;
  png.HasAlpha = unit->BytesPerPixel == 4;
  png.Pixels.resize(static_cast<size_t>(png.Width) * png.Height * 4);
  for (int y = 0; y < unit->Height; ++y) {
    for (int x = 0; x < unit->Width; ++x) {
      const uint8_t* p = unit->PixelAt(x, y);
      uint8_t* q = png.At(x, y);
      // Alpha defaults to opaque and is overwritten only for 4-byte pixels.
      q[3] = 255;
      switch (unit->BytesPerPixel) {
        case 1: {
          const uint32_t c = unit->Info.Colors[p[0]];
          q[0] = static_cast<uint8_t>(c >> 16);
          q[1] = static_cast<uint8_t>(c >> 8);
          q[2] = static_cast<uint8_t>(c);
          break;
        }
        case 2: {  // the picture's own bit fields (5-6-5 and others), else 5-5-5
          // Two bytes form a little-endian 16-bit value. Rgb16 decodes it using the picture's
          // Info, unlike ImageFromUnit.
          const auto rgb = tessel::Rgb16(unit->Info, static_cast<uint16_t>(p[0] | (p[1] << 8)));
          std::copy(rgb.begin(), rgb.end(), q);
          break;
        }
        default:
          q[0] = p[2];
          q[1] = p[1];
          q[2] = p[0];
          if (unit->BytesPerPixel == 4) q[3] = p[3];
          break;
      }
    }
  }
  std::string error;
  if (!tessel::tools::WritePng(out, png, &error)) return Fail(kTool, "cannot write " + out + ": " + error);
  return 0;
}

int Info(const std::string& in) {
  std::string kind;
  auto unit = LoadFile(in, kind);
  if (!unit) return Fail(kTool, "cannot open " + in);
  if (!unit->HasImage) return Fail(kTool, in + ": not a picture this tool can read (BM, BC or JPEG)");
  // The bits a pixel are derived as BytesPerPixel * 8, so an 8-bit palette picture prints 8.
  std::printf("%s %dx%d %d bits pos %d,%d\n", kind.c_str(), unit->Width, unit->Height, unit->BytesPerPixel * 8,
              unit->PosX, unit->PosY);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // With no arguments, the usage goes to stderr with exit 1. An explicit help request prints it to
  // stdout with exit 0.
  if (argc < 2 || WantsHelp(argc, argv)) {
    std::fputs(kUsage, argc < 2 ? stderr : stdout);
    return argc < 2 ? 1 : 0;
  }
  const std::string_view command = argv[1];
  if (command == "encode") return Encode(argc, argv);
  if (command == "decode") {
    // decode needs exactly IN and OUT.png after the command, and extra arguments are refused.
    if (argc != 4) return Fail(kTool, "decode needs IN and OUT.png (see --help)");
    return Decode(argv[2], argv[3]);
  }
  if (command == "info") {
    if (argc != 3) return Fail(kTool, "info needs IN (see --help)");
    return Info(argv[2]);
  }
  return Fail(kTool, "unknown command " + std::string(command) + " (see --help)");
}
