// A sound library whose voice lasts its length on the game's clock: every call goes to the library it
// wraps, but whether the voice still plays is answered from the clock. Headless runs use it, so that
// a voice waited for (auto mode) lasts the same number of frames however fast the machine runs; the
// audio device (dummy or disk) plays on in real time, heard by nobody who waits for it.
#pragma once
#include <cstdint>

#include "platform/sound_library.h"

namespace tessel {
namespace platform {
class Clock;
}

class GameClockVoices : public platform::SoundLibrary {
 public:
  GameClockVoices(platform::SoundLibrary& library, platform::Clock& clock) : library_(library), clock_(clock) {}

  bool Load(const std::filesystem::path& folder, std::string* problem) override {
    return library_.Load(folder, problem);
  }
  int Init() override { return library_.Init(); }
  int LoadWSM(std::string_view path) override { return library_.LoadWSM(path); }
  int PlayWSM(int track) override { return library_.PlayWSM(track); }
  int StopWSM() override { return library_.StopWSM(); }
  int FadeInWSM(int track, int seconds) override { return library_.FadeInWSM(track, seconds); }
  int FadeWSM(int from, int to, int step) override { return library_.FadeWSM(from, to, step); }
  int SetWSMEnabled(int enabled) override { return library_.SetWSMEnabled(enabled); }
  int SetWSMVolume(int volume) override { return library_.SetWSMVolume(volume); }
  int LoadStaticWav(std::string_view path, int offset, int size, std::string_view name) override {
    return library_.LoadStaticWav(path, offset, size, name);
  }
  int PlayStaticWav(std::string_view name, int volume) override { return library_.PlayStaticWav(name, volume); }
  int PlayWav(std::string_view path, std::string_view channel, int offset, int size, int volume, int flag) override {
    return library_.PlayWav(path, channel, offset, size, volume, flag);
  }
  int FadeOutWav(std::string_view channel, int from, int to, int length) override {
    return library_.FadeOutWav(channel, from, to, length);
  }
  int StopWavAll() override { return library_.StopWavAll(); }
  int GetWavEnabled() override { return library_.GetWavEnabled(); }
  int SetWavEnabled(int enabled) override { return library_.SetWavEnabled(enabled); }
  int SetWavVolume(int volume) override { return library_.SetWavVolume(volume); }
  int GetVoiceEnabled() override { return library_.GetVoiceEnabled(); }
  int SetVoiceVolume(int volume) override { return library_.SetVoiceVolume(volume); }
  int VoiceLengthMs() override { return library_.VoiceLengthMs(); }

  // The voice counts as playing from its start for its length on the clock.
  int PlayVoice(std::string_view path, int offset, int size, int volume) override;
  int StopVoice() override;
  int IsVoicePlaying() override;
  int SetVoiceEnabled(int enabled) override;

 private:
  platform::SoundLibrary& library_;
  platform::Clock& clock_;
  bool voice_started_ = false;
  uint32_t voice_end_ms_ = 0;  // on the clock
};

}  // namespace tessel
