// The sound library's music decoder over a track inside a larger file: loops wrap to the sample,
// reads stay within the track's bytes, and damaged data ends the track or does not open.
#include "sound/library/track_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_sounds.h"

namespace tessel::test {
namespace {

constexpr size_t kPart = 4410;  // 0.1 s at 44100 Hz
constexpr size_t kBlock = 777;  // frames asked for at a time, unaligned to anything in the stream

// A 440 Hz, a 1760 Hz, a silent and a 3000 Hz part.
const std::vector<uint8_t>& TrackOgg() {
  static const std::vector<uint8_t> ogg = [] {
    const std::vector<TonePart> parts = {{440, kPart}, {1760, kPart}, {0, kPart}, {3000, kPart}};
    return TonesOgg(parts);
  }();
  return ogg;
}

// The bytes inside a file, with other bytes before and after them; reading outside them fails the
// test.
class EmbeddedTrack {
 public:
  explicit EmbeddedTrack(const std::vector<uint8_t>& track) : file_(1000, 0x5A) {
    file_.insert(file_.end(), track.begin(), track.end());
    file_.insert(file_.end(), 3000, 0xA5);
    size_ = track.size();
  }
  ReadAtFn ReadAt() const {
    return [this](uint64_t offset, std::span<uint8_t> out) -> size_t {
      EXPECT_GE(offset, kOffset) << "a read before the track";
      EXPECT_LE(offset + out.size(), kOffset + size_) << "a read past the track";
      std::copy_n(file_.begin() + static_cast<ptrdiff_t>(offset), out.size(), out.begin());
      return out.size();
    };
  }
  std::unique_ptr<TrackDecoder> Open(uint32_t loop_start, uint32_t loop_end) const {
    return TrackDecoder::Open(ReadAt(), kOffset, size_, loop_start, loop_end);
  }

 private:
  static constexpr uint64_t kOffset = 1000;
  std::vector<uint8_t> file_;
  uint64_t size_ = 0;
};

// Up to `limit` frames, asked for `kBlock` frames at a time.
std::vector<int16_t> DecodeFrames(TrackDecoder& decoder, size_t limit) {
  std::vector<int16_t> out(limit * decoder.channels());
  size_t done = 0;
  while (done < limit) {
    const size_t got = decoder.Decode(out.data() + done * decoder.channels(), std::min(kBlock, limit - done));
    if (got == 0) break;
    done += got;
  }
  out.resize(done * decoder.channels());
  return out;
}

struct LoopCase {
  const char* name;
  uint32_t loop_start, loop_end;
  uint64_t wraps_at;  // 0: the track plays once
};

class TrackDecoderLoop : public ::testing::TestWithParam<LoopCase> {};

// The frames are the track's own, from the loop start again at each loop end, to the sample.
TEST_P(TrackDecoderLoop, WrapsToTheSample) {
  const EmbeddedTrack track(TrackOgg());
  const auto plain = track.Open(0, 0);
  ASSERT_TRUE(plain);
  const std::vector<int16_t> once = DecodeFrames(*plain, 100 * kPart);
  ASSERT_EQ(once.size(), 4 * kPart);
  EXPECT_EQ(plain->Decode(nullptr, 10), 0u) << "an ended track gives nothing more";

  const LoopCase& c = GetParam();
  const auto looped = track.Open(c.loop_start, c.loop_end);
  ASSERT_TRUE(looped);
  EXPECT_EQ(looped->looping(), c.wraps_at != 0);
  const std::vector<int16_t> heard = DecodeFrames(*looped, 8 * kPart);
  if (c.wraps_at == 0) {
    EXPECT_EQ(heard, once);
    return;
  }
  ASSERT_EQ(heard.size(), 8 * kPart) << "a looping track never ends";
  for (size_t i = 0; i < heard.size(); ++i) {
    const size_t from = i < c.wraps_at ? i : c.loop_start + (i - c.loop_start) % (c.wraps_at - c.loop_start);
    ASSERT_EQ(heard[i], once[from]) << "frame " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Sound, TrackDecoderLoop,
                         ::testing::Values(LoopCase{"no_loop", 0, 0, 0},
                                           LoopCase{"inside", kPart, 3 * kPart, 3 * kPart},
                                           LoopCase{"from_the_start", 0, 2 * kPart + 17, 2 * kPart + 17},
                                           LoopCase{"short", kPart + 5, kPart + 400, kPart + 400},
                                           LoopCase{"end_past_the_stream", kPart, 50 * kPart, 4 * kPart},
                                           LoopCase{"start_past_the_stream", 40 * kPart, 50 * kPart, 0}),
                         [](const auto& p) { return std::string(p.param.name); });

struct DamageCase {
  const char* name;
  std::vector<uint8_t> (*damage)(std::vector<uint8_t>);
  bool opens;
};

class TrackDecoderDamage : public ::testing::TestWithParam<DamageCase> {};

// A stream that opens plays part of its frames and ends; one that does not open gives no decoder.
TEST_P(TrackDecoderDamage, EndsOrDoesNotOpen) {
  // Long enough for several pages of sound after the headers' few kB (a page of a sine holds seconds).
  constexpr size_t kFrames = 20 * 44100;
  static const std::vector<uint8_t> ogg = SineOgg(440, 20.0);
  const EmbeddedTrack track(GetParam().damage(ogg));
  const auto decoder = track.Open(0, 0);
  ASSERT_EQ(decoder != nullptr, GetParam().opens);
  if (decoder) {
    const size_t frames = DecodeFrames(*decoder, 2 * kFrames).size();
    EXPECT_GT(frames, 0u);
    EXPECT_LT(frames, kFrames);
  }
}

INSTANTIATE_TEST_SUITE_P(Sound, TrackDecoderDamage,
                         ::testing::Values(DamageCase{"cut_in_half",
                                                      [](std::vector<uint8_t> b) {
                                                        b.resize(b.size() * 2 / 3);
                                                        return b;
                                                      },
                                                      true},
                                           DamageCase{"noise_after_the_headers",
                                                      [](std::vector<uint8_t> b) {
                                                        for (size_t i = b.size() / 2; i < b.size(); i += 7)
                                                          b[i] ^= 0x5C;
                                                        return b;
                                                      },
                                                      true},
                                           DamageCase{"only_the_capture_pattern",
                                                      [](std::vector<uint8_t> b) {
                                                        b.resize(4);
                                                        return b;
                                                      },
                                                      false},
                                           DamageCase{"not_vorbis",
                                                      [](std::vector<uint8_t> b) {
                                                        std::fill(b.begin() + 40, b.end(), uint8_t{0x33});
                                                        return b;
                                                      },
                                                      false}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace tessel::test
