// tessel-game-movie: draws and encodes the sample game's opening movie "tessel_op.mpg": five seconds
// of 640 x 480 MPEG-1 video (turning rings, rising squares and the title fading in) with an MP2
// sound track of a chord melody synthesised here.
#include <cairo.h>
#include <fontconfig/fontconfig.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kFps = 25;
// 125 pictures in all, five seconds at 25 a second; the sound length in Encode is derived from
// this too.
constexpr int kFrames = 5 * kFps;
constexpr int kRate = 44100;
constexpr double kPi = std::numbers::pi;

// The melody: one chord per beat of half a second, as frequencies in Hz.
const std::vector<std::vector<double>> kChords = {
    {261.63, 329.63, 392.00}, {293.66, 369.99, 440.00}, {329.63, 392.00, 493.88}, {349.23, 440.00, 523.25},
    {392.00, 493.88, 587.33}, {349.23, 440.00, 523.25}, {329.63, 392.00, 493.88}, {293.66, 349.23, 440.00},
    {261.63, 329.63, 392.00}, {261.63, 329.63, 523.25},
};

// Signed 16-bit stereo sample `i` of the melody: each chord sounds with a short attack and decay.
void Melody(int64_t i, int16_t& left, int16_t& right) {
  const double t = static_cast<double>(i) / kRate;
  // Each chord lasts half a second, and past the tenth chord the index stays on the last one. For
  // example, sample 66150 gives t = 1.5 s and chord 3, and any sample after 5 s still plays chord
  // 9.
  const size_t beat = std::min(static_cast<size_t>(t / 0.5), kChords.size() - 1);
  const double in_beat = t - beat * 0.5;
  // Rises linearly over the first 20 ms of a beat, then decays as exp(-4 t). By the end of the
  // half-second beat it is down to about exp(-2) ≈ 0.135.
  const double envelope = std::min(1.0, in_beat / 0.02) * std::exp(-in_beat * 4.0);
  double v = 0;
  // Higher chord tones are quieter, with weights 1/1.5, 1/2.5 and 1/3.5 (0.67, 0.40, 0.29). Their
  // sum of about 1.35 bounds |v| before the 0.35 gain, so |v| ≤ about 0.47.
  for (size_t n = 0; n < kChords[beat].size(); ++n) v += std::sin(2 * kPi * kChords[beat][n] * t) / (n + 1.5);
  v *= 0.35 * envelope;
  // The pan swings between 0.2 and 0.8 with a five-second period, moving the sound from side to
  // side once over the movie.
  const double pan = 0.5 + 0.3 * std::sin(2 * kPi * t / 5.0);
  // Each side is scaled by 2 × its pan share, so at pan 0.5 both sides get v at full weight. The
  // peak is about 0.47 × 1.6 ≈ 0.76 of full scale, inside the clamp.
  left = static_cast<int16_t>(std::clamp(v * (1.0 - pan) * 2 * 32767, -32768.0, 32767.0));
  right = static_cast<int16_t>(std::clamp(v * pan * 2 * 32767, -32768.0, 32767.0));
}

// Frame `n`: a dark blue ground, rings turning about the middle, squares rising, the title fading in.
void DrawFrame(cairo_t* cr, int n) {
  // t is the picture's time in seconds; every moving element below is a function of t alone, so
  // frames can be drawn in any order.
  const double t = static_cast<double>(n) / kFps;
  cairo_pattern_t* ground = cairo_pattern_create_linear(0, 0, 0, kHeight);
  cairo_pattern_add_color_stop_rgb(ground, 0, 0.05, 0.07, 0.20);
  cairo_pattern_add_color_stop_rgb(ground, 1, 0.20, 0.10, 0.30);
  cairo_set_source(cr, ground);
  cairo_paint(cr);
  cairo_pattern_destroy(ground);
  for (int k = 0; k < 8; ++k) {
    // The squares sit in fixed columns spread by 83 px, e.g. k = 7 gives (7·83 + 40) mod 640 =
    // 621.
    const double x = (k * 83 + 40) % kWidth;
    // Each square rises at 60 + 12k px/s. Taking the position modulo 520 (height + 40) lets y run
    // from 480 up to -40, so a square leaves fully above the top before reappearing just below the
    // bottom.
    const double y = kHeight - std::fmod(t * (60 + k * 12) + k * 57, kHeight + 40.0);
    cairo_set_source_rgba(cr, 0.6, 0.8, 1.0, 0.35);
    cairo_rectangle(cr, x, y, 18, 18);
    cairo_fill(cr);
  }
  for (int k = 0; k < 6; ++k) {
    // The six rings sit 60° apart on a 150 × 110 ellipse, turning at 1.2 rad/s.
    const double angle = t * 1.2 + k * kPi / 3;
    const double x = kWidth / 2.0 + std::cos(angle) * 150;
    const double y = kHeight / 2.0 + std::sin(angle) * 110;
    cairo_set_source_rgba(cr, 1.0, 0.6 + 0.06 * k, 0.3, 0.8);
    cairo_set_line_width(cr, 6);
    // Each ring's radius pulses between 18 and 30, out of phase from ring to ring.
    cairo_arc(cr, x, y, 24 + 6 * std::sin(t * 3 + k), 0, 2 * kPi);
    cairo_stroke(cr);
  }
  // The title is invisible until 1 s and fully opaque at 2.5 s; at t = 1.75 the alpha is 0.5.
  const double alpha = std::clamp((t - 1.0) / 1.5, 0.0, 1.0);
  cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr, 96);
  cairo_text_extents_t ext;
  cairo_text_extents(cr, "Tessel", &ext);
  // Subtracting x_bearing centres the ink rather than the advance box. Adding half the ink height
  // to the baseline places the glyphs roughly in the vertical middle.
  cairo_move_to(cr, (kWidth - ext.width) / 2 - ext.x_bearing, kHeight / 2.0 + ext.height / 2);
  cairo_set_source_rgba(cr, 1, 1, 1, alpha);
  cairo_show_text(cr, "Tessel");
}

