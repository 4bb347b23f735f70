// The movie decoder library: decoding over libavformat, libavcodec, libswscale and libswresample,
// behind the one exported function that opens a movie.
#include "graphics/movie_decoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <deque>
#include <string_view>

namespace tessel {
namespace {

constexpr int32_t kWidth = MovieDecoder::kWidth;
constexpr int32_t kHeight = MovieDecoder::kHeight;
constexpr int32_t kStride = MovieDecoder::kStride;

// Decoded pictures held ahead of the time they are due, at most.
constexpr size_t kMaxQueuedPictures = 24;
// Sound frames kept from before the sound output was chosen, at most.
constexpr size_t kMaxEarlySound = 64;

struct FormatCloser {
  void operator()(AVFormatContext* f) const { avformat_close_input(&f); }
};
struct CodecFreer {
  void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameFreer {
  void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketFreer {
  void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct ScalerFreer {
  void operator()(SwsContext* s) const { sws_freeContext(s); }
};
struct ResamplerFreer {
  void operator()(SwrContext* s) const { swr_free(&s); }
};
using FramePtr = std::unique_ptr<AVFrame, FrameFreer>;
using CodecPtr = std::unique_ptr<AVCodecContext, CodecFreer>;

// A decoder for stream `index` of `format`; none when it cannot be opened.
CodecPtr OpenCodec(AVFormatContext* format, int index) {
  const AVStream* stream = format->streams[index];
  const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
  if (codec == nullptr) return nullptr;
  CodecPtr context(avcodec_alloc_context3(codec));
  if (!context || avcodec_parameters_to_context(context.get(), stream->codecpar) < 0) return nullptr;
  context->thread_count = 1;  // the frame driver's thread decodes; no threads of our own
  if (avcodec_open2(context.get(), codec, nullptr) < 0) return nullptr;
  return context;
}

struct QueuedPicture {
  FramePtr frame;
  int64_t ms = 0;
};

struct State {
  std::unique_ptr<AVFormatContext, FormatCloser> format;
  std::unique_ptr<AVPacket, PacketFreer> packet{av_packet_alloc()};
  FramePtr decoded{av_frame_alloc()};
  int video_index = -1;
  int sound_index = -1;
  CodecPtr video;
  CodecPtr sound;
  int64_t start_us = 0;  // the container's first time stamp

  std::deque<QueuedPicture> pictures;  // decoded, not yet shown, in time order
  int64_t last_picture_ms = -1;        // time of the newest picture decoded
  int64_t frame_ms = 40;               // one picture's duration
  bool drained = false;                // the file was read to its end and the decoders flushed

  // Picture placement in the 800 x 600 picture.
  std::unique_ptr<SwsContext, ScalerFreer> scaler;
  int32_t dst_x = 0, dst_y = 0, dst_width = 0, dst_height = 0;

  // Sound.
  std::unique_ptr<SwrContext, ResamplerFreer> resampler;
  MovieDecoder::SoundSink sink;
  int out_rate = 0;
  double gain = 1.0;
  int64_t sound_samples = 0;  // stereo samples handed to the sink
  std::vector<int16_t> sound_block;
  std::deque<FramePtr> early_sound;  // decoded before StartSound

  int64_t ToMs(int64_t pts, const AVStream* stream) const {
    if (pts == AV_NOPTS_VALUE) return -1;
    const int64_t ms = av_rescale_q(pts, stream->time_base, AVRational{1, 1000});
    return ms - start_us / 1000;
  }
  int64_t SoundMs() const { return out_rate > 0 ? sound_samples * 1000 / out_rate : 0; }

  void ReceivePictures() {
    const AVStream* stream = format->streams[video_index];
    while (avcodec_receive_frame(video.get(), decoded.get()) == 0) {
      int64_t ms = ToMs(decoded->best_effort_timestamp, stream);
      if (ms < 0 || ms <= last_picture_ms) ms = last_picture_ms < 0 ? 0 : last_picture_ms + frame_ms;
      last_picture_ms = ms;
      FramePtr frame(av_frame_alloc());
      av_frame_move_ref(frame.get(), decoded.get());
      pictures.push_back({std::move(frame), ms});
    }
  }

  void ReceiveSound() {
    while (avcodec_receive_frame(sound.get(), decoded.get()) == 0) {
      if (resampler) {
        Resample(decoded->extended_data, decoded->nb_samples);
      } else if (early_sound.size() < kMaxEarlySound) {
        // Sound read before the output was chosen waits for it.
        FramePtr frame(av_frame_alloc());
        av_frame_move_ref(frame.get(), decoded.get());
        early_sound.push_back(std::move(frame));
      }
      av_frame_unref(decoded.get());
    }
  }

  void Resample(uint8_t** data, int count) {
    const int capacity = swr_get_out_samples(resampler.get(), count);
    if (capacity <= 0) return;
    sound_block.resize(static_cast<size_t>(capacity) * 2);
    uint8_t* out = reinterpret_cast<uint8_t*>(sound_block.data());
    const int made = swr_convert(resampler.get(), &out, capacity, const_cast<const uint8_t**>(data), count);
    if (made <= 0) return;
    const size_t n = static_cast<size_t>(made) * 2;
    if (gain != 1.0) {
      for (size_t i = 0; i < n; ++i) {
        const double v = std::round(sound_block[i] * gain);
        sound_block[i] = static_cast<int16_t>(std::clamp(v, -32768.0, 32767.0));
      }
    }
    sound_samples += made;
    sink(std::span<const int16_t>(sound_block.data(), n));
  }

  // Reads one packet and decodes it; at the end of the file flushes both decoders.
  void ReadPacket() {
    if (av_read_frame(format.get(), packet.get()) < 0) {
      avcodec_send_packet(video.get(), nullptr);
      ReceivePictures();
      if (sound) {
        avcodec_send_packet(sound.get(), nullptr);
        ReceiveSound();
        if (resampler) Resample(nullptr, 0);
      }
      drained = true;
      return;
    }
    // Damaged packets are left out; the decoders go on with the next.
    if (packet->stream_index == video_index) {
      if (avcodec_send_packet(video.get(), packet.get()) >= 0) ReceivePictures();
    } else if (sound && packet->stream_index == sound_index) {
      if (avcodec_send_packet(sound.get(), packet.get()) >= 0) ReceiveSound();
    }
    av_packet_unref(packet.get());
  }

  // Reads until a picture later than `ms` is queued and the sound reaches `sound_until_ms`.
  void Pump(int64_t ms, int64_t sound_until_ms) {
    while (!drained && pictures.size() < kMaxQueuedPictures) {
      const bool need_picture = pictures.empty() || pictures.back().ms <= ms;
      const bool need_sound = resampler && SoundMs() < sound_until_ms;
      if (!need_picture && !need_sound) break;
      ReadPacket();
    }
  }

  void Place(const AVFrame& frame) {
    double aspect = static_cast<double>(frame.width) / frame.height;
    if (frame.sample_aspect_ratio.num > 0 && frame.sample_aspect_ratio.den > 0)
      aspect *= av_q2d(frame.sample_aspect_ratio);
    int32_t w = kWidth;
    int32_t h = static_cast<int32_t>(std::lround(kWidth / aspect));
    if (h > kHeight) {
      h = kHeight;
      w = static_cast<int32_t>(std::lround(kHeight * aspect));
    }
    dst_width = std::clamp(w & ~1, 2, kWidth);
    dst_height = std::clamp(h & ~1, 2, kHeight);
    dst_x = (kWidth - dst_width) / 2;
    dst_y = (kHeight - dst_height) / 2;
  }

  bool Convert(const AVFrame& frame, std::vector<uint8_t>& picture) {
    if (frame.width <= 0 || frame.height <= 0) return false;
    Place(frame);
    scaler.reset(sws_getCachedContext(scaler.release(), frame.width, frame.height,
                                      static_cast<AVPixelFormat>(frame.format), dst_width, dst_height, AV_PIX_FMT_BGR24,
                                      SWS_BILINEAR, nullptr, nullptr, nullptr));
    if (!scaler) return false;
    // The picture is bottom-up: the movie's top row goes to the last row of the area, rows going up.
    uint8_t* dst[4] = {picture.data() + static_cast<size_t>(kHeight - 1 - dst_y) * kStride + dst_x * 3, nullptr,
                       nullptr, nullptr};
    const int dst_stride[4] = {-kStride, 0, 0, 0};
    sws_scale(scaler.get(), frame.data, frame.linesize, 0, frame.height, dst, dst_stride);
    return true;
  }
};

class FfmpegMovieDecoder final : public MovieDecoder {
 public:
  explicit FfmpegMovieDecoder(std::unique_ptr<State> state)
      : state_(std::move(state)), picture_(static_cast<size_t>(kStride) * kHeight, 0) {}

  int SoundRate() const override { return state_->sound ? state_->sound->sample_rate : 0; }

  bool StartSound(int rate, double gain, SoundSink sink) override {
    State& s = *state_;
    if (!s.sound || rate <= 0 || s.sound->sample_rate <= 0) return false;
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    SwrContext* resampler = nullptr;
    if (swr_alloc_set_opts2(&resampler, &stereo, AV_SAMPLE_FMT_S16, rate, &s.sound->ch_layout, s.sound->sample_fmt,
                            s.sound->sample_rate, 0, nullptr) < 0 ||
        swr_init(resampler) < 0) {
      swr_free(&resampler);
      return false;
    }
    s.resampler.reset(resampler);
    s.out_rate = rate;
    s.gain = gain;
    s.sink = std::move(sink);
    for (FramePtr& frame : s.early_sound) s.Resample(frame->extended_data, frame->nb_samples);
    s.early_sound.clear();
    return true;
  }

  bool Advance(int64_t ms, int64_t sound_until_ms) override {
    State& s = *state_;
    s.Pump(ms, sound_until_ms);
    // The newest picture that is due is shown; those before it are dropped unseen.
    FramePtr due;
    while (!s.pictures.empty() && s.pictures.front().ms <= ms) {
      due = std::move(s.pictures.front().frame);
      s.pictures.pop_front();
    }
    return due && s.Convert(*due, picture_);
  }

  bool Finished(int64_t ms) const override {
    const State& s = *state_;
    if (!s.drained || !s.pictures.empty()) return false;
    const int64_t end = std::max(s.last_picture_ms + s.frame_ms, s.resampler ? s.SoundMs() : 0);
    return ms >= end;
  }

  const std::vector<uint8_t>& Picture() const override { return picture_; }

 private:
  std::unique_ptr<State> state_;
  std::vector<uint8_t> picture_;
};

MovieDecoder* OpenMovie(const char* path) {
  // Damaged data is the caller's to judge; FFmpeg's own reports stay off standard error.
  av_log_set_level(AV_LOG_FATAL);
  auto state = std::make_unique<State>();
  AVFormatContext* format = nullptr;
  if (avformat_open_input(&format, path, nullptr, nullptr) < 0) return nullptr;
  state->format.reset(format);
  if (avformat_find_stream_info(format, nullptr) < 0) return nullptr;
  state->video_index = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (state->video_index < 0) return nullptr;
  state->video = OpenCodec(format, state->video_index);
  if (!state->video) return nullptr;
  state->sound_index = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, state->video_index, nullptr, 0);
  if (state->sound_index >= 0) state->sound = OpenCodec(format, state->sound_index);
  if (format->start_time != AV_NOPTS_VALUE) state->start_us = format->start_time;
  const AVRational rate = av_guess_frame_rate(format, format->streams[state->video_index], nullptr);
  if (rate.num > 0 && rate.den > 0) state->frame_ms = std::max<int64_t>(1, av_rescale(1000, rate.den, rate.num));
  if (!state->packet || !state->decoded) return nullptr;

  // A movie whose first picture does not decode is refused.
  state->Pump(-1, 0);
  if (state->pictures.empty()) return nullptr;
  return new FfmpegMovieDecoder(std::move(state));
}

}  // namespace
}  // namespace tessel

// The library's one export; the caller owns the decoder.
static_assert(std::string_view(tessel::kOpenMovieSymbol) == "tessel_open_movie");
extern "C" __attribute__((visibility("default"))) tessel::MovieDecoder* tessel_open_movie(const char* path) {
  return tessel::OpenMovie(path);
}
