// The gallery's picture list of a thumbnail: the base picture, then its variants "_a" .. "_z" in
// letter order, each only when seen.
#include "screens/extras.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace tessel {
namespace {

struct ListCase {
  const char* name;
  std::set<std::string> seen;
  std::vector<std::string> list;
};

class GalleryList : public testing::TestWithParam<ListCase> {};

TEST_P(GalleryList, HoldsTheSeenPicturesInViewingOrder) {
  const ListCase& c = GetParam();
  const auto list = GalleryPictureList("ev01", [&](const std::string& picture) { return c.seen.count(picture) > 0; });
  EXPECT_EQ(list, c.list);
}

INSTANTIATE_TEST_SUITE_P(
    Extras, GalleryList,
    testing::Values(ListCase{"NothingSeen", {"EV\\ev02", "EV\\ev01_"}, {}},
                    ListCase{"OnlyAVariant", {"EV\\ev01_b"}, {"EV\\ev01_b"}},
                    ListCase{"BaseFirstThenLetters",
                             {"EV\\ev01_z", "EV\\ev01_c", "EV\\ev01", "EV\\ev01_a"},
                             {"EV\\ev01", "EV\\ev01_a", "EV\\ev01_c", "EV\\ev01_z"}},
                    // Only single lower-case letters are variants.
                    ListCase{"OtherSuffixesAreNotVariants", {"EV\\ev01_A", "EV\\ev01_aa", "EV\\ev01a"}, {}}),
    [](const testing::TestParamInfo<ListCase>& param_info) { return param_info.param.name; });

}  // namespace
}  // namespace tessel
