/*
 * Turns pairs of style and tile strings into a WallpaperFit, then checks the GNOME option, the
 * Plasma fill mode and the Plasma script made from that fit against the same table row.
 */
#include "qt/wallpaper_fit.h"

#include <gtest/gtest.h>

namespace gs::qt {
namespace {

struct FitCase {
  const char* style;
  const char* tile;
  WallpaperFit fit;
  const char* gnome;
  int plasma;
};

class Fits : public ::testing::TestWithParam<FitCase> {};

TEST_P(Fits, ReachEachDesktopInItsOwnWords) {
  const FitCase c = GetParam();
  const WallpaperFit fit = FitFromDesktopValues(c.style, c.tile);
  EXPECT_EQ(fit, c.fit);
  EXPECT_STREQ(GnomePictureOptions(fit), c.gnome);
  EXPECT_EQ(PlasmaFillMode(fit), c.plasma);
  // The closing bracket is part of the text searched for, so an expected 3 is not satisfied by 30.
  EXPECT_NE(PlasmaFillModeScript(fit).find("writeConfig('FillMode', " + std::to_string(c.plasma) + ")"),
            std::string::npos);
}

// A tile of "1" wins over either style, and two empty strings give the same fit as "0" and "0".
INSTANTIATE_TEST_SUITE_P(Values, Fits,
                         ::testing::Values(FitCase{"0", "0", WallpaperFit::Centred, "centered", 6},
                                           FitCase{"2", "0", WallpaperFit::Stretched, "stretched", 0},
                                           FitCase{"0", "1", WallpaperFit::Tiled, "wallpaper", 3},
                                           FitCase{"2", "1", WallpaperFit::Tiled, "wallpaper", 3},
                                           FitCase{"", "", WallpaperFit::Centred, "centered", 6}));

}  // namespace
}  // namespace gs::qt
