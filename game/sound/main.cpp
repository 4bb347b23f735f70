// tessel-game-sound: makes the sample game's music tracks (Ogg Vorbis) and effect clips, and encodes
// the spoken voice lines (WAV from espeak-ng) to Ogg Vorbis.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "sound.h"

namespace {

namespace fs = std::filesystem;
using namespace tessel::gamesound;

// Music is encoded at a higher Vorbis quality than effect clips and encoded voice lines; both
// values lie within the -0.1 .. 1 range EncodeOgg accepts.
constexpr float kMusicQuality = 0.3f;
constexpr float kClipQuality = 0.2f;

bool WriteFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
  // An empty vector is what EncodeOgg returns on an encoder error, so it counts as a failed write
  // and no file is created.
  if (bytes.empty()) return false;
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // The stream state covers both a failed open and a failed write.
  return static_cast<bool>(out);
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "tessel-game-sound: %s\n", message.c_str());
  return 1;
}

int Make(const fs::path& out_dir) {
  std::error_code ec;
  // A failure here is ignored on purpose; a folder that cannot be made shows up as the first
  // failed write instead.
  fs::create_directories(out_dir, ec);
  for (const Track& track : ComposeTracks()) {
    const fs::path path = out_dir / (track.name + ".ogg");
    if (!WriteFile(path, EncodeOgg(track.pcm, kMusicQuality))) return Fail("cannot write " + path.string());
  }
  for (const Effect& effect : MakeEffects()) {
    // u8path reads the effect's name as UTF-8, since some effect names hold non-ASCII characters.
    const fs::path path = out_dir / fs::u8path(effect.file);
    // The extension picks the format: "chime.ogg" is encoded as Ogg Vorbis, "click.wav" as 16-bit
    // WAV.
    const bool ogg = path.extension() == ".ogg";
    if (!WriteFile(path, ogg ? EncodeOgg(effect.pcm, kClipQuality) : EncodeWav(effect.pcm)))
      return Fail("cannot write " + path.string());
  }
  return 0;
}

int Encode(const std::string& in, const std::string& out) {
  std::ifstream file(in, std::ios::binary);
  if (!file) return Fail("cannot read " + in);
  // The extra parentheses keep this from parsing as a function declaration.
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::string error;
  auto pcm = DecodeWav(bytes, &error);
  if (!pcm) return Fail(in + ": " + error);
  // A well-formed WAV with no samples is refused rather than encoded.
  if (pcm->samples.empty()) return Fail(in + ": no samples");
  if (!WriteFile(out, EncodeOgg(*pcm, kClipQuality))) return Fail("cannot write " + out);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  // Exit codes are 0 on success, 1 on a failed read or write, and 2 on a usage error; "--help"
  // alone prints the usage to stdout and returns 0.
  if (args.size() == 2 && args[0] == "make") return Make(args[1]);
  if (args.size() == 3 && args[0] == "encode") return Encode(args[1], args[2]);
  std::fprintf(args.size() == 1 && args[0] == "--help" ? stdout : stderr,
               "usage: tessel-game-sound make OUTDIR          music tracks and effect clips into OUTDIR\n"
               "       tessel-game-sound encode IN.wav OUT.ogg  a 16-bit PCM WAV file to Ogg Vorbis\n");
  return args.size() == 1 && args[0] == "--help" ? 0 : 2;
}
