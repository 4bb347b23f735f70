// The recording sound library's call lines.
#include "support/recording_sound_library.h"

namespace tessel::test {

// Matches are kept in recording order, and the prefix is compared with the whole line, so "Fade"
// matches FadeInWSM, FadeWSM and FadeOutWav lines alike.
std::vector<std::string> RecordingSoundLibrary::CallsStartingWith(std::string_view prefix) const {
  std::vector<std::string> found;
  for (const std::string& call : calls) {
    if (call.starts_with(prefix)) found.push_back(call);
  }
  return found;
}

// Each number is appended after one space: Line("FadeWSM", {0, 100, 5}) gives "FadeWSM 0 100 5",
// and an empty name gives " 0 100 5".
std::string RecordingSoundLibrary::Line(std::string_view name, std::initializer_list<int> numbers) {
  std::string line(name);
  for (int n : numbers) line += " " + std::to_string(n);
  return line;
}

// Text fields are joined with "|" rather than spaces, so a path or name that contains spaces still
// reads as one field.
int RecordingSoundLibrary::LoadStaticWav(std::string_view path, int offset, int size, std::string_view name) {
  return Record("LoadStaticWav " + std::string(path) + "|" + std::to_string(offset) + "|" + std::to_string(size) + "|" +
                std::string(name));
}

int RecordingSoundLibrary::PlayStaticWav(std::string_view name, int volume) {
  return Record("PlayStaticWav " + std::string(name) + " " + std::to_string(volume));
}

int RecordingSoundLibrary::PlayWav(std::string_view path, std::string_view channel, int offset, int size, int volume,
                                   int flag) {
  return Record("PlayWav " + std::string(path) + "|" + std::string(channel) + "|" + std::to_string(offset) + "|" +
                std::to_string(size) + "|" + std::to_string(volume) + "|" + std::to_string(flag));
}

int RecordingSoundLibrary::FadeOutWav(std::string_view channel, int from, int to, int length) {
  // The empty name makes Line give only the numbers with a leading space, so FadeOutWav("bgm",
  // 100, 0, 30) records "FadeOutWav bgm 100 0 30".
  return Record("FadeOutWav " + std::string(channel) + Line("", {from, to, length}));
}

int RecordingSoundLibrary::PlayVoice(std::string_view path, int offset, int size, int volume) {
  Record("PlayVoice " + std::string(path) + "|" + std::to_string(offset) + "|" + std::to_string(size) + "|" +
         std::to_string(volume));
  // The call is recorded whatever the answer, but the result comes from play_voice_result rather
  // than from Record, so a test can make the voice fail to start.
  return play_voice_result;
}

}  // namespace tessel::test
