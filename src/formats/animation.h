// Animation files ("BAL0" with an "ANM" block of patterns and sequences and a "DB0" cell bank):
// the loaded file TBal, its parts TAnm and TDBL, the running instance SOANM, and the writer.
//
// Sections: commands and patterns (TAnm); cells (TDBL); the file (TBal); running instances
// (SOANM); writing files.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_io.h"

namespace tessel {

// ---- Commands and patterns (anim_anm.cpp) ----

// Opcodes of sequence commands (word 0).
enum AnimOpcode : uint16_t {
  kAnimEnd = 0,
  kAnimShowCell = 1,
  kAnimShowPattern = 2,
  kAnimJump = 3,
  kAnimHold = 4,
  kAnimErase = 5,
  kAnimRandomWait = 6,
  kAnimErase2 = 7,
};

// One sequence command: eight 16-bit words; w0 opcode, w1 argument, w2 wait in frames.
struct AnimCommand {
  std::array<uint16_t, 8> W{};
  uint16_t Opcode() const { return W[0]; }
  uint16_t Argument() const { return W[1]; }
  uint16_t WaitFrames() const { return W[2]; }
  bool operator==(const AnimCommand&) const = default;
};

struct AnimPatternItem {
  uint16_t Cell = 0;
  int16_t Dx = 0;
  int16_t Dy = 0;
  bool operator==(const AnimPatternItem&) const = default;
};

// One frame of a sprite: cells placed at offsets. Drawn from the last item to the first.
struct AnimPattern {
  std::string Name;  // CP932
  std::vector<AnimPatternItem> Items;
  bool operator==(const AnimPattern&) const = default;
};

struct AnimSequence {
  std::string Name;  // CP932
  std::vector<AnimCommand> Commands;
  bool operator==(const AnimSequence&) const = default;
};

// Patterns and sequences of a file.
class TAnm {
 public:
  int Version = 4;  // the block's version digit minus '0'
  std::vector<AnimSequence> Sequences;
  std::vector<AnimPattern> Patterns;
};

// ---- Cells (anim_db0.cpp) ----

// A cell record of the "DB0" block (the first 16 bytes are the same in both record sizes).
struct AnimCellRecord {
  int16_t X = 0;  // offset of the cell's top-left corner from the drawing position
  int16_t Y = 0;
  uint32_t HasBitmap = 0;  // non-zero when the cell has a bitmap
  uint16_t Flags = 0;      // kCellOpaqueFlags both set: 8-bit cell without transparent index 0
  int64_t DataOffset = 0;  // of the cell's bitmap image, from the start of the cell data block
};

inline constexpr uint16_t kCellOpaqueFlags = 0x30;

// Where a cell's pixels lie in the cell data block, checked against the block when it is loaded.
struct AnimCellImage {
  int32_t Width = 0;
  int32_t Height = 0;
  int32_t BitsPerPixel = 0;  // 8 or 32
  int32_t Stride = 0;        // bytes per row
  size_t PaletteOffset = 0;  // 8-bit cells: 256 four-byte entries (blue, green, red, unused)
  size_t PixelOffset = 0;    // bottom row first
};

// The cell bank.
class TDBL {
 public:
  int Version = 1;
  uint32_t CellCount = 0;
  std::vector<AnimCellRecord> Records;  // CellCount entries (the end record is not kept)
  std::vector<uint8_t> Data;            // the cell data block

  // The checked image of a cell; none when the index is out of range, the record says there is no
  // bitmap, or the bitmap image does not lie wholly inside the data block.
  const AnimCellImage* Image(int cell) const;
  const AnimCellRecord* Record(int cell) const;
  bool Opaque(int cell) const;
  // Recomputes the images from Records and Data (after loading or building).
  void CheckImages();

 private:
  std::vector<std::optional<AnimCellImage>> images_;
};

// ---- The file (anim_bal.cpp) ----

class TBal {
 public:
  TBal() = default;
  TBal(const TBal&) = delete;
  TBal& operator=(const TBal&) = delete;

