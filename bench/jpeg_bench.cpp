// Decoding a 6000 x 4000 photo for a 1920 x 1080 screen in fit mode (shown
// at 1620 x 1080): at full size, and at the reduced size the library can
// decode directly (3/8 here, 2250 x 1500). Each run reports the time and,
// as the counter peak_MiB, the most heap memory held at once during one
// decode (the library's buffers and the picture), counted by wrapping
// malloc. Baseline and progressive files: a progressive file keeps all its
// coefficients at full size whatever the output size. BM_DrawFitted then
// draws either decoded picture into the 1620 x 1080 box with the smooth
// filter.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include <jpeglib.h>

#include "gfx/canvas.h"
#include "imaging/picture.h"

extern "C" void* __libc_malloc(std::size_t);
extern "C" void* __libc_calloc(std::size_t, std::size_t);
extern "C" void* __libc_realloc(void*, std::size_t);
extern "C" void __libc_free(void*);

namespace {

std::atomic<std::int64_t> g_held{0}, g_peak{0};

void Note(std::int64_t change) {
  const std::int64_t now = g_held.fetch_add(change, std::memory_order_relaxed) + change;
  std::int64_t peak = g_peak.load(std::memory_order_relaxed);
  while (now > peak && !g_peak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
  }
}

std::int64_t SizeOf(void* p) { return p ? static_cast<std::int64_t>(malloc_usable_size(p)) : 0; }

}  // namespace

// glibc's allocator under the wrappers; operator new comes here too.
extern "C" void* malloc(std::size_t n) {
  void* p = __libc_malloc(n);
  Note(SizeOf(p));
  return p;
}
extern "C" void* calloc(std::size_t n, std::size_t size) {
  void* p = __libc_calloc(n, size);
  Note(SizeOf(p));
  return p;
}
extern "C" void* realloc(void* old, std::size_t n) {
  const std::int64_t before = SizeOf(old);
  void* p = __libc_realloc(old, n);
  if (p != nullptr || n == 0) Note(SizeOf(p) - before);
  return p;
}
extern "C" void free(void* p) {
  Note(-SizeOf(p));
  __libc_free(p);
}

namespace {

constexpr int kWidth = 6000, kHeight = 4000;
constexpr gs::imaging::ShownSize kShown{1620, 1080};  // 6000 x 4000 fitted into 1920 x 1080

// A photo-like picture: smooth gradients with fine detail, so the coded
// data is of a realistic size.
std::vector<std::uint8_t> MakePhoto(bool progressive) {
  jpeg_compress_struct c{};
  jpeg_error_mgr errors{};
  c.err = jpeg_std_error(&errors);
  jpeg_create_compress(&c);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &buffer, &size);
  c.image_width = kWidth;
  c.image_height = kHeight;
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 90, TRUE);
  if (progressive) jpeg_simple_progression(&c);
  jpeg_start_compress(&c, TRUE);
  std::vector<unsigned char> row(kWidth * 3);
  std::uint32_t noise = 12345;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      noise = noise * 1664525u + 1013904223u;
      const int n = static_cast<int>(noise >> 28);
      row[static_cast<std::size_t>(x) * 3] = static_cast<unsigned char>(x * 255 / kWidth + n);
      row[static_cast<std::size_t>(x) * 3 + 1] = static_cast<unsigned char>(y * 255 / kHeight);
      row[static_cast<std::size_t>(x) * 3 + 2] = static_cast<unsigned char>(((x ^ y) & 63) + n * 4);
    }
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&c, &r, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  std::vector<std::uint8_t> bytes(buffer, buffer + size);
  free(buffer);
  return bytes;
}

const std::vector<std::uint8_t>& Photo(bool progressive) {
  static const std::vector<std::uint8_t> baseline = MakePhoto(false), progressive_photo = MakePhoto(true);
  return progressive ? progressive_photo : baseline;
}

// Arguments: progressive (0 or 1), reduced (0: full size, 1: for the shown size).
void BM_DecodePhoto(benchmark::State& state) {
  const bool progressive = state.range(0) != 0, reduced = state.range(1) != 0;
  const std::vector<std::uint8_t>& bytes = Photo(progressive);
  std::int64_t peak = 0;
  int width = 0, height = 0;
  for (auto _ : state) {
    const std::int64_t base = g_held.load();
    g_peak.store(base);
    const gs::imaging::Picture p = gs::imaging::DecodePicture("jpg", bytes, {}, reduced ? kShown : gs::imaging::ShownSize{});
    benchmark::DoNotOptimize(p.pixels.Data());
    peak = std::max(peak, g_peak.load() - base);
    width = p.Width();
    height = p.Height();
  }
  state.counters["peak_MiB"] = static_cast<double>(peak) / (1024.0 * 1024.0);
  state.counters["width"] = width;
  state.counters["height"] = height;
  state.counters["file_KiB"] = static_cast<double>(bytes.size()) / 1024.0;
}

BENCHMARK(BM_DecodePhoto)
    ->ArgNames({"progressive", "reduced"})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond);

// Argument: reduced (0: the 6000 x 4000 picture, 1: the 2250 x 1500 one).
void BM_DrawFitted(benchmark::State& state) {
  const gs::imaging::Picture p =
      gs::imaging::DecodePicture("jpg", Photo(false), {}, state.range(0) ? kShown : gs::imaging::ShownSize{});
  gs::gfx::Bitmap screen(1920, 1080);
  gs::gfx::Canvas canvas(screen);
  for (auto _ : state) {
    gs::imaging::DrawPicture(canvas, {150, 0, 150 + kShown.width, kShown.height}, p);
    benchmark::ClobberMemory();
  }
}

BENCHMARK(BM_DrawFitted)->ArgNames({"reduced"})->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
