// tessel-vpk: builds the voice pack "tessel.vpk" with its index and lists an index.
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "formats/music_file.h"
#include "formats/voice_pack.h"
#include "toolkit/cli.h"

namespace {

namespace fs = std::filesystem;
using tessel::tools::Fail;

// Tool name that Fail puts before every error message and that RunToolCommands puts before command
// errors.
constexpr std::string_view kTool = "tessel-vpk";
// Build appends this suffix to OUT to name the index, and List strips it from an index path to
// find the pack: "tessel.vpk" gives "tessel.vpk.idx", and the reverse.
constexpr std::string_view kIndexSuffix = ".idx";

constexpr const char* kUsage =
    "usage: tessel-vpk build OUT CLIP...\n"
    "       tessel-vpk list FILE.idx\n"
    "\n"
    "build  writes the voice pack OUT (a header with each clip's offset, size and name id, then the\n"
    "       clips end to end in the order given) and its\n"
    "       index OUT.idx: one line \"name<TAB>offset<TAB>size\" per clip, the name being the clip's\n"
    "       file name without folder and extension (UTF-8). Every clip must be Ogg (\"OggS\") or\n"
    "       WAV (\"RIFF\"..\"WAVE\"); a name used twice is refused.\n"
    "list   checks the index and prints its lines; when the pack (FILE without \".idx\") lies\n"
    "       beside it, also checks that the pack holds exactly these clips at these places.\n"
    "\n"
    "Each command accepts --help.\n";

// Every clip is read and checked before anything is written, so a missing or non-audio clip leaves
// OUT and its index untouched. The pack is written first and the index second. Returns 0 on
// success or Fail's exit code 1.
int Build(const std::string& out, const std::vector<std::string>& paths) {
  std::vector<tessel::VoiceClip> clips;
  for (const std::string& path : paths) {
    auto bytes = tessel::tools::ReadWholeFile(path);
    if (!bytes) return Fail(kTool, "cannot read " + path);
    if (!tessel::IsOggData(*bytes) && !tessel::IsWaveData(*bytes))
      return Fail(kTool, "neither Ogg (\"OggS\") nor WAV (\"RIFF\"..\"WAVE\"): " + path);
    // The clip's name is its file name without folder and last extension: "voices/a01.ogg" gives
    // "a01". The clips keep the order of the arguments.
    clips.push_back({fs::path(path).stem().string(), std::move(*bytes)});
  }
  std::string error;
  // On failure `error` holds the reason, and it becomes the tool's message unchanged.
  auto image = tessel::WriteVoicePack(clips, &error);
  if (!image) return Fail(kTool, error);
  // The index text is built from the image's own index entries, so its offsets and sizes are the
  // ones written into the pack.
  const std::string index = tessel::WriteVoicePackIndex(image->index);
  if (!tessel::tools::WriteWholeFile(out, image->pack)) return Fail(kTool, "cannot write " + out);
  const std::string index_path = out + std::string(kIndexSuffix);
  if (!tessel::tools::WriteWholeFile(index_path, std::vector<uint8_t>(index.begin(), index.end())))
    return Fail(kTool, "cannot write " + index_path);
  return 0;
}

// Fails if the index cannot be read or ReadVoicePackIndex rejects it. If the path ends in ".idx"
// and a regular file lies at the path without that suffix, the pack is also read. It must hold the
// same number of clips, and entry i of the index must match clip i of the pack in offset, size and
// name id. If no such pack exists, only the index is checked.
int List(const std::string& index_path) {
  auto text = tessel::tools::ReadWholeFile(index_path);
  if (!text) return Fail(kTool, "cannot read " + index_path);
  const tessel::VoicePackIndex index =
      tessel::ReadVoicePackIndex(std::string_view(reinterpret_cast<const char*>(text->data()), text->size()));
  if (!index.ok()) return Fail(kTool, index_path + ": " + index.error);
  if (index_path.ends_with(kIndexSuffix)) {
    const std::string pack_path = index_path.substr(0, index_path.size() - kIndexSuffix.size());
    // The error_code overload makes a failing status query count as "no pack beside it" instead of
    // throwing.
    std::error_code ec;
    if (fs::is_regular_file(pack_path, ec)) {
      auto pack = tessel::tools::ReadWholeFile(pack_path);
      if (!pack) return Fail(kTool, "cannot read " + pack_path);
      const tessel::VoicePackDirectory dir = tessel::ReadVoicePack(*pack);
      if (!dir.ok()) return Fail(kTool, pack_path + ": " + dir.error);
      if (dir.clips.size() != index.entries.size())
        return Fail(kTool, "the index lists " + std::to_string(index.entries.size()) + " clips, " + pack_path +
                               " holds " + std::to_string(dir.clips.size()));
      // The pack's directory names each clip by its id: an index of another build of the pack (its
      // clips in another order, or others) does not match it.
      for (size_t i = 0; i < index.entries.size(); ++i) {
        const tessel::VoicePackIndexEntry& e = index.entries[i];
        const tessel::VoicePackClip& clip = dir.clips[i];
        if (clip.offset != e.offset || clip.size != e.size || clip.id != tessel::VoiceClipId(e.name))
          return Fail(kTool, "clip '" + e.name + "' is not where " + pack_path + " holds it (another build?)");
      }
    }
  }
  // Prints the index as WriteVoicePackIndex formats the parsed entries, not the file's bytes as
  // they were read.
  std::fputs(tessel::WriteVoicePackIndex(index.entries).c_str(), stdout);
  return 0;
}

}  // namespace

// "build" needs OUT and at least one clip (minimum 2, no upper bound); "list" needs exactly one
// index path.
int main(int argc, char** argv) {
  const tessel::tools::ToolCommand commands[] = {
      {"build", 2, -1,
       [](const auto& args) {
         // args[0] is OUT and every later argument is a clip path.
         return Build(args[0], {args.begin() + 1, args.end()});
       }},
      {"list", 1, 1, [](const auto& args) { return List(args[0]); }},
  };
  return tessel::tools::RunToolCommands(kTool, kUsage, argc, argv, commands);
}
