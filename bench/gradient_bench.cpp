// Every background gradient style drawn at 1920 x 1080, onto a target of that
// size, work bitmap and final copy included. Goal: under 10 ms each.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <utility>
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
      if (r.run_type == Run::RT_Iteration && !r.error_occurred)
        results_.push_back({r.benchmark_name(), r.GetAdjustedRealTime()});
  }
  void PrintGoals() const {
    std::printf("\n%-16s %10s  goal under %.0f ms\n", "benchmark", "ms", kGoalMs);
    for (const auto& [name, ms] : results_)
      std::printf("%-16s %10.2f  %s\n", name.c_str(), ms, ms < kGoalMs ? "met" : "MISSED");
  }

 private:
  std::vector<std::pair<std::string, double>> results_;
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
