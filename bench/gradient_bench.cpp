// Every background gradient style drawn at 1920 x 1080, onto a target of that
// size, work bitmap and final copy included. Goal: under 10 ms each.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "background/gradient.h"
#include "gfx/bitmap.h"
#include "gfx/canvas.h"

namespace {

using gs::background::DrawGradient;
using gs::background::TGradientStyle;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr double kGoalMs = 10.0;

void BM_Gradient(benchmark::State& state) {
  const auto style = static_cast<TGradientStyle>(state.range(0));
  gs::gfx::Bitmap target(kWidth, kHeight);
  gs::gfx::Canvas canvas(target);
  for (auto _ : state) {
    // Falling red, rising blue, green half way: every channel takes part.
    DrawGradient(canvas, style, 0x0040E0, 0xF08010, {0, 0, kWidth, kHeight});
    benchmark::ClobberMemory();
  }
}

BENCHMARK(BM_Gradient)->DenseRange(0, 12)->Unit(benchmark::kMillisecond);

class GoalReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs)
      if (r.run_type == Run::RT_Iteration && !r.error_occurred) {
        const std::string name = r.benchmark_name();
        const double ms = r.GetAdjustedCPUTime();
        if (best_.emplace(name, ms).second) order_.push_back(name);
        else best_[name] = std::min(best_[name], ms);
      }
  }
  void PrintGoals() const {
    std::printf("\n%-16s %10s  goal under %.0f ms\n", "benchmark", "cpu ms", kGoalMs);
    for (const std::string& name : order_) {
      const double ms = best_.at(name);
      std::printf("%-16s %10.2f  %s\n", name.c_str(), ms, ms < kGoalMs ? "met" : "MISSED");
    }
  }

 private:
  // Best CPU time over the repetitions, so that other work on a shared
  // machine counts as little as possible.
  std::map<std::string, double> best_;
  std::vector<std::string> order_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  GoalReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintGoals();
  benchmark::Shutdown();
  return 0;
}
