// The "TX0" picture compression: decompressor (bounded on input and output), compressor, and the
// horizontal prediction that "BC" pictures apply before compressing.
//
// Block layout: "TX0", version "4", i16 row length A, i16 row count B, two literal bytes, then
// codes until A*B bytes are produced:
//   0xE0-0xFF  literal run of (c & 0x1F) + 1 bytes
//   0xC0-0xDF  skipped byte, count byte n; copy n bytes from distance (c & 0x1F) + 1
//   0x00-0x3F  distance ((c >> 3) & 7) + 1; count (c & 7) + 2, or the next byte when (c & 7) == 7
//   0x40-0x7F  one row up: from i - (A + 8) + o, o = (c >> 2) & 15; count (c & 3) + 2, or the next
//              byte when (c & 3) == 3
//   0x80-0xBF  two rows up: from i - (2A + 8) + o; o and count as above
#include "formats/picture_compression.h"

#include <algorithm>
#include <cstring>

#include "common/byte_reader.h"
#include "common/byte_writer.h"

namespace tessel {

namespace {

// Copies `count` bytes from out[from] to out[to] one byte at a time in increasing order, so that an
// overlapping source repeats the bytes just written (a run).
inline void CopyForward(uint8_t* out, size_t to, size_t from, size_t count) {
  if (from >= to || from + count <= to) {
    std::memmove(out + to, out + from, count);
  } else if (to - from == 1) {
    std::memset(out + to, out[from], count);
  } else {
    for (size_t k = 0; k < count; ++k) out[to + k] = out[from + k];
  }
}

}  // namespace

int64_t DecompressPicture(std::span<const uint8_t> in, std::span<uint8_t> out) {
  ByteReader r(in);
  auto sig = r.ReadBytes(3);
  if (!r.ok() || std::memcmp(sig.data(), "TX0", 3) != 0) return kPictureBadSignature;
  uint8_t version = r.ReadU8();
  if (!r.ok()) return kPictureDamaged;
  if (version != '4') return kPictureBadVersion;
  const int64_t row_length = r.ReadI16LE();
  const int64_t row_count = r.ReadI16LE();
  const uint8_t first = r.ReadU8();
  const uint8_t second = r.ReadU8();
  if (!r.ok()) return kPictureDamaged;
  const int64_t n = row_length * row_count;
  if (n < 0 || static_cast<uint64_t>(n) + kPictureSpareBytes > out.size()) return kPictureDamaged;

  // The codes are read through a bounded index into the block: every read below first checks
  // that its bytes lie before `size`, and every copy that it stays below `limit`.
  const uint8_t* src = in.data();
  const size_t size = in.size();
  size_t pos = r.position();
  uint8_t* dst = out.data();
  const int64_t limit = n + static_cast<int64_t>(kPictureSpareBytes);  // writes stay below this
  dst[0] = first;
  dst[1] = second;
  int64_t i = 2;
  while (i < n) {
    if (pos >= size) return kPictureDamaged;
    const uint8_t c = src[pos++];
    int64_t from;
    int64_t count;
    if (c >= 0xE0) {
      count = (c & 0x1F) + 1;
      if (size - pos < static_cast<size_t>(count) || i + count > limit) return kPictureDamaged;
      if (size - pos >= 32 && i + 32 <= limit) {
        std::memcpy(dst + i, src + pos, 32);  // fixed size: two vector moves, the extra is rewritten
      } else {
        std::memcpy(dst + i, src + pos, static_cast<size_t>(count));
      }
      pos += static_cast<size_t>(count);
      i += count;
      continue;
    }
    if (c >= 0xC0) {
      if (size - pos < 2) return kPictureDamaged;
      count = src[pos + 1];
      pos += 2;
      from = i - 1 - (c & 0x1F);
    } else {
      const bool count_byte = c < 0x40 ? (c & 7) == 7 : (c & 3) == 3;
      if (count_byte) {
        if (pos >= size) return kPictureDamaged;
        count = src[pos++];
      } else {
        count = c < 0x40 ? (c & 7) + 2 : (c & 3) + 2;
      }
      if (c < 0x40) {
        from = i - (((c >> 3) & 7) + 1);
      } else {
        const int64_t offset = (c >> 2) & 0x0F;
        from = c < 0x80 ? i - (row_length + 8) + offset : i - (2 * row_length + 8) + offset;
      }
    }
    if (from < 0 || from + count > limit || i + count > limit) return kPictureDamaged;
    if (i - from >= 16 && count <= 16 && i + 16 <= limit && from + 16 <= limit) {
      std::memcpy(dst + i, dst + from, 16);  // short copy far enough back: one vector move
    } else {
      CopyForward(dst, static_cast<size_t>(i), static_cast<size_t>(from), static_cast<size_t>(count));
    }
    i += count;
  }
  return n;
}

namespace {

// Length of the run at `i` that a forward copy from `i - distance` reproduces, up to `max_length`.
inline int MatchLength(const uint8_t* data, size_t i, size_t distance, int max_length) {
  const uint8_t* a = data + i;
  const uint8_t* b = data + i - distance;
  int k = 0;
  while (k < max_length && a[k] == b[k]) ++k;
  return k;
}

struct Match {
  int length = 0;
  int cost = 0;  // bytes of the code
  uint8_t code = 0;
  enum Kind { kShort, kLongCount, kFar } kind = kShort;
  uint8_t count = 0;
  int Gain() const { return length - cost; }
};

class Compressor {
 public:
  Compressor(std::span<const uint8_t> data, int row_length, int row_count)
      : data_(data.data()), n_(static_cast<size_t>(row_length) * static_cast<size_t>(row_count)), a_(row_length) {
    out_.WriteBytes(std::string_view("TX04"));
    out_.WriteI16LE(static_cast<int16_t>(row_length));
    out_.WriteI16LE(static_cast<int16_t>(row_count));
  }

