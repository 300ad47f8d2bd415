/*
 * Sizes, blackens and fills the pixel buffer. The constructor goes through Resize, which shows
 * large new buffers to one hook shared by the bitmaps.
 */
#include "gfx/bitmap.h"

#include <algorithm>

namespace gs::gfx {
namespace {

PrepareMemory g_prepare = nullptr;

}  // namespace

void SetPrepareMemory(PrepareMemory prepare) { g_prepare = prepare; }

Bitmap::Bitmap(int width, int height) { Resize(width, height); }

void Bitmap::Resize(int width, int height) {
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  const std::size_t count = static_cast<std::size_t>(width_) * height_;
  if (count > pixels_.capacity() && g_prepare && count * sizeof(Pixel) >= kPrepareFrom) {
    std::vector<Pixel> fresh;
    fresh.reserve(count);
    g_prepare(fresh.data(), count * sizeof(Pixel));
    // The swapped-in vector has capacity but no elements, so the assign below writes first,
    // without reallocating.
    pixels_.swap(fresh);
  }
  pixels_.assign(count, 0);
}

void Bitmap::Fill(Pixel p) { std::fill(pixels_.begin(), pixels_.end(), p); }

}  // namespace gs::gfx
