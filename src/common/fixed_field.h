// Zero-terminated strings in fixed-size fields of saved records (names of pictures, files, faces).
#pragma once
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <string_view>

namespace tessel {

// Copies `text` into `field`, cut to leave room for the terminating zero; the rest is zeroed.
template <size_t N>
void CopyField(std::array<char, N>& field, std::string_view text) {
  field.fill(0);
  if (!text.empty()) std::memcpy(field.data(), text.data(), std::min(text.size(), N - 1));
}

// The text of a field up to its first zero byte (the whole field when it has none).
template <size_t N>
std::string_view FieldText(const std::array<char, N>& field) {
  const char* end = static_cast<const char*>(std::memchr(field.data(), 0, N));
  return std::string_view(field.data(), end ? static_cast<size_t>(end - field.data()) : N);
}

}  // namespace tessel
