// WAV reading and writing and Ogg Vorbis encoding (libvorbisenc) for the sample game's sounds.
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "sound.h"

namespace tessel::gamesound {
namespace {

// Writes little-endian, low byte first, as the RIFF format requires.
void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(v & 0xFF);
  out.push_back((v >> 8) & 0xFF);
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}
void PutTag(std::vector<uint8_t>& out, const char* tag) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(tag[i]));
}

// The caller must keep at + 1 (at + 3 for Get32) inside b.
uint32_t Get16(std::span<const uint8_t> b, size_t at) { return b[at] | (b[at + 1] << 8); }
uint32_t Get32(std::span<const uint8_t> b, size_t at) { return Get16(b, at) | (Get16(b, at + 2) << 16); }

// Clamps to [-1, 1] and rounds half away from zero. For example, 0.5 gives 16384 and -1 gives
// -32767, so -32768 is never produced.
int16_t ToInt16(float v) { return static_cast<int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f)); }

}  // namespace

// Writes the 44-byte header of a single fmt and data chunk, followed by the interleaved samples as
// 16-bit PCM.
std::vector<uint8_t> EncodeWav(const Pcm& pcm) {
  const uint32_t data_size = static_cast<uint32_t>(pcm.samples.size() * 2);
  std::vector<uint8_t> out;
  out.reserve(44 + data_size);
  PutTag(out, "RIFF");
  // The RIFF size counts everything after its own 8-byte header: 4 for "WAVE", 24 for fmt and 8 +
  // data_size for data.
  Put32(out, 36 + data_size);
  PutTag(out, "WAVE");
  PutTag(out, "fmt ");
  Put32(out, 16);
  Put16(out, 1);  // PCM
  Put16(out, pcm.channels);
  Put32(out, pcm.rate);
  // Byte rate, then block align (bytes per frame), e.g. 44100 Hz stereo gives 176400 and 4.
  Put32(out, pcm.rate * pcm.channels * 2);
  Put16(out, pcm.channels * 2);
  Put16(out, 16);
  PutTag(out, "data");
  Put32(out, data_size);
  // The cast to uint16_t keeps the two's-complement bits of negative samples.
  for (float v : pcm.samples) Put16(out, static_cast<uint16_t>(ToInt16(v)));
  return out;
}

// Walks the chunks after the 12-byte RIFF header. Returns at the first data chunk, which must come
// after fmt; error, if given, receives the reason on failure.
std::optional<Pcm> DecodeWav(std::span<const uint8_t> bytes, std::string* error) {
  auto fail = [&](const char* why) -> std::optional<Pcm> {
    if (error) *error = why;
    return std::nullopt;
  };
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
    return fail("not a RIFF WAVE file");
  Pcm pcm;
  bool have_format = false;
  size_t at = 12;
  while (at + 8 <= bytes.size()) {
    const uint32_t size = Get32(bytes, at + 4);
    const size_t body = at + 8;
    // espeak-ng writing to a pipe leaves the data size at its maximum: take what is there.
    const size_t available = std::min<size_t>(size, bytes.size() - body);
    if (std::memcmp(bytes.data() + at, "fmt ", 4) == 0) {
      if (available < 16) return fail("short fmt chunk");
      // Offset 0 is the format tag (1 means integer PCM) and offset 14 is bits per sample.
      if (Get16(bytes, body) != 1 || Get16(bytes, body + 14) != 16) return fail("not 16-bit PCM");
      pcm.channels = static_cast<int>(Get16(bytes, body + 2));
      pcm.rate = static_cast<int>(Get32(bytes, body + 4));
      if (pcm.channels < 1 || pcm.channels > 2 || pcm.rate < 8000 || pcm.rate > 96000)
        return fail("unsupported channel count or rate");
      have_format = true;
    } else if (std::memcmp(bytes.data() + at, "data", 4) == 0) {
      if (!have_format) return fail("data before fmt");
      // Rounds down to whole frames, e.g. 7 bytes of stereo gives 3 samples, then 2.
      const size_t count = available / 2 / pcm.channels * pcm.channels;
      pcm.samples.resize(count);
      // Dividing by 32768 maps samples into [-1, 32767/32768].
      for (size_t i = 0; i < count; ++i) pcm.samples[i] = static_cast<int16_t>(Get16(bytes, body + 2 * i)) / 32768.0f;
      return pcm;
    }
    // A chunk cut short by the end of the input leaves nothing to skip to.
    if (available < size) break;
    // Chunks are padded to an even size, so an odd size skips one extra byte.
    at = body + size + (size & 1);
  }
  return fail("no data chunk");
}

// Returns an empty vector if the encoder rejects the channel count, rate or quality.
std::vector<uint8_t> EncodeOgg(const Pcm& pcm, float quality) {
  std::vector<uint8_t> out;
  vorbis_info info;
  vorbis_info_init(&info);
  if (vorbis_encode_init_vbr(&info, pcm.channels, pcm.rate, quality) != 0) {
    vorbis_info_clear(&info);
    return out;
  }
  vorbis_comment comment;
  vorbis_comment_init(&comment);
  vorbis_comment_add_tag(&comment, "ENCODER", "tessel-game-sound");
  vorbis_dsp_state dsp;
  vorbis_block block;
  vorbis_analysis_init(&dsp, &info);
  vorbis_block_init(&dsp, &block);
  ogg_stream_state stream;
  ogg_stream_init(&stream, 0x54534C31);  // a fixed serial number keeps the build reproducible
  ogg_page page;
  ogg_packet packet;
  auto append_page = [&] {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
  };
  {
    ogg_packet header, header_comment, header_code;
    // Flushing puts the three header packets on pages of their own, ahead of any audio page.
    vorbis_analysis_headerout(&dsp, &comment, &header, &header_comment, &header_code);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &header_comment);
    ogg_stream_packetin(&stream, &header_code);
    while (ogg_stream_flush(&stream, &page) != 0) append_page();
  }
  constexpr size_t kChunk = 1024;
  const size_t frames = pcm.Frames();
  for (size_t done = 0;; done += kChunk) {
    // min(done, frames) keeps the subtraction from wrapping once done passes frames. The pass with
    // n == 0 tells Vorbis the input has ended.
    const size_t n = std::min(kChunk, frames - std::min(done, frames));
    if (n == 0) {
      vorbis_analysis_wrote(&dsp, 0);
    } else {
      float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
      for (size_t i = 0; i < n; ++i)
        for (int c = 0; c < pcm.channels; ++c) buffer[c][i] = pcm.samples[(done + i) * pcm.channels + c];
      vorbis_analysis_wrote(&dsp, static_cast<int>(n));
    }
    bool end = false;
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
      vorbis_analysis(&block, nullptr);
      vorbis_bitrate_addblock(&block);
      while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
        ogg_stream_packetin(&stream, &packet);
        while (ogg_stream_pageout(&stream, &page) != 0) {
          append_page();
          if (ogg_page_eos(&page)) end = true;
        }
      }
    }
    // Stops after the end-of-input pass, or as soon as the end-of-stream page has been written.
    if (n == 0 || end) break;
  }
  while (ogg_stream_flush(&stream, &page) != 0) append_page();
  ogg_stream_clear(&stream);
  vorbis_block_clear(&block);
  vorbis_dsp_clear(&dsp);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  return out;
}

}  // namespace tessel::gamesound
