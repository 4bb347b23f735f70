// tessel-fan: builds frame animations from PNG frames, lists them, and extracts their frames as PNG.
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/frame_animation.h"
#include "toolkit/cli.h"
#include "toolkit/png_io.h"

namespace {

using tessel::FrameAnimation;
using tessel::tools::Fail;
using tessel::tools::WantsHelp;

// Passed to every Fail call. Build, List and Extract return Fail's result as the process exit
// status.
constexpr std::string_view kTool = "tessel-fan";
constexpr int kDefaultDuration = 3;  // ticks of 33 ms, about a tenth of a second

// main prints each of these three usage texts to standard output for that command's --help. It
// prints all three joined to standard error when no command is given.
constexpr const char* kBuildUsage =
    "usage: tessel-fan build OUT FRAME.png[:DURATION]...\n"
    "\n"
    "Writes a frame animation of the PNG frames, in order (1 to 255 frames, all the same size,\n"
    "at most 4096x4096). DURATION is how long the frame shows, in ticks of 33 ms (default 3).\n"
    "The first frame is also the picture shown when the animation starts. Fully transparent\n"
    "pixels become the transparent index 255; the other pixels keep their red, green and blue,\n"
    "and all frames together may use at most 255 such colours.\n";
constexpr const char* kListUsage =
    "usage: tessel-fan list FILE\n"
    "\n"
    "Prints the animation's size and frame count, then one line per picture: its duration in\n"
    "ticks and where its compressed data lies in the file.\n";
constexpr const char* kExtractUsage =
    "usage: tessel-fan extract FILE DIR\n"
    "\n"
    "Writes DIR/first.png and DIR/frame_000.png, ... as RGBA PNG files, index 255 transparent;\n"
    "DIR is created when missing.\n";

// "path" or "path:ticks"; a suffix after the last ':' that is not a number belongs to the path.
struct FrameArg {
  // Starts as the whole argument. ParseFrameArg cuts it at the last ':' only when a numeric
  // duration follows.
  std::string path;
  int duration = kDefaultDuration;
};

// Examples: "a.png" gives path a.png with 3 ticks, and "a.png:5" gives a.png with 5 ticks.
// "dir:x/a.png" is all path because the tail after the last ':' has a letter. "a.png:" is all path
// because the tail is empty. "a.png:-2", "a.png:1-2" and an out-of-range number are all errors.
std::optional<FrameArg> ParseFrameArg(std::string_view arg, std::string& error) {
  FrameArg out{std::string(arg)};
  const size_t colon = arg.rfind(':');
  if (colon == std::string_view::npos) return out;
  const std::string_view tail = arg.substr(colon + 1);
  // The tail must be made only of digits and '-' to count as a duration; any other tail stays part
  // of the path.
  if (tail.empty() || tail.find_first_not_of("-0123456789") != std::string_view::npos) return out;
  int v = 0;
  auto [end, ec] = std::from_chars(tail.data(), tail.data() + tail.size(), v);
  // from_chars must consume the whole tail and produce a value of 0 or more. For "1-2" it stops
  // after the 1, so `end` falls short and the argument is rejected.
  if (ec != std::errc() || end != tail.data() + tail.size() || v < 0) {
    error = "duration in " + std::string(arg) + " must be a whole number of ticks from 0";
    return std::nullopt;
  }
  out.path = std::string(arg.substr(0, colon));
  out.duration = v;
  return out;
}

// Flow: check the frame count, load every PNG, and check that all share one size. It then builds a
// shared sorted palette of opaque colours, maps each pixel to an index or the transparent index,
// and writes the file. Any failure returns Fail's status before anything is written.
int Build(int argc, char** argv) {
  if (argc < 4) return Fail(kTool, "build needs OUT and at least one FRAME.png (see build --help)");
  const std::string out_path = argv[2];
  const int frame_count = argc - 3;
  // The count is checked before any PNG is read, so an over-long command line fails fast.
  if (frame_count > tessel::kMaxAnimationFrames) {
    return Fail(kTool, "an animation holds at most " + std::to_string(tessel::kMaxAnimationFrames) + " frames, not " +
                           std::to_string(frame_count));
  }
  std::vector<FrameArg> args;
  std::vector<tessel::tools::RgbaImage> images;
  for (int i = 3; i < argc; ++i) {
    std::string error;
    auto arg = ParseFrameArg(argv[i], error);
    if (!arg) return Fail(kTool, error);
    auto png = tessel::tools::ReadPng(arg->path, &error);
    if (!png) return Fail(kTool, "cannot read PNG " + arg->path + ": " + error);
    // Each frame is compared with the first frame, so the first PNG sets the required size.
    if (!images.empty() && (png->Width != images[0].Width || png->Height != images[0].Height)) {
      return Fail(kTool, arg->path + " is " + std::to_string(png->Width) + "x" + std::to_string(png->Height) +
                             ", the first frame " + std::to_string(images[0].Width) + "x" +
                             std::to_string(images[0].Height) + "; all frames must be the same size");
    }
    args.push_back(std::move(*arg));
    images.push_back(std::move(*png));
  }
  // images is not empty here, because argc >= 4 guarantees at least one frame argument.
  const int width = images[0].Width;
  const int height = images[0].Height;
  if (width > tessel::kMaxFrameAnimationSide || height > tessel::kMaxFrameAnimationSide) {
    return Fail(kTool,
                "frames of " + std::to_string(width) + "x" + std::to_string(height) + " are larger than 4096x4096");
  }

  // The palette: every colour of a pixel that is not fully transparent, in sorted order.
  std::map<uint32_t, uint8_t> colours;  // 0xRRGGBB -> index
  // Collects each distinct opaque colour packed as 0xRRGGBB; for example, red 0x12, green 0x34,
  // blue 0x56 becomes 0x123456. The mapped value is filled in later. A pixel with alpha 0 is
  // skipped whatever its colour, while any nonzero alpha counts the pixel's colour and then drops
  // the alpha.
  for (const auto& image : images) {
    for (size_t p = 0; p < image.Pixels.size(); p += 4) {
      if (image.Pixels[p + 3] == 0) continue;
      colours[(uint32_t{image.Pixels[p]} << 16) | (uint32_t{image.Pixels[p + 1]} << 8) | image.Pixels[p + 2]] = 0;
    }
  }
  // Only 255 colours fit, because the transparent pixels take their own index.
  if (colours.size() > 255) {
    return Fail(kTool, "the frames use " + std::to_string(colours.size()) +
                           " colours; an animation holds at most 255 (index 255 is transparent)");
  }
  FrameAnimation animation;
  animation.width = width;
  animation.height = height;
  int next = 0;
  // std::map iterates in ascending key order, so indices follow the packed value. For example,
  // 0x0000FF gets 0 and 0xFF0000 gets 1.
  for (auto& [rgb, index] : colours) {
    index = static_cast<uint8_t>(next);
    // The three initialisers are the packed value's low, middle and high bytes, in that order.
    // They fill FrameAnimationColor's members in declaration order.
    animation.palette[next++] = {static_cast<uint8_t>(rgb), static_cast<uint8_t>(rgb >> 8),
                                 static_cast<uint8_t>(rgb >> 16)};
  }
  for (size_t f = 0; f < images.size(); ++f) {
    tessel::FrameAnimationPicture frame;
    frame.duration = args[f].duration;
    frame.pixels.reserve(static_cast<size_t>(width) * height);
    const auto& px = images[f].Pixels;
    for (size_t p = 0; p < px.size(); p += 4) {
      // operator[] always finds the key here, because every opaque colour was inserted in the
      // first pass. Alpha 0 maps to kFrameTransparentIndex.
      frame.pixels.push_back(px[p + 3] == 0
                                 ? tessel::kFrameTransparentIndex
                                 : colours[(uint32_t{px[p]} << 16) | (uint32_t{px[p + 1]} << 8) | px[p + 2]]);
    }
    animation.frames.push_back(std::move(frame));
  }
  // The start picture is a copy of frame 0's pixels, as the build help describes.
  animation.first.pixels = animation.frames[0].pixels;
  std::string error;
  auto bytes = tessel::WriteFrameAnimation(animation, &error);
  if (!bytes) return Fail(kTool, error);
  if (!tessel::tools::WriteWholeFile(out_path, *bytes)) return Fail(kTool, "cannot write " + out_path);
  return 0;
}

// On failure Load reports through Fail, stores Fail's result in `status` and returns nothing. On
// success `status` is left untouched.
std::optional<FrameAnimation> Load(const std::string& path, int& status) {
  auto bytes = tessel::tools::ReadWholeFile(path);
  if (!bytes) {
    status = Fail(kTool, "cannot read " + path);
    return std::nullopt;
  }
  std::string error;
  auto animation = tessel::ReadFrameAnimation(*bytes, &error);
  if (!animation) status = Fail(kTool, path + ": not a frame animation this tool can read: " + error);
  return animation;
}

// data_offset and data_size are where the reader found each picture's compressed bytes. They are
// printed as offset+size.
int List(const std::string& path) {
  int status = 0;
  auto animation = Load(path, status);
  if (!animation) return status;
  std::printf("%dx%d, %zu frames\n", animation->width, animation->height, animation->frames.size());
  std::printf("first      data %u+%u\n", animation->first.data_offset, animation->first.data_size);
  for (size_t f = 0; f < animation->frames.size(); ++f) {
    const auto& frame = animation->frames[f];
    std::printf("frame %3zu  %d ticks  data %u+%u\n", f, frame.duration, frame.data_offset, frame.data_size);
  }
  return 0;
}

int Extract(const std::string& path, const std::string& dir) {
  int status = 0;
  auto animation = Load(path, status);
  if (!animation) return status;
  std::error_code ec;
  // create_directories raises no error when DIR already exists, so extracting into an existing
  // folder works.
  std::filesystem::create_directories(dir, ec);
  if (ec) return Fail(kTool, "cannot create " + dir + ": " + ec.message());
  // Expands an indexed picture to RGBA. The transparent index becomes 0,0,0,0, and every other
  // index becomes its palette colour with alpha 255. Returns 0, or Fail's status when the PNG
  // cannot be written.
  auto write = [&](const tessel::FrameAnimationPicture& picture, const std::string& name) {
    tessel::tools::RgbaImage png;
    png.Width = animation->width;
    png.Height = animation->height;
    png.HasAlpha = true;
    png.Pixels.reserve(picture.pixels.size() * 4);
    for (uint8_t index : picture.pixels) {
      const tessel::FrameAnimationColor& c = animation->palette[index];
      const bool clear = index == tessel::kFrameTransparentIndex;
      png.Pixels.insert(png.Pixels.end(), {clear ? uint8_t{0} : c.red, clear ? uint8_t{0} : c.green,
                                           clear ? uint8_t{0} : c.blue, clear ? uint8_t{0} : uint8_t{255}});
    }
    const std::string out = (std::filesystem::path(dir) / name).string();
    std::string error;
    if (!tessel::tools::WritePng(out, png, &error)) return Fail(kTool, "cannot write " + out + ": " + error);
    return 0;
  };
  // Writes first.png, then frame_000.png upward, and stops at the first failed write. Files
  // already written stay in DIR.
  if (int rc = write(animation->first, "first.png"); rc != 0) return rc;
  for (size_t f = 0; f < animation->frames.size(); ++f) {
    char name[32];
    std::snprintf(name, sizeof(name), "frame_%03zu.png", f);
    if (int rc = write(animation->frames[f], name); rc != 0) return rc;
  }
  return 0;
}

int PrintHelp(const char* text) {
  std::fputs(text, stdout);
  return 0;
}

}  // namespace

