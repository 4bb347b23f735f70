// tessel-scc: compiles scenario sources (".tss") into "tessel.scb" or raw record files, decompiles
// them back, writes stable message ids into sources, and lists the command set.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/text.h"
#include "scenario/records/command_table.h"
#include "toolkit/cli.h"
#include "toolkit/scenario_compiler.h"
#include "toolkit/scenario_decompiler.h"

namespace fs = std::filesystem;
using namespace tessel;

namespace {

constexpr const char* kTool = "tessel-scc";

void PrintHelp() {
  std::printf(
      "usage:\n"
      "  tessel-scc compile [options] OUT.scb SRC.tss...   build the scenario archive (files, FlgTbl, RegTbl)\n"
      "  tessel-scc compile-file [options] OUT SRC.tss     compile one file to raw record bytes\n"
      "  tessel-scc decompile IN.scb OUTDIR                 sources of every entry, plus OUTDIR/scenario.list\n"
      "  tessel-scc decompile IN [OUT.tss]                  source of one raw scenario file (stdout without OUT)\n"
      "  tessel-scc ids SRC.tss...                          write a #id into every message that has none\n"
      "  tessel-scc commands                                list every command with its arguments\n"
      "options:\n"
      "  --list FILE        read source paths from FILE (one a line, relative to FILE's folder)\n"
      "  --strict           warnings are errors\n"
      "  --no-target-check  missing labels and files in targets are warnings, not errors\n"
      "  --voices FILE.idx  the voice pack's index (written by tessel-vpk build), which\n"
      "                     \"@voice clip CLASS NAME\" takes each clip's offset and size from\n"
      "Sources are UTF-8; the language is described in docs/scenario-language.md.\n");
}

// rfind(..., 0) == 0 tests for a prefix. A leading UTF-8 byte order mark is removed, so a source
// with or without it reads the same.
std::optional<std::string> ReadText(const std::string& path) {
  auto bytes = tools::ReadWholeFile(path);
  if (!bytes) return std::nullopt;
  std::string text(bytes->begin(), bytes->end());
  if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
  return text;
}

// Each line that is neither empty nor "#" is joined to the list file's folder, and a trailing '\r'
// is removed first. An absolute line replaces that folder under std::filesystem's "/". Paths are
// appended, so several --list options add up.
bool ReadList(const std::string& list, std::vector<std::string>& paths) {
  std::ifstream in(list);
  if (!in) return false;
  fs::path base = fs::path(list).parent_path();
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    paths.push_back((base / line).string());
  }
  return true;
}

// Loading stops at the first unreadable path, after reporting it; the sources read before it stay
// in out.
bool LoadSources(const std::vector<std::string>& paths, std::vector<scc::SourceFile>& out) {
  for (const std::string& p : paths) {
    auto text = ReadText(p);
    if (!text) {
      tools::Fail(kTool, "cannot read " + p);
      return false;
    }
    out.push_back({p, std::move(*text), ""});
  }
  return true;
}

void PrintDiagnostics(const std::vector<scc::Diagnostic>& diags) {
  for (const scc::Diagnostic& d : diags) std::fprintf(stderr, "%s\n", d.ToString().c_str());
}

// If --voices or --list is the last argument and has no value, it falls to the "--" branch and is
// reported as an unknown option.
int Compile(std::vector<std::string> args, bool one_file) {
  scc::CompileOptions options;
  std::vector<std::string> positional;
  std::vector<std::string> listed;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--strict") {
      options.strict = true;
    } else if (args[i] == "--no-target-check") {
      options.check_targets = false;
    } else if (args[i] == "--voices" && i + 1 < args.size()) {
      auto text = ReadText(args[++i]);
      if (!text) return tools::Fail(kTool, "cannot read voice index " + args[i]);
      VoicePackIndex index = ReadVoicePackIndex(*text);
      if (!index.ok()) return tools::Fail(kTool, args[i] + ": " + index.error);
      options.voice_clips = std::move(index.entries);
    } else if (args[i] == "--list" && i + 1 < args.size()) {
      if (!ReadList(args[++i], listed)) return tools::Fail(kTool, "cannot read list " + args[i]);
    } else if (args[i].rfind("--", 0) == 0) {
      return tools::Fail(kTool, "unknown option " + args[i]);
    } else {
      positional.push_back(args[i]);
    }
  }
  if (positional.empty()) return tools::Fail(kTool, "no output file given (see --help)");
  const std::string out_path = positional[0];
  // Sources are taken in order: the positional ones first, then every listed one.
  std::vector<std::string> paths(positional.begin() + 1, positional.end());
  paths.insert(paths.end(), listed.begin(), listed.end());
  if (paths.empty()) return tools::Fail(kTool, "no source files given");
  if (one_file && paths.size() != 1) return tools::Fail(kTool, "compile-file takes exactly one source");
  // compile-file has a single source, so checks against other files are turned off.
  if (one_file) options.check_other_files = false;
  std::vector<scc::SourceFile> sources;
  if (!LoadSources(paths, sources)) return 1;
  scc::CompileOutput out = scc::Compile(sources, options);
  // Diagnostics are printed even on success, since they may be warnings only.
  PrintDiagnostics(out.diagnostics);
  if (!out.ok) return tools::Fail(kTool, "compilation failed");
  // compile-file writes the first compiled file's raw bytes; compile builds the whole archive.
  std::vector<uint8_t> bytes = one_file ? out.files[0].bytes : scc::BuildArchive(out);
  if (bytes.empty()) return tools::Fail(kTool, "the archive writer refused an entry name");
  if (!tools::WriteWholeFile(out_path, bytes)) return tools::Fail(kTool, "cannot write " + out_path);
  return 0;
}

