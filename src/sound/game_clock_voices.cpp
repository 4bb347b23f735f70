// The voice's time on the game's clock.
#include "sound/game_clock_voices.h"

#include "platform/clock.h"

namespace tessel {

int GameClockVoices::PlayVoice(std::string_view path, int offset, int size, int volume) {
  const int result = library_.PlayVoice(path, offset, size, volume);
  voice_started_ = result == 0;
  if (voice_started_) voice_end_ms_ = clock_.NowMs() + static_cast<uint32_t>(library_.VoiceLengthMs());
  return result;
}

int GameClockVoices::StopVoice() {
  voice_started_ = false;
  return library_.StopVoice();
}

int GameClockVoices::IsVoicePlaying() {
  // The clock wraps like a 32-bit timer: the difference tells whether the end lies ahead.
  if (voice_started_ && static_cast<int32_t>(voice_end_ms_ - clock_.NowMs()) <= 0) voice_started_ = false;
  return voice_started_ ? 1 : 0;
}

int GameClockVoices::SetVoiceEnabled(int enabled) {
  if (enabled == 0) voice_started_ = false;
  return library_.SetVoiceEnabled(enabled);
}

}  // namespace tessel
