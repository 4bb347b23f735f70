// The text filter of the heroine's name: "％姓％" and "％名％" in the scenario's texts and speaker
// names become the surname and the given name.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace tessel {

// Room of the player's texts, with their terminating NUL: a text record is at most 255 bytes, of
// which its length byte and opcode take two.
inline constexpr size_t kNameFilterCapacity = 253;

// Replaces the first "％姓％" (CP932) of `text` by `surname`, then, in the result, the first "％名％"
// by `given_name`. Placeholders are found only where a character starts. An expansion longer than
// capacity - 1 bytes is cut there, between characters. False, with `text` untouched, when it holds
// neither placeholder.
bool ExpandNamePlaceholders(std::string& text, std::string_view surname, std::string_view given_name,
                            size_t capacity = kNameFilterCapacity);

}  // namespace tessel
