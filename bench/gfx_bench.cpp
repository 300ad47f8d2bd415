// Block copies of the raster layer at 1920 x 1080, each measured next to a
// baseline in the same run: memcpy of the bytes the copy changes, or for the
// scaled copy a plain nearest-neighbour loop with a precomputed column table.
// After the runs a table gives each operation's time as a multiple of its
// baseline, with the goal it has to meet.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "gfx/bitmap.h"
#include "gfx/canvas.h"
#include "gfx/region.h"

namespace {

using gs::gfx::Bitmap;
using gs::gfx::Canvas;
using gs::gfx::Pixel;
using gs::gfx::Point;
using gs::gfx::Rect;
using gs::gfx::Region;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
// Columns 952 to 967, so the band straddles the centre line at 960, where kColumnX lies.
constexpr int kBandX = 952;  // a 16-pixel band in the middle of the frame
constexpr int kColumnX = 960;

// The product wraps in unsigned arithmetic, which gives neighbouring pixels unlike values. The
// result depends on size and seed alone, so a benchmark and its baseline, given the same seed,
// copy identical pictures.
Bitmap Picture(int width, int height, Pixel seed) {
  Bitmap b(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      b.At(x, y) = seed ^ static_cast<Pixel>(x * 2654435761u + static_cast<unsigned>(y) * 40503u);
  return b;
}

// Four triangles in the corners, each an eighth of the frame: half of it.
Region CornerTriangles() {
  // Each triangle has legs of 960 and 540, hence 259200 of the 2073600 pixels. They touch only at
  // the midpoints of the frame's edges and leave a diamond in the middle, so a typical row has two
  // separate runs to copy: at row 270, about 480 pixels at either end.
  const int w = kWidth;
  const int h = kHeight;
  const std::vector<std::vector<Point>> triangles = {
      {{0, 0}, {w / 2, 0}, {0, h / 2}},
      {{w, 0}, {w, h / 2}, {w / 2, 0}},
      {{w, h}, {w / 2, h}, {w, h / 2}},
      {{0, h}, {0, h / 2}, {w / 2, h}},
  };
  Region r;
  for (const auto& t : triangles) r |= Region::Polygon(t, gs::gfx::FillMode::Winding);
  return r;
}

// Source and target share the position r, and right and bottom are exclusive. Nothing is clipped
// here, so r must lie inside both bitmaps.
void MemcpyRows(Bitmap& dst, const Bitmap& src, const Rect& r) {
  const std::size_t bytes = static_cast<std::size_t>(r.Width()) * sizeof(Pixel);
  for (int y = r.top; y < r.bottom; ++y) std::memcpy(dst.Row(y) + r.left, src.Row(y) + r.left, bytes);
}

// Call it after the timing loop, when the iteration count is final. The product is 64-bit because
// 1036 full frames already pass 2^31 pixels.
void SetBytes(benchmark::State& state, std::int64_t pixels) {
  state.SetBytesProcessed(state.iterations() * pixels * static_cast<std::int64_t>(sizeof(Pixel)));
}

void BM_CopyFull(benchmark::State& state) {
  const Bitmap src = Picture(kWidth, kHeight, 1);
  Bitmap dst(kWidth, kHeight);
  Canvas canvas(dst);
  for (auto _ : state) {
    canvas.Copy(0, 0, src, src.Bounds());
    // Makes the compiler treat the written pixels as read, so it can't drop or merge copies whose
    // result nobody uses. The other loops end the same way for the same reason.
    benchmark::ClobberMemory();
  }
  SetBytes(state, std::int64_t{kWidth} * kHeight);
}

void BM_MemcpyFull(benchmark::State& state) {
  const Bitmap src = Picture(kWidth, kHeight, 1);
  Bitmap dst(kWidth, kHeight);
  for (auto _ : state) {
    // A single memcpy spans all 1080 rows, which relies on the bitmap storing them one after
    // another without padding.
    std::memcpy(dst.Data(), src.Data(), static_cast<std::size_t>(kWidth) * kHeight * sizeof(Pixel));
    benchmark::ClobberMemory();
  }
  SetBytes(state, std::int64_t{kWidth} * kHeight);
}

// Width and left edge are compile-time constants, one instantiation per shape. With 16 a pass
// moves 17280 pixels, with 1 only 1080, so there the cost per row outweighs the cost per pixel.
template <int kBandWidth, int kX>
void BM_CopyBand(benchmark::State& state) {
  const Bitmap src = Picture(kWidth, kHeight, 2);
  Bitmap dst(kWidth, kHeight);
  Canvas canvas(dst);
  const Rect band{kX, 0, kX + kBandWidth, kHeight};
  for (auto _ : state) {
    canvas.CopySame(src, band);
    benchmark::ClobberMemory();
  }
  SetBytes(state, std::int64_t{kBandWidth} * kHeight);
}

template <int kBandWidth, int kX>
void BM_MemcpyBand(benchmark::State& state) {
  const Bitmap src = Picture(kWidth, kHeight, 2);
  Bitmap dst(kWidth, kHeight);
  const Rect band{kX, 0, kX + kBandWidth, kHeight};
  for (auto _ : state) {
    MemcpyRows(dst, src, band);
    benchmark::ClobberMemory();
  }
  SetBytes(state, std::int64_t{kBandWidth} * kHeight);
}

void BM_CopyClipped(benchmark::State& state) {
  const Bitmap src = Picture(kWidth, kHeight, 3);
  Bitmap dst(kWidth, kHeight);
  Canvas canvas(dst);
  // Set before the loop, so building the region isn't timed. The loop then asks for the whole
  // frame and leaves it to the clip to cut the copy down to the triangles.
  canvas.SetClip(CornerTriangles());
  for (auto _ : state) {
    canvas.Copy(0, 0, src, src.Bounds());
    benchmark::ClobberMemory();
  }
}

void BM_MemcpyClipped(benchmark::State& state) {
  const Bitmap src = Picture(kWidth, kHeight, 3);
  Bitmap dst(kWidth, kHeight);
  // The same region as in BM_CopyClipped, broken into rectangles ahead of the timing, so both
  // sides change the same pixels.
  const std::vector<Rect> rects = CornerTriangles().Rects();
  for (auto _ : state) {
    for (const Rect& r : rects) MemcpyRows(dst, src, r);
    benchmark::ClobberMemory();
  }
}

void BM_StretchCopy(benchmark::State& state) {
  const Bitmap src = Picture(1280, 720, 4);
  Bitmap dst(kWidth, kHeight);
  Canvas canvas(dst);
  for (auto _ : state) {
    canvas.StretchCopy({0, 0, kWidth, kHeight}, src, {0, 0, 1280, 720});
    benchmark::ClobberMemory();
  }
  SetBytes(state, std::int64_t{kWidth} * kHeight);
}

void BM_NearestLoop(benchmark::State& state) {
  const Bitmap src = Picture(1280, 720, 4);
  Bitmap dst(kWidth, kHeight);
  std::vector<int> columns(kWidth);
  // Rounds down: target columns 0 to 5 read source columns 0, 0, 1, 2, 2, 3, and the last, 1919,
  // reads 1279, still inside the source. Rows are mapped likewise, 1079 to 719.
  for (int x = 0; x < kWidth; ++x) columns[x] = x * 1280 / kWidth;
  for (auto _ : state) {
    for (int y = 0; y < kHeight; ++y) {
      const Pixel* s = src.Row(y * 720 / kHeight);
      Pixel* d = dst.Row(y);
      for (int x = 0; x < kWidth; ++x) d[x] = s[columns[x]];
    }
    benchmark::ClobberMemory();
  }
  SetBytes(state, std::int64_t{kWidth} * kHeight);
}

BENCHMARK(BM_CopyFull)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MemcpyFull)->Unit(benchmark::kMicrosecond);
// Name() replaces the template's own name with the one PrintRatios looks up. The unit matters too:
// the table prints times as microseconds without converting them.
BENCHMARK_TEMPLATE(BM_CopyBand, 16, kBandX)->Name("BM_CopyBand16")->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_MemcpyBand, 16, kBandX)->Name("BM_MemcpyBand16")->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_CopyBand, 1, kColumnX)->Name("BM_CopyColumn")->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_MemcpyBand, 1, kColumnX)->Name("BM_MemcpyColumn")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CopyClipped)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MemcpyClipped)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StretchCopy)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NearestLoop)->Unit(benchmark::kMicrosecond);

