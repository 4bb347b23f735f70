// tessel-bal: builds animation files (".bal", magic BAL0) from a manifest of PNG cells, patterns
// and sequences, and lists them.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "bal_manifest.h"
#include "common/text.h"
#include "formats/animation.h"
#include "toolkit/cli.h"

using namespace tessel;
using namespace tessel::tools;

namespace {

// Every error message goes through Fail with this tool name. Build and List return Fail's result
// directly as the process exit status.
constexpr const char* kTool = "tessel-bal";

// main prints this text to standard output for --help or -h and exits 0. With no command at all it
// goes to standard error with status 2, and Usage prints it after an unknown command.
const char* kHelp =
    "usage: tessel-bal build OUT MANIFEST [--cells DIR]\n"
    "       tessel-bal list FILE\n"
    "\n"
    "Animation files (\".bal\", magic BAL0): a bank of cells (small bitmaps with an offset), patterns\n"
    "(cells placed at offsets: one frame of a sprite) and sequences (command lists that show cells\n"
    "or patterns over time). Names are UTF-8 here and CP932 in the file.\n"
    "Run 'tessel-bal build --help' for the manifest format.\n";

// Printed to standard output for 'build --help'. Usage prints it to standard error when the build
// arguments have the wrong count or order. Its statement list matches the keywords that
// CommandText prints back in 'list' output.
const char* kBuildHelp =
    "usage: tessel-bal build OUT MANIFEST [--cells DIR]\n"
    "\n"
    "Builds the animation file OUT from MANIFEST, a UTF-8 text file with one statement a line.\n"
    "Blanks separate fields; \"double quotes\" keep blanks inside a field (\\\" and \\\\ escape);\n"
    "'#' starts a comment.\n"
    "\n"
    "  version ANM DB0            block versions, 0 to 9 each (default 4 1). ANM below 4 keeps\n"
    "                             pattern names to 11 bytes, below 3 command opcode and argument\n"
    "                             to one byte, below 2 cell numbers in patterns to 255; DB0 0 has\n"
    "                             16-byte cell records, later versions 32-byte ones.\n"
    "  cell NAME FILE.png [X Y] [opaque] [rgba]\n"
    "                             the next cell (cells are numbered from 0 in this order). X Y is\n"
    "                             the offset of its top-left corner from the drawing position. A\n"
    "                             palette PNG becomes an 8-bit cell with that palette, where index\n"
    "                             0 is transparent unless 'opaque' is given; any other PNG (or\n"
    "                             'rgba') becomes a 32-bit cell blended by its alpha. FILE is\n"
    "                             relative to the manifest's folder, or to DIR with --cells DIR.\n"
    "  empty NAME [X Y]           a cell without a bitmap (draws nothing)\n"
    "  pattern NAME               starts a pattern; its items follow:\n"
    "    item CELL [DX DY]        CELL (a cell name or number) at offset DX DY; items are drawn\n"
    "                             from the last to the first, so the first item is on top\n"
    "  sequence NAME              starts a sequence; its commands follow, numbered from 0:\n"
    "    show-cell CELL [WAIT]    shows a cell for WAIT frames (0 counts as 1)\n"
    "    show-pattern PAT [WAIT]  shows a pattern (a name or number) for WAIT frames\n"
    "    erase [WAIT]             removes the picture, then waits\n"
    "    random-wait MAX          waits 1 + a random number below MAX frames (1 when MAX is 0)\n"
    "    jump INDEX [WAIT]        restarts the sequence from command 0 (after WAIT frames); stops\n"
    "                             the sequence instead when INDEX is this command's own number or\n"
    "                             not below the command count\n"
    "    hold                     stops here, keeping the picture\n"
    "    end                      stops (the picture stays until erased by its owner)\n"
    "    raw W0 [W1 ... W7]       a command given as its eight 16-bit words (missing words 0)\n"
    "\n"
    "Example, a blinking mark:\n"
    "  cell on  mark.png -8 -8\n"
    "  sequence blink\n"
    "    show-cell on 10\n"
    "    erase 10\n"
    "    jump 0\n";

// Printed to standard output for 'list --help'. Usage prints it to standard error when 'list' does
// not get exactly one FILE.
const char* kListHelp =
    "usage: tessel-bal list FILE\n"
    "\n"
    "Prints the block versions, then every cell (number, bits, size, offset, opacity), pattern\n"
    "(number, name, items as cell@dx,dy) and sequence (number, name, commands). Names print as\n"
    "UTF-8.\n";

// Every usage error goes through here, so a wrong command line always exits with 2 after the
// relevant help text.
int Usage(const char* text) {
  std::fputs(text, stderr);
  return 2;
}

// Works in four steps: read the manifest bytes, parse them into cells, patterns and sequences,
// serialise them with the requested block versions, then write OUT. The first step that fails
// returns Fail's status, and nothing is written to OUT before the last step.
int Build(const std::string& out, const std::string& manifest_path, const std::string& cells_dir) {
  auto text = ReadWholeFile(manifest_path);
  if (!text) return Fail(kTool, "cannot read " + manifest_path);
  std::string error;
  // Without --cells, cell PNG paths resolve against the manifest's own folder. For example,
  // "art/anim.txt" gives "art".
  const std::string base_dir =
      cells_dir.empty() ? std::filesystem::path(manifest_path).parent_path().string() : cells_dir;
  auto manifest = ParseBalManifest(std::string(text->begin(), text->end()), base_dir, &error);
  if (!manifest) return Fail(kTool, manifest_path + ":" + error);
  // WriteBal signals failure with an empty byte vector and puts its reason in `error`, so an empty
  // result is never written out.
  auto bytes = WriteBal(manifest->Content, manifest->AnmVersion, manifest->Db0Version, &error);
  if (bytes.empty()) return Fail(kTool, manifest_path + ": " + error);
  if (!WriteWholeFile(out, bytes)) return Fail(kTool, "cannot write " + out);
  return 0;
}

// Renders one command in the manifest's own spelling, so a listing reads like build input. The
// wait is appended only when WaitFrames() is nonzero: argument 3 with wait 10 gives "show-cell 3
// 10", and with wait 0 gives "show-cell 3".
std::string CommandText(const AnimCommand& c) {
  const std::string wait = c.WaitFrames() ? " " + std::to_string(c.WaitFrames()) : "";
  switch (c.Opcode()) {
    case kAnimEnd:
      return "end";
    case kAnimShowCell:
      return "show-cell " + std::to_string(c.Argument()) + wait;
    case kAnimShowPattern:
      return "show-pattern " + std::to_string(c.Argument()) + wait;
    case kAnimJump:
      return "jump " + std::to_string(c.Argument()) + wait;
    case kAnimHold:
      return "hold";
    case kAnimErase:
    // Both erase opcodes print as "erase". The second one gets a marker so the listing still tells
    // them apart.
    case kAnimErase2:
      return "erase" + wait + (c.Opcode() == kAnimErase2 ? " (opcode 7)" : "");
    case kAnimRandomWait:
      return "random-wait " + std::to_string(c.Argument());
    // Any opcode not handled above prints all of the command's words, in the form of the
    // manifest's 'raw' statement.
    default: {
      std::string s = "raw";
      for (uint16_t w : c.W) s += " " + std::to_string(w);
      return s;
    }
  }
}

// LoadFromBytes can fail after reading part of the file. The file is rejected only when nothing at
// all was read. Otherwise whatever did load is printed, and the exit status becomes 1 instead of 0
// to flag the damage.
int List(const std::string& path) {
  auto bytes = ReadWholeFile(path);
  if (!bytes) return Fail(kTool, "cannot read " + path);
  std::unique_ptr<TBal, BalDeleter> bal(new TBal);
  const bool ok = bal->LoadFromBytes(*bytes);
  // Zero cells, patterns and sequences after a failed load means not even the first block was
  // usable.
  if (!ok && bal->PatternCount == 0 && bal->SequenceCount == 0 && bal->Cells.CellCount == 0) {
    return Fail(kTool, path + " is not an animation file (or its blocks are damaged)");
  }
  std::printf("%s: ANM version %d, DB0 version %d%s\n", path.c_str(), bal->Anim.Version, bal->Cells.Version,
              ok ? "" : " (damaged: only the part shown below could be read)");
  std::printf("cells: %u\n", bal->Cells.CellCount);
  // CellCount is unsigned (it is printed with %u), so it is cast once to int for the loop and for
  // Record and Image.
  for (int i = 0; i < static_cast<int>(bal->Cells.CellCount); ++i) {
    const AnimCellRecord* r = bal->Cells.Record(i);
    const AnimCellImage* image = bal->Cells.Image(i);
    // A cell without an image is printed with its offset only.
    if (!image) {
      std::printf("  %d: no bitmap, offset %d,%d\n", i, r->X, r->Y);
      continue;
    }
    // Opacity is shown only for 8-bit cells, because only their index 0 can be transparent; 32-bit
    // cells blend by alpha.
    std::printf("  %d: %d-bit %dx%d, offset %d,%d%s\n", i, image->BitsPerPixel, image->Width, image->Height, r->X, r->Y,
                image->BitsPerPixel == 8 ? (bal->Cells.Opaque(i) ? ", opaque" : ", index 0 transparent") : "");
  }
  std::printf("patterns: %d\n", bal->PatternCount);
  for (int i = 0; i < bal->PatternCount; ++i) {
    const AnimPattern* p = bal->Pattern(i);
    // Names are stored as CP932 and converted to UTF-8 lossily, so a damaged name still prints.
    std::printf("  %d \"%s\":", i, Cp932ToUtf8Lossy(p->Name).c_str());
    for (const auto& item : p->Items) std::printf(" %u@%d,%d", item.Cell, item.Dx, item.Dy);
    std::printf("\n");
  }
  std::printf("sequences: %d\n", bal->SequenceCount);
  for (int i = 0; i < bal->SequenceCount; ++i) {
    const AnimSequence* s = bal->Sequence(i);
    std::printf("  %d \"%s\": %zu commands\n", i, Cp932ToUtf8Lossy(s->Name).c_str(), s->Commands.size());
    for (size_t k = 0; k < s->Commands.size(); ++k)
      std::printf("    %zu: %s\n", k, CommandText(s->Commands[k]).c_str());
  }
  return ok ? 0 : 1;
}

}  // namespace

