// Picture sets ("MBF0", ".mbf"): TMBF reads a base picture and named parts from an open handle,
// decoding small sets at once and large ones part by part; WritePictureSet builds a set.
//
// File layout (little-endian): a 32-byte header (magic, part count, end of the name table, flags
// with bit 0 = base picture present, total size), the name table (one record per picture: length
// byte, one spare byte, zero-terminated CP932 name), then one "BM"/"BC" picture record per picture
// whose bfSize is the record's length.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/dib_unit.h"
#include "formats/picture_writer.h"
#include "platform/file_io.h"

namespace tessel {

inline constexpr size_t kPictureSetHeaderSize = 32;
inline constexpr uint32_t kPictureSetBaseFlag = 1;  // flags bit 0: a base picture precedes the parts
// Longest part name a name record can carry (its length byte is signed: 2 + name + zero <= 127).
inline constexpr size_t kMaxPictureSetNameBytes = 124;

// One part of a set.
struct tagUNITCASH {
  std::unique_ptr<TDIBUnit> Unit;  // decoded part; none while not decoded (lazy sets)
  int32_t Index = 0;
  int32_t FilePos = 0;  // absolute file position of the part's picture record
  std::string Name;     // CP932
};

class TMBF {
 public:
  TMBF();
  ~TMBF();
  TMBF(const TMBF&) = delete;
  TMBF& operator=(const TMBF&) = delete;

  // Reads the set at the handle's current position and closes the handle on every path.
  // `archive_path` names the file that holds the set (lazy parts are read from it again).
  // `size`, when not 0, is the number of bytes the set may occupy from that position (an archive
  // entry's size); otherwise the set may reach the end of the file. Returns false on a wrong magic
  // or a damaged header (the set stays empty); a damaged record later in the file ends the set
  // there, keeping the parts read before it (true).
  bool Load(const std::string& archive_path, platform::FileHandle handle, uint32_t size = 0);

  int PartCount() const { return static_cast<int>(Parts.size()); }
  // The decoded part, or none for an index outside 0 .. count-1. In a lazy set a later decode of
  // another part may destroy the unit returned here.
  TDIBUnit* Part(int index);
  // First part whose name equals `name` byte for byte (case matters), decoded as by Part.
  TDIBUnit* FindPart(std::string_view name);

  std::vector<tagUNITCASH> Parts;
  std::unique_ptr<TDIBUnit> Base;  // base picture, or none
  std::string Name;                // the set's key in the compositor's registry
  std::string ArchivePath;
  int32_t CachedCount = 0;                        // lazily decoded parts held, 0 .. 4
  std::array<int32_t, 4> Recent{-1, -1, -1, -1};  // indices of the decoded parts, most recent use first
  bool Lazy = false;
  uint32_t LazyThreshold = 4718592;  // total size (bytes) from which parts are decoded on demand

 private:
  void Reset();
  TDIBUnit* DecodeLazy(tagUNITCASH& part);
};

// One picture to put into a set: either a unit, encoded here in `Format`, or a complete encoded
// "BM"/"BC" picture record.
struct PictureSetEntry {
  std::string Name;                // CP932, at most kMaxPictureSetNameBytes, no zero byte
  const TDIBUnit* Unit = nullptr;  // encoded with Format when set
  PictureFormat Format = PictureFormat::BC;
  std::vector<uint8_t> Encoded;  // used when Unit is none
};

// Builds a whole set (header with the total size, name table, pictures). Empty on failure: a name
// that is too long or holds a zero byte, a picture that cannot be encoded, an encoded record that
// is not "BM"/"BC" or whose bfSize is not its length, or a set larger than 4 GB.
std::vector<uint8_t> WritePictureSet(const std::optional<PictureSetEntry>& base,
                                     const std::vector<PictureSetEntry>& parts);

}  // namespace tessel
