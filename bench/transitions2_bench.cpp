// Speed of the line-drop, box, ellipse, polygon, random pattern and sweep
// effects (ids 65..108) at 1920 x 1080, off screen with a message pump that
// does nothing. Per step: the effect's time, and as counters its ratio to a
// full-frame memcpy and to a memcpy of just the pixels the step changes,
// both measured in the same run.
//
// Only the effect routine is timed; the dispatcher's final full draw is one
// full-frame copy and is left out.
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "null_image.h"
#include "platform/platform.h"
#include "transitions/effect.h"
#include "transitions/transitions.h"

namespace {

using namespace gs;

using bench::kHeight;
using bench::kWidth;
using bench::NullImage;

// One changed run of a row.
struct Run {
  int y, x0, x1;
};

// Does nothing while timed; in the measuring pass it records, at each
// processing point, the pixels changed since the one before.
class Pump : public platform::MessagePump {
 public:
  void Sleep(int) override {}
  void ProcessMessages() override {
    if (image_) Measure();
  }
  std::uint64_t ClockSeed() override { return 1; }

  void StartMeasuring(NullImage& image) {
    image_ = &image;
    previous_ = image.Picture();
    runs_.clear();
    steps_ = 0;
  }
  // The last step is drawn after the last processing point.
  void StopMeasuring() {
    Measure();
    image_ = nullptr;
  }
  int steps() const { return steps_; }
  const std::vector<Run>& runs() const { return runs_; }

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

  NullImage* image_ = nullptr;
  gfx::Bitmap previous_;
  std::vector<Run> runs_;
  int steps_ = 0;
};

gfx::Bitmap Picture(gfx::Pixel salt) {
  gfx::Bitmap b(kWidth, kHeight);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) b.At(x, y) = (static_cast<gfx::Pixel>(y) << 11 | x) ^ salt;
  return b;
}

void PlayRoutine(transitions::EffectContext& ctx, int id) {
  using namespace transitions;
  if (id <= 68)
    LineDropEffect(ctx, id - 64);
  else if (id == 69)
    BoxOutEffect(ctx);
  else if (id == 70)
    BoxInEffect(ctx);
  else if (id <= 76)
    EllipseEffect(ctx, id - 70);
  else if (id <= 95)
    PolygonEffect(ctx, id - 76);
  else if (id <= 100)
    RandomPatternEffect(ctx, id - 95);
  else
    SweepEffect(ctx, id - 100);
}

// CPU time of this thread: the machine is shared, so wall time would count
// other programs' turns.
double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The memcpy references run under the same conditions as the effect: the
// target is refilled with the old picture first (which also pushes the
// pictures out of the caches, as at the start of each timed effect run),
// and the mean of several runs is taken, as for the effect.
constexpr int kReferenceRuns = 8;

// Copying exactly the changed pixels where they lie, one memcpy per run of
// a row: the bare cost of moving the bytes the effect has to move.
double ChangedCopySeconds(const std::vector<Run>& runs, const gfx::Bitmap& from,
                          const gfx::Bitmap& old_picture, gfx::Bitmap& to) {
  double total = 0;
  for (int k = 0; k < kReferenceRuns; ++k) {
    to = old_picture;
    const double t0 = ThreadSeconds();
    for (const Run& r : runs)
      std::memcpy(to.Row(r.y) + r.x0, from.Row(r.y) + r.x0,
                  static_cast<std::size_t>(r.x1 - r.x0) * sizeof(gfx::Pixel));
    benchmark::ClobberMemory();
    total += ThreadSeconds() - t0;
  }
  return total / kReferenceRuns;
}

// One full-frame memcpy.
double FrameCopySeconds(const gfx::Bitmap& from, const gfx::Bitmap& old_picture, gfx::Bitmap& to) {
  double total = 0;
  for (int k = 0; k < kReferenceRuns; ++k) {
    to = old_picture;
    const double t0 = ThreadSeconds();
    std::memcpy(to.Data(), from.Data(), static_cast<std::size_t>(kWidth) * kHeight * 4);
    benchmark::ClobberMemory();
    total += ThreadSeconds() - t0;
  }
  return total / kReferenceRuns;
}

void BM_Effect(benchmark::State& state) {
  const int id = static_cast<int>(state.range(0));
  const int steps = static_cast<int>(state.range(1));
  NullImage image;
  const gfx::Bitmap old_picture = Picture(0);
  const gfx::Bitmap new_picture = Picture(1u << 23);
  Pump pump;
  transitions::Transitions engine(pump);
  engine.TransitionSteps = steps;

  image.Picture() = old_picture;
  pump.StartMeasuring(image);
  {
    transitions::EffectContext ctx(engine, image, new_picture, 0);
    PlayRoutine(ctx, id);
  }
  pump.StopMeasuring();
  const int frames = pump.steps();

  double seconds = 0;
  for (auto _ : state) {
    image.Picture() = old_picture;
    engine.Rng().Seed(1);
    const double t0 = ThreadSeconds();
    {
      transitions::EffectContext ctx(engine, image, new_picture, 0);
      PlayRoutine(ctx, id);
    }
    const double t = ThreadSeconds() - t0;
    seconds += t;
    state.SetIterationTime(t);
    benchmark::DoNotOptimize(image.Picture().Data());
  }
  const double per_step = seconds / static_cast<double>(state.iterations()) / frames;
  gfx::Bitmap scratch = old_picture;
  const double frame_copy = FrameCopySeconds(new_picture, old_picture, scratch);
  const double changed_copy =
      ChangedCopySeconds(pump.runs(), new_picture, old_picture, scratch) / frames;
  std::int64_t changed = 0;
  for (const Run& r : pump.runs()) changed += r.x1 - r.x0;

  state.counters["steps"] = frames;
  state.counters["us_per_step"] = per_step * 1e6;
  state.counters["changed_px_per_step"] = static_cast<double>(changed) / frames;
  state.counters["x_frame_memcpy"] = per_step / frame_copy;
  state.counters["x_changed_memcpy"] = changed_copy > 0 ? per_step / changed_copy : 0;
  const std::string_view name = transitions::EffectName(id);
  state.SetLabel(name.empty() ? "Sweep From Outside In (unlisted)" : std::string(name));
}

void Effects(benchmark::internal::Benchmark* b) {
  for (int steps : {64, 4})
    for (int id = 65; id <= 108; ++id) b->Args({id, steps});
}

BENCHMARK(BM_Effect)->Apply(Effects)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(0.2);

}  // namespace

BENCHMARK_MAIN();
