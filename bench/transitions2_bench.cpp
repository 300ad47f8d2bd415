// Speed of the line-drop, box, ellipse, polygon, random pattern and sweep
// effects (ids 65..108) at 1920 x 1080, off screen with a message pump that
// does nothing. Per step: the effect's time, and as counters its ratio to a
// full-frame memcpy and to a memcpy of just the pixels the step changes,
// both measured in the same run.
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "effect_bench.h"
#include "transitions/effect.h"
#include "transitions/transitions.h"

namespace {

using namespace gs;
using namespace gs::bench;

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

// The memcpy references run under the same conditions as the effect: the
// target is refilled with the old picture first (which also pushes the
// pictures out of the caches, as at the start of each timed effect run),
// and the mean of several runs is taken, as for the effect.
constexpr int kReferenceRuns = 8;

double ChangedCopySeconds(const std::vector<Run>& runs, const gfx::Bitmap& from,
                          const gfx::Bitmap& old_picture, gfx::Bitmap& to) {
  double total = 0;
  for (int k = 0; k < kReferenceRuns; ++k) total += CopyRunsSeconds(runs, from, old_picture, to);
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
  const bench::EffectTiming t = TimeEffect(state, PlayRoutine);
  const int frames = t.changes.steps();
  const double per_step = t.seconds / frames;
  gfx::Bitmap scratch = t.old_picture;
  const double frame_copy = FrameCopySeconds(t.new_picture, t.old_picture, scratch);
  const double changed_copy =
      ChangedCopySeconds(t.changes.runs(), t.new_picture, t.old_picture, scratch) / frames;

  state.counters["steps"] = frames;
  state.counters["us_per_step"] = per_step * 1e6;
  state.counters["changed_px_per_step"] = static_cast<double>(t.changes.changed_pixels()) / frames;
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
