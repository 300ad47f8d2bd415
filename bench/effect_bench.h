#pragma once
// What the effect benchmarks share: an effect played off screen at full-HD
// size, once recording the pixels each step changes and then timed, the
// test pictures, and the bare cost of copying exactly those pixels.
#include <cstdint>
#include <cstring>
#include <vector>

#include <time.h>

#include <benchmark/benchmark.h>

#include "gfx/bitmap.h"
#include "platform/offscreen.h"
#include "transitions/effect.h"
#include "transitions/transitions.h"

namespace gs::bench {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// One changed run of a row.
struct Run {
  int y, x0, x1;
};

// Records, at each frame of a measuring pass, the runs of pixels changed
// since the frame before. Timed passes run without it.
class ChangeRecorder {
 public:
  void Start(platform::OffscreenImage& image, platform::OffscreenPump& pump) {
    image_ = &image;
    previous_ = image.Picture();
    runs_.clear();
    steps_ = 0;
    pump.on_frame = [this](int) { Measure(); };
  }
  // The last step is drawn after the last frame.
  void Stop(platform::OffscreenPump& pump) {
    Measure();
    pump.on_frame = nullptr;
    image_ = nullptr;
  }
  int steps() const { return steps_; }
  const std::vector<Run>& runs() const { return runs_; }
  std::int64_t changed_pixels() const {
    std::int64_t n = 0;
    for (const Run& r : runs_) n += r.x1 - r.x0;
    return n;
  }

 private:
  void Measure() {
    ++steps_;
    const gfx::Bitmap& now = image_->Picture();
    for (int y = 0; y < kHeight; ++y) {
      const gfx::Pixel* a = now.Row(y);
      const gfx::Pixel* b = previous_.Row(y);
      for (int x = 0; x < kWidth;) {
        if (a[x] == b[x]) {
          ++x;
          continue;
        }
        const int x0 = x;
        while (x < kWidth && a[x] != b[x]) ++x;
        runs_.push_back({y, x0, x});
      }
    }
    previous_ = now;
  }

  platform::OffscreenImage* image_ = nullptr;
  gfx::Bitmap previous_;
  std::vector<Run> runs_;
  int steps_ = 0;
};

// Every pixel encodes its coordinates, so no two differ and every copied
// pixel counts as changed.
inline gfx::Bitmap Picture(gfx::Pixel salt) {
  gfx::Bitmap b(kWidth, kHeight);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) b.At(x, y) = (static_cast<gfx::Pixel>(y) << 11 | x) ^ salt;
  return b;
}

// CPU time of this thread: the machine is shared, so wall time would count
// other programs' turns.
inline double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// One copy of exactly the changed pixels where they lie, one memcpy per run
// of a row: the bare cost of moving the bytes an effect has to move. It
// starts, as each timed run of an effect does, from a fresh copy of the old
// picture, so both find the caches in the same state.
inline double CopyRunsSeconds(const std::vector<Run>& runs, const gfx::Bitmap& from,
                              const gfx::Bitmap& old_picture, gfx::Bitmap& to) {
  to = old_picture;
  const double t0 = ThreadSeconds();
  for (const Run& r : runs)
    std::memcpy(to.Row(r.y) + r.x0, from.Row(r.y) + r.x0, static_cast<std::size_t>(r.x1 - r.x0) * sizeof(gfx::Pixel));
  benchmark::ClobberMemory();
  return ThreadSeconds() - t0;
}

// An effect played between the two test pictures with the steps of
// state.range(1): what each step changed, recorded in one pass, and its
// time per transition over the benchmark's timed passes.
struct EffectTiming {
  gfx::Bitmap old_picture;
  gfx::Bitmap new_picture;
  ChangeRecorder changes;
  double seconds = 0;
};

// `play` runs the effect routine `id` (state.range(0)) alone: the
// dispatcher's final full draw is one full-frame copy and is left out.
inline EffectTiming TimeEffect(benchmark::State& state, void (*play)(transitions::EffectContext&, int id)) {
  const int id = static_cast<int>(state.range(0));
  EffectTiming timing{Picture(0), Picture(1u << 23), {}, 0};
  platform::OffscreenImage image(kWidth, kHeight);
  platform::OffscreenPump pump;
  pump.FixSeed(1);
  transitions::Transitions engine(pump);
  engine.TransitionSteps = static_cast<int>(state.range(1));

  image.Picture() = timing.old_picture;
  timing.changes.Start(image, pump);
  {
    transitions::EffectContext ctx(engine, image, timing.new_picture, 0);
    play(ctx, id);
  }
  timing.changes.Stop(pump);

  double seconds = 0;
  for (auto _ : state) {
    image.Picture() = timing.old_picture;
    engine.Rng().Seed(1);
    const double t0 = ThreadSeconds();
    {
      transitions::EffectContext ctx(engine, image, timing.new_picture, 0);
      play(ctx, id);
    }
    const double t = ThreadSeconds() - t0;
    seconds += t;
    state.SetIterationTime(t);
    benchmark::DoNotOptimize(image.Picture().Data());
  }
  timing.seconds = seconds / static_cast<double>(state.iterations());
  return timing;
}

}  // namespace gs::bench
