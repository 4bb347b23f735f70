// Fuzzes system-file loading: the input is the file's bytes; every field is read back and the image
// must come out with its magic and every number in range.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "screens/system_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tessel;
  SystemFile file;
  file.LoadBytes({data, size}, size % 2 == 1);
  if (file.Number(SystemField::kMagic) != kSystemFileFields[0].default_value) std::abort();
  for (size_t i = 0; i < kSystemFileFields.size(); ++i) {
    const SystemFileField& f = kSystemFileFields[i];
    auto field = static_cast<SystemField>(i);
    if (f.kind == SystemFieldKind::kNumber && file.Number(field) > f.max_value) std::abort();
    if (f.kind == SystemFieldKind::kText && file.Text(field).size() >= f.size) std::abort();
  }
  ScenarioMarks marks;
  file.CopyMarksTo(marks);
  file.CopyMarksFrom(marks);
  return 0;
}