  // Reads a file at the handle's position and closes the handle; false, with the handle left
  // open, when the magic is not "BAL0". `size` bounds the file (0: up to the end of the
  // underlying file). A bad "ANM" or "DB0" block ends loading with what was read so far (false,
  // handle closed). `closed`, when given, tells whether the handle was closed.
  bool Load(platform::FileHandle handle, uint32_t size = 0, bool* closed = nullptr);
  // The same from bytes in memory.
  bool LoadFromBytes(std::span<const uint8_t> bytes);

  // Index in the pattern or sequence names, comparing ASCII letters without case; -1 when absent.
  int FindPattern(std::string_view name) const;
  int FindSequence(std::string_view name) const;

  // Reference counting for objects made with new: Release deletes the file when the count drops
  // to 0 or below.
  void AddRef() { ++RefCount; }
  void Release();

  // The rectangle of a cell placed at (x, y) (cell offset included); false when the cell has no
  // usable bitmap. Right and bottom are exclusive.
  bool CellBounds(int cell, int32_t x, int32_t y, int32_t& left, int32_t& top, int32_t& right, int32_t& bottom) const;
  const AnimPattern* Pattern(int index) const;
  const AnimSequence* Sequence(int index) const;

  std::vector<std::string> PatternNames;
  std::vector<std::string> SequenceNames;
  int PatternCount = 0;
  int SequenceCount = 0;
  std::string Name;  // name in the compositor's registry
  int RefCount = 1;
  TDBL Cells;
  TAnm Anim;

 private:
  ~TBal() = default;  // only through Release
  friend struct BalDeleter;
  void FillNames();
};

// Deletes a TBal whatever its count (for owners that hold it outside reference counting).
struct BalDeleter {
  void operator()(TBal* bal) const { delete bal; }
};

// ---- Running instances (anim_bal.cpp) ----

// The command whose picture is on the screen: its place in the file and its words.
struct ShownCommand {
  int Sequence = -1;
  int Position = -1;
  AnimCommand Command;
};

struct SOANM {
  SOANM() = default;
  ~SOANM();
  SOANM(const SOANM&) = delete;
  SOANM& operator=(const SOANM&) = delete;

  // Attaches the file and takes a reference (releasing the file attached before).
  void SetBal(TBal* bal);
  // "file.sequence": FileName before the first '.', SeqName after it; no '.': SeqName is the
  // whole name and FileName empty. FullName is always the whole name.
  void SetName(std::string_view name);

  TBal* Bal = nullptr;
  std::string FullName = "0";
  std::string SeqName = "0";
  std::string FileName;
  int32_t X = 0;
  int32_t Y = 0;
  int32_t Sequence = 0;
  int32_t Position = -1;  // next command; -1 when stopped
  int32_t Wait = 0;       // frames left before the next command
  std::optional<ShownCommand> Shown;
  std::optional<AnimCommand> Current;  // the command read last
};

// ---- Writing files (anim_bal.cpp, anim_anm.cpp, anim_db0.cpp) ----

// A cell to write: its record fields and its pixels.
struct AnimCellSource {
  int16_t X = 0;
  int16_t Y = 0;
  bool Opaque = false;       // 8-bit cells: index 0 is painted too
  int32_t BitsPerPixel = 0;  // 8 or 32; 0: a cell without a bitmap
  int32_t Width = 0;
  int32_t Height = 0;
  std::array<uint32_t, 256> Palette{};  // 8-bit: 0x00RRGGBB
  std::vector<uint8_t> Pixels;          // top row first; 8-bit: indices; 32-bit: blue, green, red, alpha
};

struct AnimFileContent {
  std::vector<AnimCellSource> Cells;
  std::vector<AnimPattern> Patterns;
  std::vector<AnimSequence> Sequences;
};

// The bitmap file image of one cell (file header, info header, colour table, bottom-up rows).
std::vector<uint8_t> BuildCellImage(const AnimCellSource& cell);

// A complete "BAL0" file. `anm_version` 0 to 9, `db0_version` 0 to 9. Empty, with `error` set,
// when the content cannot be stored in those versions (names too long, cell indices or command
// words too large for an old layout, sizes beyond the format's fields).
std::vector<uint8_t> WriteBal(const AnimFileContent& content, int anm_version, int db0_version,
                              std::string* error = nullptr);

}  // namespace tessel
