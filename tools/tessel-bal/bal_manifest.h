// Animation manifests of tessel-bal: a UTF-8 text listing cells (PNG files), patterns and
// sequences, parsed into the writer's content.
#pragma once
#include <optional>
#include <string>

#include "formats/animation.h"

namespace tessel::tools {

struct BalManifest {
  AnimFileContent Content;
  int AnmVersion = 4;
  int Db0Version = 1;
};

// Parses manifest text; PNG files are read relative to `base_dir`. On error returns empty and sets
// `error` to "LINE: message".
std::optional<BalManifest> ParseBalManifest(const std::string& text, const std::string& base_dir, std::string* error);

// Reads a PNG into a cell: a palette PNG becomes an 8-bit cell with that palette and its indices
// (unless `force_rgba`), any other PNG a 32-bit cell with alpha. Empty with `error` on failure.
std::optional<AnimCellSource> CellFromPng(const std::string& path, bool force_rgba, std::string* error);

}  // namespace tessel::tools
