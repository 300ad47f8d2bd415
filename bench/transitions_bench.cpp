// Speed of the mover effects (ids 1..64) at 1920 x 1080, off screen with a
// message pump that does nothing: time per transition and per step, the
// bytes the effect changes per step, and the ratio of the effect's time to
// a memcpy of the same number of bytes, measured in the same run.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "effect_bench.h"
#include "transitions/effect.h"
#include "transitions/transitions.h"

namespace {

using namespace gs;
using namespace gs::bench;

void PlayRoutine(transitions::EffectContext& ctx, int id) {
  if (id <= 22) transitions::SlideEffect(ctx, id);
  else transitions::UnfoldEffect(ctx, id - 22);
}

// Best of several copies of exactly the changed pixels.
double RunsSeconds(const std::vector<Run>& runs, const gfx::Bitmap& from, const gfx::Bitmap& old_picture,
                   gfx::Bitmap& to) {
  double best = 1e30;
  for (int run = 0; run < 3; ++run) best = std::min(best, CopyRunsSeconds(runs, from, old_picture, to));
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
  const bench::EffectTiming t = TimeEffect(state, PlayRoutine);
  const std::int64_t changed_bytes = t.changes.changed_pixels() * 4;
  const int frame_steps = t.changes.steps();
  const double per_transition = t.seconds;
  const double copy = MemcpySeconds(changed_bytes, frame_steps);
  const double frame_copy = MemcpySeconds(std::int64_t{kWidth} * kHeight * 4 * frame_steps, frame_steps);
  state.counters["steps"] = frame_steps;
  state.counters["us_per_step"] = per_transition * 1e6 / frame_steps;
  state.counters["bytes_per_step"] = static_cast<double>(changed_bytes) / frame_steps;
  gfx::Bitmap scratch;
  const double in_place = RunsSeconds(t.changes.runs(), t.new_picture, t.old_picture, scratch);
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
