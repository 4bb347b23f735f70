// JPEG decoding over libjpeg-turbo with an error manager that returns instead of exiting.
#include "formats/jpeg_decode.h"

#include <jpeglib.h>
// jerror.h needs jpeglib.h first.
#include <jerror.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

namespace tessel {

namespace {

// libjpeg's memory for one picture beyond the output rows (coefficient buffers of progressive
// pictures); more makes the decode fail instead of exhausting memory.
constexpr long kMaxDecoderMemory = 512L << 20;

struct ErrorManager {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
};

[[noreturn]] void OnError(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1); }

// Warnings that mean the picture's data is corrupt or cut short: its rows would be partly guessed.
bool IsDamageWarning(int code) {
  switch (code) {
    case JWRN_JPEG_EOF:           // the stream ends inside the picture
    case JWRN_HIT_MARKER:         // a scan's data ends early
    case JWRN_HUFF_BAD_CODE:      // undecodable entropy-coded data
    case JWRN_ARITH_BAD_CODE:     // the same for arithmetic coding
    case JWRN_MUST_RESYNC:        // a restart marker is missing or out of order
    case JWRN_BOGUS_PROGRESSION:  // progressive scans that do not fit together
      return true;
    default:
      return false;
  }
}

// A damage warning refuses the picture. Other warnings (bytes between markers, an unknown JFIF
// revision or Adobe transform, ...) are harmless: the picture decodes as libjpeg decodes it.
void OnMessage(j_common_ptr cinfo, int level) {
  if (level < 0 && IsDamageWarning(cinfo->err->msg_code)) {
    std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
  }
}

void OnOutput(j_common_ptr) {}

}  // namespace

bool DecodeJpeg(std::span<const uint8_t> data, int32_t max_side, size_t spare_bytes, JpegPicture& out) {
  out = JpegPicture{};
  if (data.empty()) return false;
  jpeg_decompress_struct cinfo;
  ErrorManager err;
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = OnError;
  err.pub.emit_message = OnMessage;
  err.pub.output_message = OnOutput;
  // Nothing with a destructor is created between here and the end of decoding: a longjmp from
  // inside libjpeg comes back to this point.
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    out.Pixels.reset();
    out = JpegPicture{};
    return false;
  }
  jpeg_create_decompress(&cinfo);
  cinfo.mem->max_memory_to_use = kMaxDecoderMemory;
  jpeg_mem_src(&cinfo, data.data(), static_cast<unsigned long>(data.size()));
  jpeg_read_header(&cinfo, TRUE);
  if (cinfo.image_width < 1 || cinfo.image_height < 1 || cinfo.image_width > static_cast<JDIMENSION>(max_side) ||
      cinfo.image_height > static_cast<JDIMENSION>(max_side) ||
      (cinfo.jpeg_color_space != JCS_GRAYSCALE && cinfo.jpeg_color_space != JCS_YCbCr &&
       cinfo.jpeg_color_space != JCS_RGB)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  cinfo.out_color_space = JCS_EXT_BGR;
  jpeg_start_decompress(&cinfo);
  if (cinfo.output_components != 3) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  const int32_t width = static_cast<int32_t>(cinfo.output_width);
  const int32_t height = static_cast<int32_t>(cinfo.output_height);
  const int32_t stride = (width * 3 + 3) & ~3;
  const size_t rows_bytes = static_cast<size_t>(stride) * static_cast<size_t>(height);
  // Zero-filled: every row is written below; the padding and spare bytes stay 0.
  out.Pixels = AllocatePixels(rows_bytes + spare_bytes);
  if (!out.Pixels) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  const size_t padding = static_cast<size_t>(stride - width * 3);
  while (cinfo.output_scanline < cinfo.output_height) {
    // The picture's top row is the last row in memory.
    uint8_t* row = out.Pixels.get() + static_cast<size_t>(height - 1 - static_cast<int32_t>(cinfo.output_scanline)) *
                                          static_cast<size_t>(stride);
    JSAMPROW rows[1] = {row};
    if (jpeg_read_scanlines(&cinfo, rows, 1) != 1) {
      jpeg_destroy_decompress(&cinfo);
      out = JpegPicture{};
      return false;
    }
    if (padding) std::memset(row + width * 3, 0, padding);
  }
  // The rows are complete; what follows them in the stream (the end marker) is not needed.
  jpeg_destroy_decompress(&cinfo);
  out.Width = width;
  out.Height = height;
  out.Stride = stride;
  out.Bytes = rows_bytes + spare_bytes;
  return true;
}

}  // namespace tessel