// No command prints all three usages to standard error and exits 1. Help is checked once, and each
// command then answers it with its own usage text.
int main(int argc, char** argv) {
  const std::string usage = std::string(kBuildUsage) + "\n" + kListUsage + "\n" + kExtractUsage;
  if (argc < 2) {
    std::fputs(usage.c_str(), stderr);
    return 1;
  }
  const std::string_view command = argv[1];
  const bool help = WantsHelp(argc, argv);
  if (command == "build") {
    if (help) return PrintHelp(kBuildUsage);
    return Build(argc, argv);
  }
  if (command == "list") {
    if (help) return PrintHelp(kListUsage);
    // 'list' needs exactly one FILE, and 'extract' below needs exactly FILE and DIR. Extra
    // arguments are errors, not ignored.
    if (argc != 3) return Fail(kTool, "list needs FILE (see list --help)");
    return List(argv[2]);
  }
  if (command == "extract") {
    if (help) return PrintHelp(kExtractUsage);
    if (argc != 4) return Fail(kTool, "extract needs FILE and DIR (see extract --help)");
    return Extract(argv[2], argv[3]);
  }
  // An unknown command asking for help gets the full usage text with status 0.
  if (help) return PrintHelp(usage.c_str());
  return Fail(kTool, "unknown command " + std::string(command) + " (see --help)");
}
