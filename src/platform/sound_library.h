// The sound library as the engine sees it: the library's operations as virtual methods, so that the
// scenario player and the shell reach the real library (sound/sonel_library.h) through the platform
// services, and tests put a recording one in its place.
#pragma once
#include <filesystem>
#include <string>
#include <string_view>

namespace tessel::platform {

// Paths are the system's own (UTF-8); channel and clip names are CP932 bytes, as the engine holds
// them; results as the library gives them.
class SoundLibrary {
 public:
  virtual ~SoundLibrary() = default;

  // Makes the operations callable, before any of them is called. A library in a file of its own is
  // loaded from `folder` (empty: beside the program, then on the library path); false when the file
  // cannot be loaded or lacks one of the operations, with `problem` telling which. A library in the
  // program itself is always ready.
  virtual bool Load(const std::filesystem::path& folder, std::string* problem) { return true; }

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

}  // namespace tessel::platform
