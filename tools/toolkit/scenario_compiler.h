// The scenario compiler: source files (UTF-8 ".tss") to scenario record files, the flag and register
// name tables "FlgTbl" and "RegTbl", and the "tessel.scb" archive; also message-id assignment.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formats/name_tables.h"
#include "formats/voice_pack.h"

namespace tessel::scc {

struct Diagnostic {
  std::string file;  // as given in SourceFile::path
  int line = 0;      // 1-based; 0 when the message concerns the whole file or build
  int column = 0;    // 1-based, in characters
  bool error = true;
  std::string message;
  std::string ToString() const;  // "file:line:column: error: message"
};

struct SourceFile {
  std::string path;   // shown in messages
  std::string text;   // UTF-8 source
  std::string entry;  // CP932 archive entry name; empty: the file name without folder and extension
};

struct CompileOptions {
  bool check_targets = true;      // missing labels and files in targets are errors (else warnings)
  bool strict = false;            // warnings count as errors
  bool check_other_files = true;  // check "@file" targets against the compiled files
  // The voice pack's index, which "@voice clip" names its clips from; none: that form is an error.
  std::optional<std::vector<VoicePackIndexEntry>> voice_clips = std::nullopt;
};

struct CompiledFile {
  std::string entry;  // CP932 entry name
  std::vector<uint8_t> bytes;
};

struct CompileOutput {
  bool ok = false;
  std::vector<CompiledFile> files;
  std::vector<TableEntry> flags;      // in table order
  std::vector<TableEntry> registers;  // in table order
  std::vector<Diagnostic> diagnostics;
};

CompileOutput Compile(const std::vector<SourceFile>& sources, const CompileOptions& options);

// The whole "tessel.scb" image: every compiled file, then "FlgTbl" and "RegTbl". Empty when the
// archive writer refuses a name.
std::vector<uint8_t> BuildArchive(const CompileOutput& output);

// The entry name of a source path: its file name without folder and extension, as CP932.
std::optional<std::string> EntryNameForPath(std::string_view path);

// Gives every message without "#id" the next free number (above every id in all the sources) and
// returns the rewritten sources (unchanged ones included), or diagnostics on parse errors.
struct IdAssignment {
  bool ok = false;
  std::vector<std::string> texts;  // one per source, rewritten
  int assigned = 0;
  std::vector<Diagnostic> diagnostics;
};
IdAssignment AssignMessageIds(const std::vector<SourceFile>& sources);

// Compiles one "@command" or "*label" line to its record bytes, names resolved through the given
// tables; empty when the line does not compile to exactly one record. The decompiler checks each
// line it writes with this.
std::optional<std::vector<uint8_t>> CompileCommandLine(std::string_view line, std::span<const TableEntry> flags,
                                                       std::span<const TableEntry> registers);

// Read marks exist for message numbers below this.
inline constexpr uint32_t kReadMarkCount = 131072;

}  // namespace tessel::scc
