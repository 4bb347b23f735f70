// "ARCG" archives: TArcLoad finds entries by "folder\file" name in a directory kept in memory and
// hands out a read handle positioned at the entry; WriteArchive builds an archive.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_io.h"
#include "platform/message_box.h"

namespace tessel {

class TArcLoad {
 public:
  // Messages for missing entries go to `messages` (the process default when none is given).
  explicit TArcLoad(platform::MessageBox* messages = nullptr);
  ~TArcLoad();  // frees the directory; does not close Handle
  TArcLoad(const TArcLoad&) = delete;
  TArcLoad& operator=(const TArcLoad&) = delete;

  bool OpenArchive(const std::string& path);
  // `name` is CP932 bytes, "folder\file".
  bool OpenEntry(std::string_view name, bool report);
  int FindEntryIndex(std::string_view name);
  long Read(void* buffer, size_t count);
  void CloseEntry();
  void ReleaseEntry();

  std::string ArchivePath;
  platform::FileHandle Handle = platform::kInvalidHandle;
  uint32_t EntrySize = 0;
  uint32_t EntryOffset = 0;
  uint8_t Header[32] = {};
  std::vector<uint8_t> Directory;
  std::string RequestedName;
  int EntryIndex = 0;

 private:
  platform::MessageBox* messages_;
};

// One entry to write: CP932 name "folder\file" (a name without "\" goes to the folder with the
// empty name) and its bytes.
struct ArchiveEntry {
  std::string Name;
  std::vector<uint8_t> Data;
};

// Builds a complete archive image; entries keep their order within each folder, folders appear in
// the order of their first entry. Fails (empty) when a folder or file name exceeds 127 bytes.
std::vector<uint8_t> WriteArchive(const std::vector<ArchiveEntry>& entries);

}  // namespace tessel
