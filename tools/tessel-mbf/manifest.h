// Picture-set manifests of tessel-mbf: a UTF-8 text listing an optional base picture and the parts
// (name, PNG file, position, format, bits); reading and writing.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "formats/picture_writer.h"

namespace tessel::tools {

struct ManifestPicture {
  std::string Name;  // UTF-8; empty for the base picture
  std::string File;  // PNG path as written in the manifest
  int X = 0;
  int Y = 0;
  PictureFormat Format = PictureFormat::BC;
  int Bits = 0;  // 24 or 32; 0: 32 when the PNG has alpha, else 24
  int Line = 0;  // line number in the manifest, for messages
};

struct Manifest {
  std::optional<ManifestPicture> Base;
  std::vector<ManifestPicture> Parts;
};

// Parses manifest text; on error returns empty and sets `error` to "LINE: message".
std::optional<Manifest> ParseManifest(const std::string& text, std::string* error);
std::string FormatManifest(const Manifest& manifest);

}  // namespace tessel::tools
