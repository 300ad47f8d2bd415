#pragma once
// What the effect benchmarks share: an image control off screen at full-HD
// size, a message pump that records the pixels each step changes, the test
// pictures, and the bare cost of copying exactly those pixels.
#include <cstdint>
#include <cstring>
#include <vector>

#include <time.h>

#include <benchmark/benchmark.h>

#include "gfx/bitmap.h"
#include "platform/platform.h"

namespace gs::bench {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

class NullImage : public platform::ImageControl {
 public:
  NullImage() : picture_(kWidth, kHeight) {}
  gfx::Bitmap& Picture() override { return picture_; }
  int Width() const override { return kWidth; }
  int Height() const override { return kHeight; }
  void Invalidate(const gfx::Rect&) override {}

 private:
  gfx::Bitmap picture_;
};

// One changed run of a row.
struct Run {
  int y, x0, x1;
};

// Does nothing while timed; in the measuring pass it records, at each
// processing point, the runs of pixels changed since the one before.
class MeasuringPump : public platform::MessagePump {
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

  NullImage* image_ = nullptr;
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

}  // namespace gs::bench