// Encode fills and frees this; the two stream pointers belong to the format context, and the codec
// contexts are freed separately.
struct Output {
  AVFormatContext* format = nullptr;
  AVStream* video_stream = nullptr;
  AVStream* sound_stream = nullptr;
  AVCodecContext* video = nullptr;
  AVCodecContext* sound = nullptr;
};

// Writes every packet the encoder has ready, converting timestamps from the codec's time base to
// the stream's. Returns true when the encoder wants more input (EAGAIN) or is fully flushed (EOF),
// and false on any write or encoder error.
bool Drain(Output& out, AVCodecContext* codec, AVStream* stream) {
  AVPacket* packet = av_packet_alloc();
  int r;
  while ((r = avcodec_receive_packet(codec, packet)) == 0) {
    av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
    packet->stream_index = stream->index;
    if (av_interleaved_write_frame(out.format, packet) < 0) {
      av_packet_free(&packet);
      return false;
    }
  }
  av_packet_free(&packet);
  return r == AVERROR(EAGAIN) || r == AVERROR_EOF;
}

// Returns nullptr on any failure; the stream, if already created, stays attached to the format
// context.
AVCodecContext* OpenEncoder(Output& out, AVCodecID id, AVStream*& stream) {
  const AVCodec* codec = avcodec_find_encoder(id);
  if (codec == nullptr) return nullptr;
  AVCodecContext* c = avcodec_alloc_context3(codec);
  stream = avformat_new_stream(out.format, nullptr);
  if (c == nullptr || stream == nullptr) return nullptr;
  if (id == AV_CODEC_ID_MPEG1VIDEO) {
    c->width = kWidth;
    c->height = kHeight;
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    c->time_base = AVRational{1, kFps};
    c->framerate = AVRational{kFps, 1};
    // A key picture every 12 pictures, with up to two B pictures between references.
    c->gop_size = 12;
    c->max_b_frames = 2;
    c->bit_rate = 2'000'000;
  } else {
    c->sample_rate = kRate;
    c->sample_fmt = AV_SAMPLE_FMT_S16;
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    av_channel_layout_copy(&c->ch_layout, &stereo);
    c->bit_rate = 192'000;
    // With a time base of one sample, a sound block's pts is simply the index of its first sample,
    // as Encode sets it.
    c->time_base = AVRational{1, kRate};
  }
  // Containers that keep codec headers globally need the encoder to emit them in extradata; this
  // must be set before avcodec_open2.
  if (out.format->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if (avcodec_open2(c, codec, nullptr) < 0 || avcodec_parameters_from_context(stream->codecpar, c) < 0) return nullptr;
  // Drain reads stream->time_base for each packet, so rescaling follows whatever time base the
  // muxer settles on when the header is written.
  stream->time_base = c->time_base;
  return c;
}

// Returns 0 on success and 1 on any failure.
int Encode(const char* path) {
  Output out;
  if (avformat_alloc_output_context2(&out.format, nullptr, "mpeg", path) < 0) return 1;
  out.video = OpenEncoder(out, AV_CODEC_ID_MPEG1VIDEO, out.video_stream);
  out.sound = OpenEncoder(out, AV_CODEC_ID_MP2, out.sound_stream);
  if (out.video == nullptr || out.sound == nullptr) return 1;
  if (avio_open(&out.format->pb, path, AVIO_FLAG_WRITE) < 0 || avformat_write_header(out.format, nullptr) < 0) return 1;

  // An RGB24 surface stores 32 bits per pixel in native byte order, which on a little-endian
  // machine reads as BGRA, the format given to the scaler below.
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
  cairo_t* cr = cairo_create(surface);
  SwsContext* scaler = sws_getContext(kWidth, kHeight, AV_PIX_FMT_BGRA, kWidth, kHeight, AV_PIX_FMT_YUV420P,
                                      SWS_BICUBIC, nullptr, nullptr, nullptr);
  AVFrame* picture = av_frame_alloc();
  picture->format = AV_PIX_FMT_YUV420P;
  picture->width = kWidth;
  picture->height = kHeight;
  AVFrame* block = av_frame_alloc();
  block->format = AV_SAMPLE_FMT_S16;
  block->nb_samples = out.sound->frame_size;
  block->sample_rate = kRate;
  av_channel_layout_copy(&block->ch_layout, &out.sound->ch_layout);
  if (scaler == nullptr || av_frame_get_buffer(picture, 0) < 0 || av_frame_get_buffer(block, 0) < 0) return 1;

  // 125 × 44100 / 25 = 220500 samples, exactly five seconds.
  const int64_t total_samples = static_cast<int64_t>(kFrames) * kRate / kFps;
  int64_t sample = 0;
  bool ok = true;
  for (int n = 0; n < kFrames && ok; ++n) {
    DrawFrame(cr, n);
    // Cairo must finish its drawing before the raw pixels are read.
    cairo_surface_flush(surface);
    const uint8_t* src[1] = {cairo_image_surface_get_data(surface)};
    const int src_stride[1] = {cairo_image_surface_get_stride(surface)};
    // The encoder may still hold the previous picture's buffers, so a fresh buffer is obtained if
    // needed before overwriting.
    ok = av_frame_make_writable(picture) >= 0;
    sws_scale(scaler, src, src_stride, 0, kHeight, picture->data, picture->linesize);
    picture->pts = n;
    ok = ok && avcodec_send_frame(out.video, picture) >= 0 && Drain(out, out.video, out.video_stream);
    // Sound up to the end of this picture, a whole block at a time.
    const int64_t until = static_cast<int64_t>(n + 1) * kRate / kFps;
    // Sound is sent in whole blocks of frame_size samples (1152 for MP2), so it can run up to one
    // block ahead of the pictures. For example, after picture 0, until = 1764 and two blocks bring
    // the sample count to 2304. The last block ends at 192 × 1152 = 221184, past total_samples,
    // and Melody's clamp fills the tail with the last chord.
    while (ok && sample < until && sample < total_samples) {
      ok = av_frame_make_writable(block) >= 0;
      auto* s = reinterpret_cast<int16_t*>(block->data[0]);
      for (int i = 0; i < block->nb_samples; ++i) Melody(sample + i, s[2 * i], s[2 * i + 1]);
      block->pts = sample;
      sample += block->nb_samples;
      ok = ok && avcodec_send_frame(out.sound, block) >= 0 && Drain(out, out.sound, out.sound_stream);
    }
  }
  // A null frame puts the encoder in flush mode, so Drain collects the buffered B pictures and
  // then sees EOF.
  ok = ok && avcodec_send_frame(out.video, nullptr) >= 0 && Drain(out, out.video, out.video_stream);
  ok = ok && avcodec_send_frame(out.sound, nullptr) >= 0 && Drain(out, out.sound, out.sound_stream);
  ok = ok && av_write_trailer(out.format) >= 0;
  // Cleanup runs whether or not encoding succeeded.
  avio_closep(&out.format->pb);
  av_frame_free(&picture);
  av_frame_free(&block);
  sws_freeContext(scaler);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  avcodec_free_context(&out.video);
  avcodec_free_context(&out.sound);
  avformat_free_context(out.format);
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 || std::string(argv[1]) == "--help") {
    std::printf(
        "usage: tessel-game-movie OUT.mpg\n"
        "\n"
        "Draws and encodes the sample game's opening movie: 5 s of 640x480 MPEG-1 video at 25 pictures\n"
        "a second with an MP2 chord melody (44100 Hz stereo), in an MPEG program stream.\n");
    // Asking for help with `--help` exits 0; a wrong argument count exits 2.
    return argc == 2 ? 0 : 2;
  }
  const int result = Encode(argv[1]);
  // Free the font caches of the title text, so that leak checkers see a clean exit.
  cairo_debug_reset_static_data();
  FcFini();
  if (result != 0) {
    std::fprintf(stderr, "tessel-game-movie: %s could not be written\n", argv[1]);
    return 1;
  }
  return 0;
}
