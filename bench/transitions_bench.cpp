// Speed of the mover effects (ids 1..64) at 1920 x 1080, off screen with a
// message pump that does nothing: time per transition and per step, the
// bytes the effect changes per step, and the ratio of the effect's time to
// a memcpy of the same number of bytes, measured in the same run.
//
// Only the effect routine is timed; the dispatcher's final full draw is a
// single full-frame copy and is left out.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <time.h>

#include <benchmark/benchmark.h>

#include "null_image.h"
#include "platform/platform.h"
#include "transitions/effect.h"
#include "transitions/transitions.h"

namespace {

using namespace gs;

using bench::kHeight;
using bench::kWidth;
using bench::NullImage;

// Does nothing, or, while measuring, counts the pixels changed since the
// previous processing point.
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
    changed_pixels_ = 0;
    steps_ = 0;
  }
  // Counts the last step too (drawn after the last processing point).
  void StopMeasuring() {
    Measure();
    image_ = nullptr;
  }
  std::int64_t changed_pixels() const { return changed_pixels_; }
  int steps() const { return steps_; }

 private:
  void Measure() {
    ++steps_;
    gfx::Bitmap& now = image_->Picture();
    for (int y = 0; y < kHeight; ++y) {
      const gfx::Pixel* a = now.Row(y);
      const gfx::Pixel* b = previous_.Row(y);
      for (int x = 0; x < kWidth;) {
        if (a[x] == b[x]) { ++x; continue; }
        const int x0 = x;
        while (x < kWidth && a[x] != b[x]) ++x;
        runs_.push_back({y, x0, x});
        changed_pixels_ += x - x0;
      }
    }
    previous_ = now;
  }

 public:
  struct Run {
    int y, x0, x1;
  };
  const std::vector<Run>& runs() const { return runs_; }

 private:
  std::vector<Run> runs_;
  NullImage* image_ = nullptr;
  gfx::Bitmap previous_;
  std::int64_t changed_pixels_ = 0;
  int steps_ = 0;
};

gfx::Bitmap Picture(gfx::Pixel salt) {
  gfx::Bitmap b(kWidth, kHeight);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) b.At(x, y) = (static_cast<gfx::Pixel>(y) << 11 | x) ^ salt;
  return b;
}

void PlayRoutine(transitions::EffectContext& ctx, int id) {
  if (id <= 22) transitions::SlideEffect(ctx, id);
  else transitions::UnfoldEffect(ctx, id - 22);
}

// CPU time of this thread: the machine is shared, so wall time would count
// other programs' turns.
double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Best of several runs of copying exactly the changed pixels where they lie,
// one memcpy per run of a row: the bare cost of moving those bytes.
// Each run starts, as each run of the effect does, from a fresh copy of the
// old picture, so both find the caches in the same state.
double RunsSeconds(const std::vector<Pump::Run>& runs, const gfx::Bitmap& from,
                   const gfx::Bitmap& old_picture, gfx::Bitmap& to) {
  double best = 1e30;
  for (int run = 0; run < 3; ++run) {
    to = old_picture;
    const double t0 = ThreadSeconds();
    for (const Pump::Run& r : runs)
      std::memcpy(to.Row(r.y) + r.x0, from.Row(r.y) + r.x0,
                  static_cast<std::size_t>(r.x1 - r.x0) * sizeof(gfx::Pixel));
    benchmark::ClobberMemory();
    best = std::min(best, ThreadSeconds() - t0);
  }
  return best;
}

// Best of several runs of a memcpy of `bytes` in `steps` equal copies
// between two frame-sized buffers, each copy at the next place (as an
// effect's bands move on), so the data is no warmer than the effect's.
double MemcpySeconds(std::int64_t bytes, int steps) {
  static std::vector<std::uint8_t> from(static_cast<std::size_t>(kWidth) * kHeight * 4, 1);
  static std::vector<std::uint8_t> to(from.size());
  const std::size_t per_step =
      std::min(static_cast<std::size_t>(bytes / std::max(steps, 1)), from.size());
  const std::size_t room = from.size() - per_step + 1;
  double best = 1e30;
  for (int run = 0; run < 5; ++run) {
    std::size_t at = 0;
    const double t0 = ThreadSeconds();
    for (int s = 0; s < steps; ++s) {
      std::memcpy(to.data() + at, from.data() + at, per_step);
      benchmark::ClobberMemory();
      at = (at + per_step) % room;
    }
    best = std::min(best, ThreadSeconds() - t0);
  }
  return best;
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
  const std::int64_t changed_bytes = pump.changed_pixels() * 4;
  const int frame_steps = pump.steps();

  double seconds = 0;
  for (auto _ : state) {
    image.Picture() = old_picture;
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
  const double per_transition = seconds / static_cast<double>(state.iterations());
  const double copy = MemcpySeconds(changed_bytes, frame_steps);
  const double frame_copy = MemcpySeconds(std::int64_t{kWidth} * kHeight * 4 * frame_steps, frame_steps);
  state.counters["steps"] = frame_steps;
  state.counters["us_per_step"] = per_transition * 1e6 / frame_steps;
  state.counters["bytes_per_step"] = static_cast<double>(changed_bytes) / frame_steps;
  const double in_place = RunsSeconds(pump.runs(), new_picture, old_picture, image.Picture());
  state.counters["x_memcpy_changed"] = copy > 0 ? per_transition / copy : 0;
  state.counters["x_memcpy_in_place"] = in_place > 0 ? per_transition / in_place : 0;
  state.counters["x_memcpy_frame"] = per_transition / frame_copy;
  state.SetLabel(std::string(transitions::EffectName(id)));
}

void Effects(benchmark::internal::Benchmark* b) {
  for (int id = 1; id <= 64; ++id) b->Args({id, 64});
  for (int id : {5, 9, 14, 23, 36, 43, 47, 61, 63}) {
    b->Args({id, 4});
    b->Args({id, 1920});
  }
}

BENCHMARK(BM_Effect)->Apply(Effects)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(0.2);

}  // namespace

BENCHMARK_MAIN();