  std::vector<uint8_t> Run() {
    out_.WriteU8(n_ > 0 ? data_[0] : 0);
    out_.WriteU8(n_ > 1 ? data_[1] : 0);
    size_t i = 2;
    size_t literal_start = 2;
    while (i < n_) {
      Match m = Best(i);
      if (m.length >= 2 && m.Gain() > 0) {
        FlushLiterals(literal_start, i);
        Emit(m);
        i += static_cast<size_t>(m.length);
        literal_start = i;
      } else {
        ++i;
      }
    }
    FlushLiterals(literal_start, std::min(i, n_));
    return std::move(out_.bytes());
  }

 private:
  void Consider(Match& best, size_t i, int64_t distance, int max_length, int family, int offset) {
    if (distance < 1 || static_cast<size_t>(distance) > i) return;
    if (data_[i] != data_[i - distance]) return;
    const int length = MatchLength(data_, i, static_cast<size_t>(distance), max_length);
    if (length < 2) return;
    Match m;
    m.length = length;
    switch (family) {
      case 0: {  // same row, distance 1..8
        const int d = static_cast<int>(distance) - 1;
        if (length <= 8) {
          m.cost = 1;
          m.code = static_cast<uint8_t>((d << 3) | (length - 2));
        } else {
          m.cost = 2;
          m.kind = Match::kLongCount;
          m.code = static_cast<uint8_t>((d << 3) | 7);
          m.count = static_cast<uint8_t>(length);
        }
        break;
      }
      case 1:    // one row up
      case 2: {  // two rows up
        const uint8_t base = family == 1 ? 0x40 : 0x80;
        if (length <= 4) {
          m.cost = 1;
          m.code = static_cast<uint8_t>(base | (offset << 2) | (length - 2));
        } else {
          m.cost = 2;
          m.kind = Match::kLongCount;
          m.code = static_cast<uint8_t>(base | (offset << 2) | 3);
          m.count = static_cast<uint8_t>(length);
        }
        break;
      }
      default:  // distance 1..32 with a count byte
        m.cost = 3;
        m.kind = Match::kFar;
        m.code = static_cast<uint8_t>(0xC0 | (distance - 1));
        m.count = static_cast<uint8_t>(length);
        break;
    }
    if (m.Gain() > best.Gain() || (m.Gain() == best.Gain() && m.length > best.length)) best = m;
  }

