// The sound library as the engine sees it: the library's operations as virtual methods, so that the
// scenario player and the shell reach the real library (SonelLibrary) through the platform services.
#pragma once
#include <cstdint>
#include <string_view>

namespace tessel {

// Paths are the system's own (UTF-8); channel and clip names are CP932 bytes, as the engine holds
// them; results as the library gives them.
class SoundLibrary {
 public:
  virtual ~SoundLibrary() = default;

  virtual int Init() = 0;
  virtual int LoadWSM(std::string_view path) = 0;
  virtual int PlayWSM(int track) = 0;
  virtual int StopWSM() = 0;
  virtual int FadeInWSM(int track, int seconds) = 0;
  virtual int FadeWSM(int from, int to, int step) = 0;
  virtual int SetWSMEnabled(int enabled) = 0;
  virtual int SetWSMVolume(int volume) = 0;

  virtual int LoadStaticWav(std::string_view path, int offset, int size, std::string_view name) = 0;
  virtual int PlayStaticWav(std::string_view name, int volume) = 0;
  // An empty `channel` plays the clip without a name.
  virtual int PlayWav(std::string_view path, std::string_view channel, int offset, int size, int volume, int flag) = 0;
  virtual int FadeOutWav(std::string_view channel, int from, int to, int length) = 0;
  virtual int StopWavAll() = 0;
  virtual int GetWavEnabled() = 0;
  virtual int SetWavEnabled(int enabled) = 0;
  virtual int SetWavVolume(int volume) = 0;

  // 0 when the voice started.
  virtual int PlayVoice(std::string_view path, int offset, int size, int volume) = 0;
  virtual int StopVoice() = 0;
  virtual int IsVoicePlaying() = 0;
  // The length in milliseconds of the voice last started; 0 when unknown.
  virtual int VoiceLengthMs() { return 0; }
  virtual int GetVoiceEnabled() = 0;
  virtual int SetVoiceEnabled(int enabled) = 0;
  virtual int SetVoiceVolume(int volume) = 0;
};

// The real library: every method calls the exported operation of the same name.
class SonelLibrary : public SoundLibrary {
 public:
  SonelLibrary() = default;
  // Closes the device this object opened, so that no mixing runs while the program exits.
  ~SonelLibrary() override;
  SonelLibrary(const SonelLibrary&) = delete;
  SonelLibrary& operator=(const SonelLibrary&) = delete;
  int Init() override;
  int LoadWSM(std::string_view path) override;
  int PlayWSM(int track) override;
  int StopWSM() override;
  int FadeInWSM(int track, int seconds) override;
  int FadeWSM(int from, int to, int step) override;
  int SetWSMEnabled(int enabled) override;
  int SetWSMVolume(int volume) override;
  int LoadStaticWav(std::string_view path, int offset, int size, std::string_view name) override;
  int PlayStaticWav(std::string_view name, int volume) override;
  int PlayWav(std::string_view path, std::string_view channel, int offset, int size, int volume, int flag) override;
  int FadeOutWav(std::string_view channel, int from, int to, int length) override;
  int StopWavAll() override;
  int GetWavEnabled() override;
  int SetWavEnabled(int enabled) override;
  int SetWavVolume(int volume) override;
  int PlayVoice(std::string_view path, int offset, int size, int volume) override;
  int StopVoice() override;
  int IsVoicePlaying() override;
  int VoiceLengthMs() override;
  int GetVoiceEnabled() override;
  int SetVoiceEnabled(int enabled) override;
  int SetVoiceVolume(int volume) override;

 private:
  bool opened_ = false;  // Init succeeded through this object
};

}  // namespace tessel
