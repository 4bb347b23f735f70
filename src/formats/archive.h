// "ARCG" archives: TArcLoad finds entries by "folder\file" name in a directory kept in memory and
// hands out a read handle positioned at the entry; WriteArchive builds an archive.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/file_io.h"
#include "platform/message_box.h"

namespace tessel {

inline constexpr uint32_t kArchiveVersion = 0x10000;  // major 1, minor 0
inline constexpr size_t kArchiveHeaderSize = 32;
// Folder and file parts of a name are each at most this many bytes.
inline constexpr size_t kArchiveMaxNamePart = 127;

// One entry as the directory describes it (for listing and extraction).
struct ArchiveListing {
  std::string Name;  // CP932 "folder\file", or just "file" for the folder with the empty name
  uint32_t Offset = 0;
  uint32_t Size = 0;
  int Index = 0;  // position within its folder's file table
};

class TArcLoad {
 public:
  // Messages for missing entries go to `messages`; with none (tools) they are not shown.
  explicit TArcLoad(platform::MessageBox* messages = nullptr);
  ~TArcLoad();  // frees the directory; does not close Handle
  TArcLoad(const TArcLoad&) = delete;
  TArcLoad& operator=(const TArcLoad&) = delete;

  // Reads the header and keeps the directory; the file is closed again before returning.
  bool OpenArchive(const std::string& path);
  // `name` is CP932 bytes, "folder\file". On success Handle is a fresh handle at the entry's data.
  bool OpenEntry(std::string_view name, bool report);
  // Index of the entry within its folder, or -1 (silently); on success the handle stays open.
  int FindEntryIndex(std::string_view name);
  // Reads from Handle; does not stop at the entry's end. Bytes read or -1.
  long Read(void* buffer, size_t count);
  void CloseEntry();
  // Forgets the entry and its handle without closing it (a consumer took the handle over).
  void ReleaseEntry();

  // Every entry in directory order; empty optional when the directory is malformed.
  std::optional<std::vector<ArchiveListing>> ListEntries() const;

  std::string ArchivePath;
  platform::FileHandle Handle = platform::kInvalidHandle;
  uint32_t EntrySize = 0;
  uint32_t EntryOffset = 0;
  uint8_t Header[kArchiveHeaderSize] = {};
  std::vector<uint8_t> Directory;
  std::string RequestedName;
  int EntryIndex = 0;

 private:
  struct Found {
    uint32_t Offset;
    uint32_t Size;
    int Index;
  };
  std::optional<Found> Lookup(std::string_view name) const;
  void Report(std::string_view message, std::string_view name) const;

  platform::MessageBox* messages_;
  uint64_t archive_size_ = 0;  // size of the archive file when it was opened
};

// Splits "folder\file" at its last backslash that is a character of its own (the second byte of a
// two-byte CP932 character may be 0x5C). No backslash: empty folder part.
std::pair<std::string_view, std::string_view> SplitEntryName(std::string_view name);

// One entry to write: CP932 name "folder\file" (a name without "\" goes to the folder with the
// empty name) and its bytes.
struct ArchiveEntry {
  std::string Name;
  std::vector<uint8_t> Data;
};

// Builds a complete archive image; entries keep their order within each folder, folders appear in
// the order of their first entry (folder names differing only in ASCII case are one folder, spelt
// as first seen). Fails (empty) when a folder or file name exceeds 127 bytes or holds a zero byte,
// there are more than 65535 folders, or the image would pass 4 GiB.
std::vector<uint8_t> WriteArchive(const std::vector<ArchiveEntry>& entries);

}  // namespace tessel
