// Test sounds: sine tones through libvorbis's encoder or as WAV bytes, and measures of heard output.
#include "support/test_sounds.h"

#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <numbers>

namespace tessel::test {
namespace {

void Append(std::vector<uint8_t>& out, const unsigned char* bytes, long count) {
  out.insert(out.end(), bytes, bytes + count);
}

void AppendLe(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

float Sample(double frequency, double amplitude, int rate, long i) {
  return static_cast<float>(amplitude * std::sin(2 * std::numbers::pi * frequency * i / rate));
}

}  // namespace

std::vector<uint8_t> SineOgg(double frequency, double seconds, double amplitude, int rate) {
  vorbis_info info;
  vorbis_info_init(&info);
  vorbis_encode_init_vbr(&info, 1, rate, 0.4f);
  vorbis_comment comment;
  vorbis_comment_init(&comment);
  vorbis_dsp_state dsp;
  vorbis_analysis_init(&dsp, &info);
  vorbis_block block;
  vorbis_block_init(&dsp, &block);
  ogg_stream_state stream;
  ogg_stream_init(&stream, 1);
  std::vector<uint8_t> out;
  ogg_page page;
  ogg_packet header, header_comment, header_code;
  vorbis_analysis_headerout(&dsp, &comment, &header, &header_comment, &header_code);
  ogg_stream_packetin(&stream, &header);
  ogg_stream_packetin(&stream, &header_comment);
  ogg_stream_packetin(&stream, &header_code);
  while (ogg_stream_flush(&stream, &page) != 0) {
    Append(out, page.header, page.header_len);
    Append(out, page.body, page.body_len);
  }
  const long total = static_cast<long>(seconds * rate);
  constexpr long kBlock = 1024;
  long done = 0;
  bool ended = false;
  while (!ended) {
    const long count = std::min(kBlock, total - done);
    if (count > 0) {
      float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(count));
      for (long i = 0; i < count; ++i) buffer[0][i] = Sample(frequency, amplitude, rate, done + i);
      vorbis_analysis_wrote(&dsp, static_cast<int>(count));
      done += count;
    } else {
      vorbis_analysis_wrote(&dsp, 0);
    }
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
      vorbis_analysis(&block, nullptr);
      vorbis_bitrate_addblock(&block);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
        ogg_stream_packetin(&stream, &packet);
        while (!ended && ogg_stream_pageout(&stream, &page) != 0) {
          Append(out, page.header, page.header_len);
          Append(out, page.body, page.body_len);
          if (ogg_page_eos(&page)) ended = true;
        }
      }
    }
  }
  ogg_stream_clear(&stream);
  vorbis_block_clear(&block);
  vorbis_dsp_clear(&dsp);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  return out;
}

std::vector<uint8_t> SineWav(double frequency, double seconds, double amplitude, int rate) {
  const uint32_t frames = static_cast<uint32_t>(seconds * rate);
  std::vector<uint8_t> out = {'R', 'I', 'F', 'F'};
  AppendLe(out, 36 + frames * 2, 4);
  for (char c : std::string_view("WAVEfmt ")) out.push_back(static_cast<uint8_t>(c));
  AppendLe(out, 16, 4);
  AppendLe(out, 1, 2);  // PCM
  AppendLe(out, 1, 2);  // mono
  AppendLe(out, static_cast<uint32_t>(rate), 4);
  AppendLe(out, static_cast<uint32_t>(rate) * 2, 4);
  AppendLe(out, 2, 2);
  AppendLe(out, 16, 2);
  for (char c : std::string_view("data")) out.push_back(static_cast<uint8_t>(c));
  AppendLe(out, frames * 2, 4);
  for (uint32_t i = 0; i < frames; ++i) {
    AppendLe(out, static_cast<uint16_t>(static_cast<int16_t>(32767 * Sample(frequency, amplitude, rate, i))), 2);
  }
  return out;
}

size_t HeardSound::FramesIn(const std::filesystem::path& file) {
  std::error_code error;
  const auto size = std::filesystem::file_size(file, error);
  return error ? 0 : static_cast<size_t>(size / 4);
}

HeardSound HeardSound::Read(const std::filesystem::path& file, size_t first, size_t last) {
  HeardSound heard;
  std::ifstream in(file, std::ios::binary);
  in.seekg(static_cast<std::streamoff>(first * 4));
  std::vector<int16_t> frame(2);
  for (size_t i = first; i < last && in.read(reinterpret_cast<char*>(frame.data()), 4); ++i) {
    heard.left_.push_back(frame[0]);
  }
  return heard;
}

double HeardSound::Rms() const {
  if (left_.empty()) return 0;
  double sum = 0;
  for (int16_t s : left_) sum += double(s) * s;
  return std::sqrt(sum / left_.size()) / 32768.0;
}

std::vector<double> HeardSound::WindowRms(size_t window) const {
  std::vector<double> result;
  for (size_t start = 0; start + window <= left_.size(); start += window) {
    HeardSound part;
    part.left_.assign(left_.begin() + start, left_.begin() + start + window);
    result.push_back(part.Rms());
  }
  return result;
}

double HeardSound::Frequency(int rate) const {
  if (left_.size() < 2) return 0;
  size_t crossings = 0;
  for (size_t i = 1; i < left_.size(); ++i) {
    if ((left_[i - 1] < 0) != (left_[i] < 0)) ++crossings;
  }
  return crossings / 2.0 * rate / left_.size();
}

}  // namespace tessel::test
