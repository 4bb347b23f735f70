// Texts the screens and the shell both show, UTF-8.
#pragma once
#include <string_view>

namespace tessel::texts {

// Shown over the game when a save or a load did not happen.
inline constexpr std::string_view kSaveFailed =
    "セーブできませんでした。ディスクの空きと書き込み権限を確かめてください。";
inline constexpr std::string_view kLoadFailed =
    "このセーブデータはロードできません（壊れているか、別のゲームのものです）。";

}  // namespace tessel::texts
