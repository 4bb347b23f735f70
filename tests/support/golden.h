// Golden-image checks: compare a unit or a frame exactly with tests/golden/<name>.png. On a mismatch
// <name>-actual.png is written beside the expected file; with TESSEL_UPDATE_GOLDEN=1 in the
// environment the expected file is rewritten instead (see tests/golden/README.md).
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "formats/dib_unit.h"
#include "toolkit/png_io.h"

namespace tessel::test {

// The unit's pixels top row first: 24-bit and 16-bit units as RGB, 32-bit units as RGBA, 8-bit units
// as gray.
tools::RgbaImage ImageFromUnit(const TDIBUnit& unit);
// A top-down RGB frame of width x height pixels (3 bytes a pixel, no row padding).
tools::RgbaImage ImageFromRgb(const uint8_t* rgb, int width, int height);

// Absolute path of tests/golden/<name>.png; `name` may contain "/" for sub-folders.
std::string GoldenPath(std::string_view name);

// Whether TESSEL_UPDATE_GOLDEN=1 may rewrite the expected file from this image. Checks of the same
// picture drawn another way (the compositor's vector paths) use kCompareOnly, so that the expected
// file always comes from the reference drawing and the others are always compared with it.
enum class GoldenUpdate { kAllowed, kCompareOnly };

// Exact comparison of size, alpha presence and every byte. Use as EXPECT_TRUE(MatchesGolden(...)).
::testing::AssertionResult MatchesGolden(const tools::RgbaImage& image, std::string_view name,
                                         GoldenUpdate update = GoldenUpdate::kAllowed);
::testing::AssertionResult MatchesGolden(const TDIBUnit& unit, std::string_view name,
                                         GoldenUpdate update = GoldenUpdate::kAllowed);

}  // namespace tessel::test
