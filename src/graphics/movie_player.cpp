// Movie playback over the movie decoder, the frame clock, the presenter and the sound output.
#include "graphics/movie_player.h"

#include <algorithm>
#include <cmath>

#include "graphics/movie_decoder.h"

namespace tessel {

// Volume divided by 2000 is decibels over 20: -2000 gives 0.1 and -10000 gives 0.00001; positive
// volumes clamp to 1.0.
double MovieGain(int volume) { return std::pow(10.0, std::clamp(volume, -10000, 0) / 2000.0); }

MoviePlayer::MoviePlayer(platform::Clock& clock, platform::Presenter& presenter, platform::AudioOut* audio)
    : clock_(clock), presenter_(presenter), audio_(audio) {}

MoviePlayer::~MoviePlayer() { StopMovie(); }

bool MoviePlayer::PlayMovie(const std::filesystem::path& path, int volume) {
  if (playing_) return false;
  StopMovie();
  decoder_ = MovieDecoder::Open(path);
  if (!decoder_) return false;
  if (audio_ != nullptr && decoder_->SoundRate() > 0) {
    // The output may open at a rate other than the movie's, and the decoder resamples to it.
    const int rate = audio_->Open(decoder_->SoundRate());
    if (rate <= 0 || !decoder_->StartSound(rate, MovieGain(volume), [audio = audio_](std::span<const int16_t> samples) {
          audio->Write(samples);
        })) {
      // When the output or resampler fails, the movie still plays, silent.
      audio_->Close();
    }
  }
  playing_ = true;
  // The start is taken after Open, so the call below sees about 0 ms and shows the first picture.
  start_ms_ = clock_.NowMs();
  MoviePlaying();
  return true;
}

bool MoviePlayer::MoviePlaying() {
  if (!playing_) return false;
  // Unsigned 32-bit subtraction survives clock wrap: a start of 4294967290 and a now of 6 give 12.
  const int64_t ms = static_cast<uint32_t>(clock_.NowMs() - start_ms_);
  if (decoder_->Advance(ms, ms + kMovieSoundLeadMs)) {
    const platform::FrameView frame{decoder_->Picture().data(), MovieDecoder::kWidth, MovieDecoder::kHeight,
                                    MovieDecoder::kStride};
    presenter_.PresentAll(frame);
  }
  if (decoder_->Finished(ms)) StopMovie();
  return playing_;
}

void MoviePlayer::StopMovie() {
  playing_ = false;
  if (decoder_ && audio_ != nullptr) audio_->Close();
  decoder_.reset();
}

}  // namespace tessel
