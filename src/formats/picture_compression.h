// The "TX0" picture compression of "BC" pictures: the decompressor used by the decoder, the
// compressor used by the picture writer, and the horizontal prediction applied around them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace tessel {

// Bytes past the declared output size that a block's last code may write; the output buffer of
// a decoded unit carries them at its end.
inline constexpr size_t kPictureSpareBytes = 1024;

// Results of DecompressPicture besides the output size N (>= 0).
inline constexpr int64_t kPictureBadSignature = -1;  // the block does not start with "TX0"
inline constexpr int64_t kPictureBadVersion = 0;     // "TX0" with a version other than "4"
// The block is damaged: it ends before N bytes are produced, a code reaches outside the output,
// N is negative, or N plus the spare bytes does not fit `out`. Decoding stops where it was.
inline constexpr int64_t kPictureDamaged = -2;

// Decompresses one block into `out`, which must hold N + kPictureSpareBytes bytes (N = row length
// times row count from the block's header). Returns N, or one of the results above. Never reads
// outside `in` or writes outside `out`; codes may write into the spare bytes past N.
int64_t DecompressPicture(std::span<const uint8_t> in, std::span<uint8_t> out);

// Compresses `data` (rowCount rows of rowLength bytes each, both 1..32767) into a block that
// DecompressPicture turns back into exactly `data`.
std::vector<uint8_t> CompressPicture(std::span<const uint8_t> data, int row_length, int row_count);

// Horizontal prediction over rows of `stride` bytes: each of the `width` pixels of `bytes_per_pixel`
// bytes after the first becomes the difference to the pixel on its left (modulo 256), and back.
void ApplyHorizontalPrediction(uint8_t* rows, int width, int height, int stride, int bytes_per_pixel);
void UndoHorizontalPrediction(uint8_t* rows, int width, int height, int stride, int bytes_per_pixel);

}  // namespace tessel
