// Fuzzes picture-set loading: the input is the set's file; every part is decoded (eagerly or
// through the lazy cache, as the header's total size decides) and looked up by name.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "formats/picture_set.h"
#include "platform/memory_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tessel;
  int fd = platform::OpenMemoryFile({data, size});
  if (fd < 0) return 0;
  // Lazy parts reopen the set's file by path; a second descriptor keeps the memory file alive.
  int keep = ::dup(fd);
  std::string path = "/proc/self/fd/" + std::to_string(keep);
  {
    TMBF set;
    set.Load(path, fd);
    for (int i = 0; i < set.PartCount(); ++i) set.Part(i);
    for (int i = set.PartCount() - 1; i >= 0; --i) {
      const TDIBUnit* unit = set.FindPart(set.Parts[static_cast<size_t>(i)].Name);
      if (unit && unit->HasImage && unit->Width > 0 && unit->Height > 0) {
        volatile uint8_t sink = *unit->RowStart(unit->Height - 1);
        (void)sink;
      }
    }
    set.FindPart("no such part");
    set.Part(-1);
    set.Part(set.PartCount());
  }
  if (keep >= 0) ::close(keep);
  return 0;
}
