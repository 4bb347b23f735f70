// A sound library for tests of the control logic: records every call as one line of text
// ("PlayWSM 3", "PlayWav path|name|offset|size|volume|flag") and answers the queries from settable
// fields. The listening tests use the real library instead.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/sound_library.h"

namespace tessel::test {

// Stands in for the sound library. Each call that plays, loads or changes a setting appends one
// line to `calls` and returns 0. GetWavEnabled, IsVoicePlaying and GetVoiceEnabled only read
// fields and leave no line.
class RecordingSoundLibrary : public platform::SoundLibrary {
 public:
  // One line for each recorded call, oldest first; tests read or clear it directly.
  std::vector<std::string> calls;
  // Returned by GetWavEnabled, and overwritten by SetWavEnabled.
  int wav_enabled = 1;
  // Returned by GetVoiceEnabled; SetVoiceEnabled records its call but leaves this field as the
  // test set it.
  int voice_enabled = 1;
  // Returned by IsVoicePlaying, so a test can make a voice seem to be still playing.
  int voice_playing = 0;
  int play_voice_result = 0;  // 0: the voice starts

  // The calls whose text starts with `prefix`.
  std::vector<std::string> CallsStartingWith(std::string_view prefix) const;

  int Init() override { return Record("Init"); }
  int LoadWSM(std::string_view path) override { return Record("LoadWSM " + std::string(path)); }
  int PlayWSM(int track) override { return Record("PlayWSM " + std::to_string(track)); }
  int StopWSM() override { return Record("StopWSM"); }
  int FadeInWSM(int track, int seconds) override { return Record(Line("FadeInWSM", {track, seconds})); }
  int FadeWSM(int from, int to, int step) override { return Record(Line("FadeWSM", {from, to, step})); }
  int SetWSMEnabled(int enabled) override { return Record(Line("SetWSMEnabled", {enabled})); }
  int SetWSMVolume(int volume) override { return Record(Line("SetWSMVolume", {volume})); }
  int LoadStaticWav(std::string_view path, int offset, int size, std::string_view name) override;
  int PlayStaticWav(std::string_view name, int volume) override;
  int PlayWav(std::string_view path, std::string_view channel, int offset, int size, int volume, int flag) override;
  int FadeOutWav(std::string_view channel, int from, int to, int length) override;
  int StopWavAll() override { return Record("StopWavAll"); }
  int GetWavEnabled() override { return wav_enabled; }
  // The field is updated before the call is recorded, so a later GetWavEnabled reports the value
  // the code under test set.
  int SetWavEnabled(int enabled) override {
    wav_enabled = enabled;
    return Record(Line("SetWavEnabled", {enabled}));
  }
  int SetWavVolume(int volume) override { return Record(Line("SetWavVolume", {volume})); }
  int PlayVoice(std::string_view path, int offset, int size, int volume) override;
  int StopVoice() override { return Record("StopVoice"); }
  int IsVoicePlaying() override { return voice_playing; }
  int GetVoiceEnabled() override { return voice_enabled; }
  int SetVoiceEnabled(int enabled) override { return Record(Line("SetVoiceEnabled", {enabled})); }
  int SetVoiceVolume(int volume) override { return Record(Line("SetVoiceVolume", {volume})); }

 private:
  static std::string Line(std::string_view name, std::initializer_list<int> numbers);
  // Every recorded call answers 0.
  int Record(std::string line) {
    calls.push_back(std::move(line));
    return 0;
  }
};

}  // namespace tessel::test
