// The scenario decompiler: record files (and the name tables) back to ".tss" source that compiles
// to the same bytes.
#pragma once
#include <cstdint>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "toolkit/scenario_compiler.h"

namespace tessel::scc {

struct DecompileTables {
  std::vector<TableEntry> flags;      // names used for flag slots
  std::vector<TableEntry> registers;  // names used for register slots
  bool declare = false;               // write "@defflag"/"@defreg" lines for every entry first
};

// Source text for one scenario file. Records are written as messages, labels and commands where
// that gives back the same bytes, else as "@raw"; the file's end is described exactly.
// `message_ids` collects the ids written as "#id" (shared across the files of one archive): a read
// mark whose number is already taken is written as "@readmark" so that the ids stay unique.
std::string DecompileFile(std::span<const uint8_t> bytes, const DecompileTables& tables,
                          std::set<uint32_t>* message_ids = nullptr);

// One decompiled archive: sources in entry order (the first one declares the table names).
struct DecompiledArchive {
  bool ok = false;
  std::string error;
  std::vector<std::pair<std::string, std::string>> files;  // UTF-8 file name ("name.tss"), source
};
DecompiledArchive DecompileArchive(const std::string& archive_path);

}  // namespace tessel::scc
