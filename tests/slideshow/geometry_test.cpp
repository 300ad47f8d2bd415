// Slide geometry and step tables, against values worked out by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "platform/random.h"
#include "slideshow/geometry.h"
#include "slideshow/order.h"

namespace gs::slideshow {
namespace {

// Runs step counts, picture and video placement, and picture order through plain function calls,
// with no window or file. The geometry tests walk tables of inputs and expected results. The order
// tests call ChooseNext again and again with the same current, deck and generator, because that
// state carries a mixed pass from one call to the next.
struct StepCase {
  int speed, width, steps;
};

TEST(StepTables, ByWidthAndSpeed) {
  // Out-of-range speeds have rows too: 0 and -5 give as many steps as the width, like speed 1.
  const std::vector<StepCase> cases = {
      {1, 800, 800}, {2, 800, 600}, {4, 800, 200}, {7, 800, 40}, {10, 800, 4},   {1, 1024, 1024},
      {3, 1024, 400}, {4, 1024, 256}, {7, 1024, 32}, {9, 1024, 8}, {1, 1280, 1280}, {10, 1280, 128},
      {3, 1280, 424}, {7, 1366, 192}, {0, 800, 800}, {11, 1024, 4}, {-5, 1280, 1280},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TransitionStepsFor(c.speed, c.width), c.steps) << c.speed << " " << c.width;
}

struct FitCase {
  int mode, bw, bh, pw, ph;
  gfx::Rect expected;
};

TEST(PictureGeometry, DisplayModes) {
  // Rectangles are left, top, right, bottom. Mode 2 keeps the proportions: 300x600 on 1024x768
  // scales by 1.28 to 384x768, so left is (1024 - 384) / 2 = 320 and right 704. Mode 7 is placed
  // like mode 0.
  const std::vector<FitCase> cases = {
      {2, 1024, 768, 400, 300, {0, 0, 1024, 768}},
      {2, 1024, 768, 300, 600, {320, 0, 704, 768}},
      {2, 800, 600, 1000, 400, {0, 140, 800, 460}},
      {1, 1024, 768, 300, 600, {0, 0, 1024, 768}},
      {0, 1024, 768, 300, 600, {362, 84, 662, 684}},
      {0, 800, 600, 1001, 700, {-100, -50, 901, 650}},
      {7, 800, 600, 100, 100, {350, 250, 450, 350}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(PictureRect(c.mode, c.bw, c.bh, c.pw, c.ph), c.expected) << c.mode << " " << c.pw;
  EXPECT_THROW(PictureRect(2, 800, 600, 0, 10), std::invalid_argument);
}

struct VideoCase {
  int mode, vw, vh;
  PanelBounds expected;
};

TEST(VideoGeometry, DisplayModesOn1024x768) {
  // Bounds here are left, top, width, height: 640x360 in mode 2 grows to 1024x576, with 96 rows
  // free above.
  const std::vector<VideoCase> cases = {
      {2, 320, 240, {0, 0, 1024, 768}},
      {2, 640, 360, {0, 96, 1024, 576}},
      {2, 360, 640, {296, 0, 432, 768}},
      {1, 640, 360, {0, 0, 1024, 768}},
      {0, 640, 360, {192, 204, 640, 360}},
  };
  for (const auto& c : cases) {
    const auto b = VideoPanelBounds(c.mode, 1024, 768, 1024, 768, c.vw, c.vh);
    EXPECT_EQ(b, c.expected) << c.mode << " " << c.vw << "x" << c.vh;
  }
}

TEST(SlideOrder, NoPicturesLeaveTheIndexAndOneMixedPictureRepeats) {
  platform::Random r(7);
  std::vector<int> deck;
  int current = -1;
  ChooseNext(0, kSequential, current, deck, r);
  EXPECT_EQ(current, -1);
  for (int i = 0; i < 3; ++i) {
    ChooseNext(1, kMixed, current, deck, r);
    EXPECT_EQ(current, 0);
  }
  // An unknown order plays as sequential, also -1 as the panel writes it.
  ChooseNext(3, 5, current, deck, r);
  EXPECT_EQ(current, 1);
  ChooseNext(3, -1, current, deck, r);
  EXPECT_EQ(current, 2);
}

TEST(SlideOrder, MixedPassesNeverStartWithTheLastPictureForAnySeed) {
  for (int count : {2, 3, 5}) {
    for (std::uint64_t seed = 1; seed <= 100; ++seed) {
      platform::Random r(seed);
      std::vector<int> deck;
      int current = -1;
      std::vector<int> seen;
      // Six passes' worth of draws, so five borders between passes are checked for each seed.
      for (int i = 0; i < 6 * count; ++i) {
        ChooseNext(count, kMixed, current, deck, r);
        seen.push_back(current);
      }
      for (int pass = 0; pass < 6; ++pass) {
        const auto begin = seen.begin() + pass * count;
        std::vector<int> one(begin, begin + count);
        // Sorted, a pass must read 0, 1, 2 and so on, which shows that no picture is missing or
        // repeated.
        std::sort(one.begin(), one.end());
        for (int i = 0; i < count; ++i) {
          ASSERT_EQ(one[static_cast<std::size_t>(i)], i) << count << " " << seed;
        }
        if (pass > 0) {
          ASSERT_NE(*begin, *(begin - 1)) << count << " " << seed;
        }
      }
    }
  }
}

}  // namespace
}  // namespace gs::slideshow