// With no arguments the general help goes to standard error with status 2. An explicit --help or
// -h sends it to standard output with status 0.
int main(int argc, char** argv) {
  if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
    std::fputs(kHelp, argc < 2 ? stderr : stdout);
    return argc < 2 ? 2 : 0;
  }
  const std::string command = argv[1];
  if (command == "build") {
    if (WantsHelp(argc, argv, 2)) return std::fputs(kBuildHelp, stdout), 0;
    // --cells is accepted only as the fourth argument, "build OUT MANIFEST --cells DIR". Any other
    // placement fails the argc checks and ends in Usage.
    if (argc == 6 && std::strcmp(argv[4], "--cells") == 0) return Build(argv[2], argv[3], argv[5]);
    if (argc != 4) return Usage(kBuildHelp);
    return Build(argv[2], argv[3], "");
  }
  if (command == "list") {
    if (WantsHelp(argc, argv, 2)) return std::fputs(kListHelp, stdout), 0;
    // 'list' takes exactly one FILE. Anything else exits 2 through Usage.
    if (argc != 3) return Usage(kListHelp);
    return List(argv[2]);
  }
  // An unknown command is named on standard error before the general help, and the exit status is
  // 2.
  std::fprintf(stderr, "%s: unknown command '%s'\n", kTool, command.c_str());
  return Usage(kHelp);
}