// Keeps each benchmark's best CPU time per iteration over its repetitions
// for the ratio table (CPU time, so that other work on a shared machine
// does not count against either side).
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    // Aggregates such as mean or median also arrive as runs; only real measurements may compete
    // for the best time.
    for (const Run& r : runs)
      if (r.run_type == Run::RT_Iteration && !r.error_occurred) {
        // emplace leaves an existing entry alone and returns it, so repetitions of 210 and then
        // 200 end as 200.
        const auto [it, fresh] = times_.emplace(r.run_name.function_name, r.GetAdjustedCPUTime());
        if (!fresh) it->second = std::min(it->second, r.GetAdjustedCPUTime());
      }
  }

  void PrintRatios() const {
    // The two names must match the registered ones exactly, since a row whose name isn't found is
    // left out without a message. goal is the largest ratio that still counts as met.
    struct Pair {
      const char* what;
      const char* measured;
      const char* baseline;
      double goal;
    };
    const Pair pairs[] = {
        {"full-frame copy", "BM_CopyFull", "BM_MemcpyFull", 1.5},
        {"16-pixel band, full height", "BM_CopyBand16", "BM_MemcpyBand16", 1.5},
        {"1-pixel column", "BM_CopyColumn", "BM_MemcpyColumn", 1.5},
        {"copy clipped to four triangles", "BM_CopyClipped", "BM_MemcpyClipped", 1.5},
        {"scaled copy 1280x720 -> 1920x1080", "BM_StretchCopy", "BM_NearestLoop", 2.0},
    };
    std::printf("\n%-36s %12s %12s %8s %6s\n", "operation", "cpu (us)", "baseline", "ratio", "goal");
    for (const Pair& p : pairs) {
      const auto m = times_.find(p.measured);
      const auto b = times_.find(p.baseline);
      // A command-line filter can leave out either side of a pair; the last test avoids dividing
      // by zero.
      if (m == times_.end() || b == times_.end() || b->second <= 0) continue;
      // 300 us against a baseline of 200 gives 1.5, which meets a goal of 1.5.
      const double ratio = m->second / b->second;
      const bool met = ratio <= p.goal;
      std::printf("%-36s %12.2f %12.2f %8.2f %5.1fx %s\n", p.what, m->second, b->second, ratio, p.goal,
                  met ? "met" : "MISSED");
    }
  }

 private:
  // Best time by benchmark name, in the unit the benchmark was registered with.
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  // Takes the library's own flags out of argv, so whatever the next check still finds is a
  // mistake.
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // Needs the times the reporter gathered during the run. A missed goal shows only in the table;
  // the exit status stays 0.
  reporter.PrintRatios();
  benchmark::Shutdown();
  return 0;
}
