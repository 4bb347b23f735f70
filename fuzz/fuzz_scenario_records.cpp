// Fuzzes the scenario record decoder and the decompiler: every framed record is decoded within its
// bytes and must encode back to itself; the decompiled source must compile to the input bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "scenario/records/command_table.h"
#include "toolkit/scenario_compiler.h"
#include "toolkit/scenario_decompiler.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const uint8_t> bytes(data, size);
  for (size_t pos = 0; pos < size;) {
    tessel::DecodeResult r = tessel::DecodeRecord(bytes.subspan(pos));
    if (r.length < 2 || r.length > size - pos) break;
    if (r.ok()) {
      tessel::EncodeResult e = tessel::EncodeRecord(r.record);
      if (!e.ok() || !std::equal(e.bytes.begin(), e.bytes.end(), data + pos, data + pos + r.length)) std::abort();
    }
    pos += r.length;
  }
  std::string source = tessel::scc::DecompileFile(bytes, {});
  tessel::scc::CompileOptions options;
  options.check_targets = false;
  tessel::scc::CompileOutput out = tessel::scc::Compile({{"fuzz.tss", source, "fuzz"}}, options);
  if (!out.ok || out.files.size() != 1) std::abort();
  const auto& back = out.files[0].bytes;
  if (back.size() != size || !std::equal(back.begin(), back.end(), data)) std::abort();
  return 0;
}
