#pragma once
// A 32-bit top-down DIB section with a memory context selected into it: the
// one way GDI draws into, or reads from, memory laid out as a gfx::Bitmap.
#include <windows.h>

#include <cstddef>
#include <cstring>

#include "gfx/bitmap.h"

namespace gs::win32 {

// Rows top to bottom, as gfx::Bitmap keeps them.
inline BITMAPINFO TopDownInfo(int width, int height) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  return info;
}

class DibCanvas {
 public:
  DibCanvas(int width, int height) : width_(width), height_(height) {
    const BITMAPINFO info = TopDownInfo(width, height);
    dc_ = CreateCompatibleDC(nullptr);
    bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits_, nullptr, 0);
    if (bitmap_) old_ = SelectObject(dc_, bitmap_);
  }
  ~DibCanvas() {
    if (old_) SelectObject(dc_, old_);
    if (bitmap_) DeleteObject(bitmap_);
    if (dc_) DeleteDC(dc_);
  }
  DibCanvas(const DibCanvas&) = delete;
  DibCanvas& operator=(const DibCanvas&) = delete;

  bool Ok() const { return bits_ != nullptr; }
  HDC Dc() const { return dc_; }
  // GDI may batch drawing: flush before touching the bits.
  gfx::Pixel* Bits() const {
    GdiFlush();
    return static_cast<gfx::Pixel*>(bits_);
  }
  std::size_t Bytes() const {
    return static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * sizeof(gfx::Pixel);
  }
  void CopyFrom(const gfx::Bitmap& b) { std::memcpy(Bits(), b.Data(), Bytes()); }
  void CopyTo(gfx::Bitmap& b) const { std::memcpy(b.Data(), Bits(), Bytes()); }

 private:
  int width_, height_;
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_ = nullptr;
  void* bits_ = nullptr;
};

}  // namespace gs::win32
