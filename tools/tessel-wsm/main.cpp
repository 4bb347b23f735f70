// tessel-wsm: builds and lists the music file "tessel.wsm" from Ogg Vorbis tracks.
#include <charconv>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/music_file.h"
#include "toolkit/cli.h"

namespace {

using tessel::tools::Fail;

// Tool name that Fail puts before every error message.
constexpr std::string_view kTool = "tessel-wsm";

constexpr const char* kUsage =
    "usage: tessel-wsm build OUT [TRACK...]\n"
    "       tessel-wsm list FILE\n"
    "\n"
    "build  writes the music file OUT with one track per TRACK argument, in the order given:\n"
    "         FILE.ogg               the track numbered by its position among the arguments (1, 2, ...)\n"
    "         N=FILE.ogg             the track numbered N (1 .. 32767)\n"
    "         N=FILE.ogg@START:END   the same, looping from sample START back at sample END\n"
    "       Every file must be an Ogg stream (starting with \"OggS\"); a number used twice is refused.\n"
    "       With no TRACK, OUT is a music file without tracks.\n"
    "list   prints one line per track: number, offset, size, loop start and loop end, separated\n"
    "       by tabs (0 and 0: no loop).\n"
    "\n"
    "Each command accepts --help.\n";

// Accepts only a whole string of decimal digits that fits uint32_t: "12" gives 12, while "",
// "12a", "-1" and "4294967296" give empty. from_chars either stops early or reports the value out
// of range, and both cases are rejected.
std::optional<uint32_t> ParseNumber(std::string_view text) {
  uint32_t value = 0;
  if (text.empty()) return std::nullopt;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// One parsed TRACK argument. loop_start and loop_end stay 0 when no loop is given, which is the
// "no loop" pair that list prints.
struct TrackArgument {
  int32_t number = 0;
  std::string path;
  uint32_t loop_start = 0;
  uint32_t loop_end = 0;
};

// Parses "FILE", "N=FILE" or "N=FILE@START:END"; `position` (1-based) numbers a plain FILE.
std::optional<TrackArgument> ParseTrack(std::string_view arg, int position, std::string& why) {
  // Starts as the plain-FILE reading, numbered by its position with the whole argument as the
  // path. It is returned unchanged when there is no '=' or nothing numeric before it.
  TrackArgument track{position, std::string(arg), 0, 0};
  const size_t equals = arg.find('=');
  if (equals == std::string_view::npos) return track;
  const auto number = ParseNumber(arg.substr(0, equals));
  if (!number) return track;  // no leading number: the '=' belongs to the file name
  if (*number < tessel::kMusicTrackMin || *number > tessel::kMusicTrackMax) {
    why = "track number out of range 1..32767";
    return std::nullopt;
  }
  track.number = static_cast<int32_t>(*number);
  std::string_view rest = arg.substr(equals + 1);
  const size_t at = rest.rfind('@');
  if (at != std::string_view::npos) {
    const std::string_view range = rest.substr(at + 1);
    const size_t colon = range.find(':');
    const auto start = colon == std::string_view::npos ? std::nullopt : ParseNumber(range.substr(0, colon));
    const auto end = colon == std::string_view::npos ? std::nullopt : ParseNumber(range.substr(colon + 1));
    if (start && end) {
      if (!tessel::LoopPointsValid(*start, *end)) {
        why = "loop start must lie before loop end";
        return std::nullopt;
      }
      track.loop_start = *start;
      track.loop_end = *end;
      rest = rest.substr(0, at);
    }
  }
  // Reached for "5=" or "5=@0:100": a valid number with nothing left to name the file.
  if (rest.empty()) {
    why = "no file named";
    return std::nullopt;
  }
  track.path = std::string(rest);
  return track;
}

// Parses, checks and reads each argument in order and stops at the first problem, so OUT is
// written only when every track is acceptable. With no arguments WriteMusicFile receives an empty
// list.
int Build(const std::string& out, const std::vector<std::string>& args) {
  std::vector<tessel::MusicTrack> tracks;
  std::map<int32_t, std::string> used;  // track number -> the argument that took it
  for (size_t i = 0; i < args.size(); ++i) {
    std::string why;
    // The position is 1-based: a third argument written as plain "c.ogg" becomes track 3.
    auto track = ParseTrack(args[i], static_cast<int>(i + 1), why);
    if (!track) return Fail(kTool, "bad track argument '" + args[i] + "': " + why);
    // Only a positional number can exceed the maximum here, because ParseTrack already refuses
    // explicit numbers above it. The 32768th argument written as a plain FILE would be track
    // 32768.
    if (track->number > tessel::kMusicTrackMax)
      return Fail(kTool, "'" + args[i] + "' would be track " + std::to_string(track->number) + ", above 32767");
    // Clashes are caught across both forms: "a.ogg 1=b.ogg" claims track 1 twice. The map keeps
    // the first argument so the message can name both.
    auto [earlier, inserted] = used.emplace(track->number, args[i]);
    if (!inserted)
      return Fail(kTool, "track " + std::to_string(track->number) + " given twice: '" + earlier->second + "' and '" +
                             args[i] + "'");
    auto bytes = tessel::tools::ReadWholeFile(track->path);
    if (!bytes) return Fail(kTool, "cannot read " + track->path);
    if (!tessel::IsOggData(*bytes)) return Fail(kTool, "not an Ogg file (no \"OggS\" at the start): " + track->path);
    // The loop points are passed on as parsed. For a plain FILE they stay 0 and 0.
    tracks.push_back({track->number, track->loop_start, track->loop_end, std::move(*bytes)});
  }
  std::string error;
  auto image = tessel::WriteMusicFile(tracks, &error);
  if (!image) return Fail(kTool, error);
  if (!tessel::tools::WriteWholeFile(out, *image)) return Fail(kTool, "cannot write " + out);
  return 0;
}

// Prints one tab-separated line per directory entry, in the order ReadMusicFile returns them.
// Nothing is printed if the directory is rejected.
int List(const std::string& path) {
  auto bytes = tessel::tools::ReadWholeFile(path);
  if (!bytes) return Fail(kTool, "cannot read " + path);
  const tessel::MusicDirectory dir = tessel::ReadMusicFile(*bytes);
  if (!dir.ok()) return Fail(kTool, path + ": " + dir.error);
  for (const tessel::MusicTrackEntry& t : dir.tracks)
    std::printf("%d\t%u\t%u\t%u\t%u\n", t.number, t.offset, t.size, t.loop_start, t.loop_end);
  return 0;
}

}  // namespace

// "build" takes OUT and any number of tracks, including none (minimum 1, no upper bound).
int main(int argc, char** argv) {
  const tessel::tools::ToolCommand commands[] = {
      {"build", 1, -1,
       [](const auto& args) {
         return Build(args[0], {args.begin() + 1, args.end()});
       }},
      {"list", 1, 1, [](const auto& args) { return List(args[0]); }},
  };
  return tessel::tools::RunToolCommands(kTool, kUsage, argc, argv, commands);
}