  Match Best(size_t i) {
    const int max_length = static_cast<int>(std::min<size_t>(255, n_ - i));
    Match best;
    if (max_length < 2) return best;
    for (int d = 1; d <= 8; ++d) Consider(best, i, d, max_length, 0, 0);
    for (int o = 0; o < 16; ++o) Consider(best, i, static_cast<int64_t>(a_) + 8 - o, max_length, 1, o);
    for (int o = 0; o < 16; ++o) Consider(best, i, 2 * static_cast<int64_t>(a_) + 8 - o, max_length, 2, o);
    // The three-byte form only pays where nothing cheaper reached as far.
    if (best.length < max_length) {
      for (int d = 1; d <= 32; ++d) Consider(best, i, d, max_length, 3, 0);
    }
    return best;
  }

  void Emit(const Match& m) {
    out_.WriteU8(m.code);
    if (m.kind == Match::kFar) out_.WriteU8(0);
    if (m.kind != Match::kShort) out_.WriteU8(m.count);
  }

  void FlushLiterals(size_t from, size_t to) {
    while (from < to) {
      const size_t run = std::min<size_t>(32, to - from);
      out_.WriteU8(static_cast<uint8_t>(0xE0 | (run - 1)));
      out_.WriteBytes(std::span<const uint8_t>(data_ + from, run));
      from += run;
    }
  }

  const uint8_t* data_;
  size_t n_;
  int a_;
  ByteWriter out_;
};

}  // namespace

std::vector<uint8_t> CompressPicture(std::span<const uint8_t> data, int row_length, int row_count) {
  if (row_length < 1 || row_count < 1 || row_length > 32767 || row_count > 32767 ||
      data.size() < static_cast<size_t>(row_length) * static_cast<size_t>(row_count)) {
    return {};
  }
  return Compressor(data, row_length, row_count).Run();
}

void ApplyHorizontalPrediction(uint8_t* rows, int width, int height, int stride, int bytes_per_pixel) {
  const int n = bytes_per_pixel;
  for (int y = 0; y < height; ++y) {
    uint8_t* row = rows + static_cast<size_t>(y) * static_cast<size_t>(stride);
    for (int b = (width - 1) * n + n - 1; b >= n; --b) row[b] = static_cast<uint8_t>(row[b] - row[b - n]);
  }
}

namespace {

// Running sums per channel kept in registers (one variable per channel, so the compiler keeps
// them out of memory), so that each byte costs one add and no reload of the byte just written.
template <int N>
void UndoRows(uint8_t* rows, int width, int height, int stride) {
  for (int y = 0; y < height; ++y) {
    uint8_t* row = rows + static_cast<size_t>(y) * static_cast<size_t>(stride);
    uint32_t a0 = row[0];
    uint32_t a1 = N > 1 ? row[1] : 0;
    uint32_t a2 = N > 2 ? row[2] : 0;
    uint32_t a3 = N > 3 ? row[3] : 0;
    uint8_t* const end = row + static_cast<size_t>(width) * N;
    for (uint8_t* p = row + N; p < end; p += N) {
      a0 += p[0];
      p[0] = static_cast<uint8_t>(a0);
      if constexpr (N > 1) {
        a1 += p[1];
        p[1] = static_cast<uint8_t>(a1);
      }
      if constexpr (N > 2) {
        a2 += p[2];
        p[2] = static_cast<uint8_t>(a2);
      }
      if constexpr (N > 3) {
        a3 += p[3];
        p[3] = static_cast<uint8_t>(a3);
      }
    }
  }
}

}  // namespace

void UndoHorizontalPrediction(uint8_t* rows, int width, int height, int stride, int bytes_per_pixel) {
  switch (bytes_per_pixel) {
    case 1:
      return UndoRows<1>(rows, width, height, stride);
    case 2:
      return UndoRows<2>(rows, width, height, stride);
    case 3:
      return UndoRows<3>(rows, width, height, stride);
    case 4:
      return UndoRows<4>(rows, width, height, stride);
    default:
      break;
  }
}

}  // namespace tessel
