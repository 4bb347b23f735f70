// Fuzzes the archive reader: the input is an archive file (held in a memfd), opened and searched.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "formats/archive.h"
#include "platform/memory_file.h"
#include "platform/message_box.h"

namespace {

class QuietBox : public tessel::platform::MessageBox {
 public:
  void ShowMessage(std::string_view, std::string_view) override {}
  bool AskOkCancel(std::string_view, std::string_view, bool default_ok) override { return default_ok; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int fd = tessel::platform::OpenMemoryFile({data, size});
  if (fd < 0) return 0;
  QuietBox box;
  {
    tessel::TArcLoad arc(&box);
    if (arc.OpenArchive("/proc/self/fd/" + std::to_string(fd))) {
      static const char* const kNames[] = {"DATA\\Cursor.bal",   "data\\a", "FlgTbl", "\\x", "SE\\A1_19288",
                                           "\x83\x5C\\\x83\x41", "a\\b\\c", ""};
      for (const char* name : kNames) {
        if (arc.OpenEntry(name, true)) {
          uint8_t buf[16];
          arc.Read(buf, arc.EntrySize < sizeof buf ? arc.EntrySize : sizeof buf);
          arc.CloseEntry();
        }
        if (arc.FindEntryIndex(name) >= 0) arc.CloseEntry();
      }
      if (auto list = arc.ListEntries()) {
        // Listed names are looked up again (the first of duplicates is the one found).
        for (size_t i = 0; i < list->size() && i < 8; ++i)
          if (arc.FindEntryIndex((*list)[i].Name) >= 0) arc.CloseEntry();
      }
    }
  }
  close(fd);
  return 0;
}
