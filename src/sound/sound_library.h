// The sound library as the engine sees it: the library's operations as virtual methods, so that the
// scenario player and the shell reach the real library (SonelLibrary) through the platform services.
#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace tessel {

// The sound library's file, installed beside the program.
inline constexpr std::string_view kSoundLibraryFile = "libsonel.so";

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

// The operations of the loaded library file.
struct SonelOperations;

// The real library, loaded with dlopen (the program does not link it, so that a missing file is
// reported by start-up instead of the system's loader): every method calls the exported operation of
// the same name, and does nothing (-1) before the library is loaded.
class SonelLibrary : public SoundLibrary {
 public:
  SonelLibrary();
  // Closes the device this object opened, so that no mixing runs while the program exits.
  ~SonelLibrary() override;
  SonelLibrary(const SonelLibrary&) = delete;
  SonelLibrary& operator=(const SonelLibrary&) = delete;
  bool Load(const std::filesystem::path& folder, std::string* problem) override;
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
  std::unique_ptr<SonelOperations> ops_;  // all none until Load found every one
  bool opened_ = false;                   // Init succeeded through this object
};

}  // namespace tessel