int Decompile(const std::vector<std::string>& args) {
  if (args.empty() || args.size() > 2) return tools::Fail(kTool, "decompile IN [OUT] (see --help)");
  auto bytes = tools::ReadWholeFile(args[0]);
  if (!bytes) return tools::Fail(kTool, "cannot read " + args[0]);
  const bool archive = bytes->size() >= 4 && std::equal(bytes->begin(), bytes->begin() + 4, "ARCG");
  if (!archive) {
    std::string source = scc::DecompileFile(*bytes, {});
    if (args.size() == 1) {
      std::fwrite(source.data(), 1, source.size(), stdout);
      return 0;
    }
    if (!tools::WriteWholeFile(args[1], std::vector<uint8_t>(source.begin(), source.end())))
      return tools::Fail(kTool, "cannot write " + args[1]);
    return 0;
  }
  if (args.size() != 2) return tools::Fail(kTool, "decompiling an archive needs an output folder");
  // The archive is opened again by its path; the bytes read above serve only to detect the kind.
  scc::DecompiledArchive out = scc::DecompileArchive(args[0]);
  if (!out.ok) return tools::Fail(kTool, out.error);
  std::error_code ec;
  // The error code is not checked here, so a folder that cannot be made shows up as a failure of
  // the first write.
  fs::create_directories(args[1], ec);
  std::string list;
  for (const auto& [name, source] : out.files) {
    if (!tools::WriteWholeFile((fs::path(args[1]) / name).string(), std::vector<uint8_t>(source.begin(), source.end())))
      return tools::Fail(kTool, "cannot write " + name);
    // scenario.list names the entries in the order of out.files, one a line and relative to the
    // folder, which is the form --list reads back.
    list += name + "\n";
  }
  if (!tools::WriteWholeFile((fs::path(args[1]) / "scenario.list").string(),
                             std::vector<uint8_t>(list.begin(), list.end())))
    return tools::Fail(kTool, "cannot write scenario.list");
  return 0;
}

// result.texts matches sources by index. Only files whose text changed are rewritten.
int Ids(const std::vector<std::string>& paths) {
  if (paths.empty()) return tools::Fail(kTool, "ids needs source files");
  std::vector<scc::SourceFile> sources;
  if (!LoadSources(paths, sources)) return 1;
  scc::IdAssignment result = scc::AssignMessageIds(sources);
  PrintDiagnostics(result.diagnostics);
  // On any error, no file is written at all.
  if (!result.ok) return tools::Fail(kTool, "no ids written");
  for (size_t i = 0; i < sources.size(); ++i) {
    if (result.texts[i] == sources[i].text) continue;
    if (!tools::WriteWholeFile(paths[i], std::vector<uint8_t>(result.texts[i].begin(), result.texts[i].end())))
      return tools::Fail(kTool, "cannot write " + paths[i]);
  }
  std::fprintf(stderr, "%s: %d message id(s) written\n", kTool, result.assigned);
  return 0;
}

int Commands() {
  // Each row shows its code first. sub >= 0 prints the sub code, kAnySubCode prints "other", a
  // printable opcode prints as a character and anything else as hex: 0x41 gives 'A' and 0x05 gives
  // 0x05.
  for (const CommandSpec& row : CommandTable()) {
    std::string line = "@" + std::string(row.name);
    if (!row.syntax.empty()) line += " " + std::string(row.syntax);
    char code[32];
    if (row.sub >= 0)
      std::snprintf(code, sizeof code, "'.' %d", row.sub);
    else if (row.sub == kAnySubCode)
      std::snprintf(code, sizeof code, "'.' other");
    else if (row.opcode >= 0x20 && row.opcode < 0x7F)
      std::snprintf(code, sizeof code, "'%c'", row.opcode);
    else
      std::snprintf(code, sizeof code, "0x%02X", row.opcode);
    // The code and command columns are left-aligned to widths 12 and 60, followed by the summary.
    std::printf("%-12s %-60s %s\n", code, line.c_str(), std::string(row.summary).c_str());
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // args leaves out the program name, and the command is removed from it before dispatch.
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty() || args[0] == "--help" || args[0] == "-h") {
    PrintHelp();
    // No arguments give exit 1; an explicit help request gives exit 0.
    return args.empty() ? 1 : 0;
  }
  const std::string command = args[0];
  args.erase(args.begin());
  if (command == "compile") return Compile(args, false);
  if (command == "compile-file") return Compile(args, true);
  if (command == "decompile") return Decompile(args);
  if (command == "ids") return Ids(args);
  if (command == "commands") return Commands();
  return tools::Fail(kTool, "unknown command '" + command + "' (see --help)");
}
