#include <algorithm>
#include <climits>
#include <set>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "transitions/frame_recorder.h"
#include "transitions/transitions.h"

namespace gs::transitions {
namespace {

using testing::FrameRecorder;

TEST(EffectCatalogue, NamesTheListedEffectsInIdOrder) {
  const struct {
    int id;
    const char* name;
  } cases[] = {
      {1, "Slide From Up Left"},       {10, "Door Open"},
      {22, "Blinds Slide Left"},       {23, "Unfold From Left"},
      {42, "Unfolding Columns Vertically"}, {43, "Vertical Lines From Sides"},
      {56, "Vertical Lines From Up and Bottom"}, {64, "Download From Up"},
      {65, "Line Drop From Right"},    {82, "Propeller Counter-Clockwise"},
      {101, "Sweep From Inside Out"},  {102, "Sweep From Outside In"},
  };
  for (const auto& c : cases) EXPECT_EQ(EffectName(c.id), c.name) << c.id;
  for (int id : {-1, 0, 103, 108, 109}) EXPECT_TRUE(EffectName(id).empty()) << id;
  std::set<std::string_view> names;
  for (int id = 1; id <= kListedEffects; ++id) {
    EXPECT_FALSE(EffectName(id).empty()) << id;
    names.insert(EffectName(id));
  }
  EXPECT_EQ(names.size(), 102u);
}

TEST(RunTransition, PlainCopyDrawsAtOnceWithoutSleepingOrProcessing) {
  FrameRecorder rec(16, 8);
  const auto r = rec.Run(0, 0, 50);
  EXPECT_EQ(r.frames, 0);
  EXPECT_TRUE(r.sleeps.empty());
  EXPECT_EQ(r.final_picture, rec.new_picture);
  EXPECT_EQ(rec.engine.TransitionSteps, 0);
  EXPECT_FALSE(rec.engine.InTransition);
}

TEST(RunTransition, SetsTheSharedValuesForTheEffect) {
  FrameRecorder rec(16, 8);
  rec.engine.StopRequested = true;  // an old request does not stop the next effect
  bool in_transition_seen = true;
  rec.on_frame = [&](int, const gfx::Bitmap&) { in_transition_seen &= rec.engine.InTransition; };
  const auto r = rec.Run(23, 4, 7);  // "Unfold From Left": 4 steps
  EXPECT_EQ(r.frames, 3);
  EXPECT_TRUE(in_transition_seen);
  EXPECT_FALSE(rec.engine.InTransition);
  EXPECT_EQ(rec.engine.TransitionSteps, 4);
  EXPECT_EQ(r.sleeps, (std::vector<int>{7, 7, 7}));
  EXPECT_EQ(r.final_picture, rec.new_picture);
}

TEST(RunTransition, OutOfRangeIdsPlayAnAnimatedEffect) {
  FrameRecorder rec(8, 8);
  for (int id : {-1, 109, 255, INT_MIN, INT_MAX}) {
    rec.Run(id, 4);
    EXPECT_GE(rec.engine.LastEffect(), 1) << id;
    EXPECT_LE(rec.engine.LastEffect(), 108) << id;
  }
  rec.Run(0, 4);
  EXPECT_EQ(rec.engine.LastEffect(), 0);
}

TEST(RunTransition, ReseedsOnEveryCall) {
  FrameRecorder rec(8, 8);
  rec.pump.seed = 99;
  rec.Run(-1, 4);
  const int first = rec.engine.LastEffect();
  rec.Run(-1, 4);
  EXPECT_EQ(rec.engine.LastEffect(), first);

  rec.engine.FixSeed(7);
  std::set<int> seen;
  for (std::uint64_t clock = 1; clock <= 20; ++clock) {
    rec.pump.seed = clock;
    rec.Run(255, 4);
    seen.insert(rec.engine.LastEffect());
  }
  EXPECT_EQ(seen.size(), 1u);  // a fixed seed ignores the clock
}

TEST(RunTransition, RandomChoiceIsUniformOverAllEffects) {
  FrameRecorder rec(4, 4);
  constexpr int kPerEffect = 150;
  int counts[109] = {};
  for (int i = 0; i < 108 * kPerEffect; ++i) {
    rec.pump.seed = static_cast<std::uint64_t>(i) * 7919u + 1u;
    rec.Run(i % 2 ? -1 : 109, 4);
    ++counts[rec.engine.LastEffect()];
  }
  EXPECT_EQ(counts[0], 0);
  double chi2 = 0;
  for (int id = 1; id <= 108; ++id) {
    const double d = counts[id] - kPerEffect;
    chi2 += d * d / kPerEffect;
  }
  // 107 degrees of freedom: 160 is beyond the 0.1 % tail.
  EXPECT_LT(chi2, 160.0);
}

// An image control that fails when the effect hands it a changed part.
class FailingImage : public platform::FakeImageControl {
 public:
  using FakeImageControl::FakeImageControl;
  void Invalidate(const gfx::Rect&) override { throw std::runtime_error("lost the window"); }
};

TEST(RunTransition, SwallowsExceptionsAndEndsTheTransition) {
  platform::FakeMessagePump pump;
  Transitions engine(pump);
  FailingImage image(16, 8);
  image.Picture() = testing::CodedPicture(16, 8, true);
  const gfx::Bitmap next = testing::CodedPicture(16, 8, false);
  EXPECT_NO_THROW(engine.RunTransition(image, next, 23, 0, 4));
  EXPECT_FALSE(engine.InTransition);
  // The failure came before the final draw, which is skipped: the screen
  // stays as far as the effect got (its first band).
  EXPECT_EQ(image.Picture().At(0, 0), testing::NewCode(0, 0));
  EXPECT_EQ(image.Picture().At(15, 0), testing::OldCode(15, 0));

  pump.on_process = [](int) { throw std::runtime_error("handler failed"); };
  EXPECT_NO_THROW(engine.RunTransition(image, next, 5, 0, 4));
  EXPECT_FALSE(engine.InTransition);
}

// A stop request made at the first processing point ends every effect after
// one more step, and the new picture is still shown complete.
TEST(RunTransition, StopRequestEndsEveryEffectAfterOneMoreStep) {
  FrameRecorder rec(40, 30);
  rec.on_frame = [&](int n, const gfx::Bitmap&) {
    if (n == 1) rec.engine.StopRequested = true;
  };
  for (int id = 1; id <= 64; ++id) {
    const auto r = rec.Run(id, 8);
    EXPECT_EQ(r.frames, 1) << id;
    EXPECT_EQ(r.final_picture, rec.new_picture) << id;
    EXPECT_FALSE(rec.engine.InTransition);
  }
}

// What reaches the screen is what the image control is told to repaint:
// between two message-processing points, and after the last one up to the
// end of the transition, every pixel that changed must lie in a rectangle
// handed to Invalidate in that interval. For every effect, on a picture
// small enough to check each pixel of each frame.
TEST(RunTransition, EveryChangedPixelIsRepainted) {
  FrameRecorder rec(24, 16);
  gfx::Bitmap before;
  std::string fault;
  long changed = 0;
  const auto check_since_last = [&](const char* when, int frame) {
    const gfx::Bitmap& now = rec.image.Picture();
    for (int y = 0; y < now.Height() && fault.empty(); ++y)
      for (int x = 0; x < now.Width() && fault.empty(); ++x) {
        if (now.At(x, y) == before.At(x, y)) continue;
        ++changed;
        const auto& rects = rec.image.invalidated;
        if (std::none_of(rects.begin(), rects.end(), [&](const gfx::Rect& r) { return r.Contains(x, y); }))
          fault = std::string("pixel (") + std::to_string(x) + "," + std::to_string(y) + ") changed " + when +
                  " " + std::to_string(frame) + " without a repaint";
      }
    before = now;
    rec.image.invalidated.clear();
  };
  rec.on_frame = [&](int n, const gfx::Bitmap&) { check_since_last("by frame", n); };
  for (int id = 1; id <= kMaxEffectId; ++id) {
    fault.clear();
    before = rec.old_picture;
    rec.image.invalidated.clear();
    const auto r = rec.Run(id, 6);
    check_since_last("after the last frame, at", r.frames);
    EXPECT_EQ(fault, "") << "effect " << id;
  }
  // Each effect changes every pixel once at least.
  EXPECT_GE(changed, 108L * 24 * 16);
}

}  // namespace
}  // namespace gs::transitions
