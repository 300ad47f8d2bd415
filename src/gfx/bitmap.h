#pragma once
// A 32-bit top-down pixel buffer, the stand-in for a device-independent
// bitmap. A pixel is 0x00RRGGBB, which is the byte order B, G, R, X in
// memory, the same as a 32-bit DIB section, so a front-end can present the
// buffer without conversion.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "gfx/geometry.h"

namespace gs::gfx {

using Pixel = std::uint32_t;

constexpr Pixel Rgb(unsigned r, unsigned g, unsigned b) {
  return ((r & 0xFFu) << 16) | ((g & 0xFFu) << 8) | (b & 0xFFu);
}
constexpr unsigned RedOf(Pixel p) { return (p >> 16) & 0xFFu; }
constexpr unsigned GreenOf(Pixel p) { return (p >> 8) & 0xFFu; }
constexpr unsigned BlueOf(Pixel p) { return p & 0xFFu; }

// Colours as the platform stores them (COLORREF: red in the low byte).
using ColorRef = std::uint32_t;
constexpr Pixel FromColorRef(ColorRef c) { return Rgb(c & 0xFFu, (c >> 8) & 0xFFu, (c >> 16) & 0xFFu); }
constexpr ColorRef ToColorRef(Pixel p) { return RedOf(p) | (GreenOf(p) << 8) | (BlueOf(p) << 16); }

// Called with each new pixel buffer of at least kPrepareFrom bytes before
// it is first written. A front-end may install a function that maps all
// its pages in one go: where every page written for the first time costs a
// fault of its own, a full-screen buffer costs tens of milliseconds.
using PrepareMemory = void (*)(void* data, std::size_t bytes);
void SetPrepareMemory(PrepareMemory prepare);
constexpr std::size_t kPrepareFrom = std::size_t{1} << 20;

class Bitmap {
 public:
  Bitmap() = default;
  // A fresh bitmap is black. Negative sizes are taken as 0.
  Bitmap(int width, int height);

  int Width() const { return width_; }
  int Height() const { return height_; }
  // Pixels from one row to the next.
  int Stride() const { return width_; }
  Rect Bounds() const { return {0, 0, width_, height_}; }
  bool Empty() const { return width_ == 0 || height_ == 0; }

  Pixel* Row(int y) { return pixels_.data() + static_cast<std::size_t>(y) * width_; }
  const Pixel* Row(int y) const { return pixels_.data() + static_cast<std::size_t>(y) * width_; }
  Pixel& At(int x, int y) { return Row(y)[x]; }
  Pixel At(int x, int y) const { return Row(y)[x]; }
  Pixel* Data() { return pixels_.data(); }
  const Pixel* Data() const { return pixels_.data(); }

  // New size; the content becomes black.
  void Resize(int width, int height);
  void Fill(Pixel p);

  friend bool operator==(const Bitmap&, const Bitmap&) = default;

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<Pixel> pixels_;
};

}  // namespace gs::gfx
