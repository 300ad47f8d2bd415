#pragma once
// Animated GIF files of transition frames: one shared palette, and per
// frame only the rectangle that changed.
#include <gif_lib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "gfx/bitmap.h"
#include "gfx/geometry.h"

namespace gs::cli {

// Browsers slow down frames shorter than this many hundredths of a second.
constexpr int kMinGifDelay = 3;

// One palette for every frame: all pixels of every frame come from the two
// pictures, so the quantized colours of those two pictures serve them all.
class Palette {
 public:
  // Throws Failure when the pictures cannot be reduced to 256 colours.
  Palette(const gfx::Bitmap& a, const gfx::Bitmap& b);

  GifByteType IndexOf(gfx::Pixel p);
  const std::vector<GifColorType>& Colours() const { return colours_; }

 private:
  std::vector<GifColorType> colours_;
  std::unordered_map<gfx::Pixel, GifByteType> lookup_;
};

// Writes an endlessly looping GIF frame by frame. Each frame stores only
// the rectangle that changed since the last one; a frame that changes
// nothing lengthens the one before. Failures throw Failure naming the file.
class GifWriter {
 public:
  GifWriter(const std::filesystem::path& path, int width, int height, Palette& palette);
  GifWriter(const GifWriter&) = delete;
  GifWriter& operator=(const GifWriter&) = delete;

  // `delay` in hundredths of a second.
  void Add(const gfx::Bitmap& frame, int delay);
  void Close();

 private:
  struct Pending {
    gfx::Rect rect;
    int delay;
    std::vector<GifByteType> indexes;
  };

  [[noreturn]] void Fail(int error) const;
  gfx::Rect ChangedRect(const gfx::Bitmap& frame) const;
  void Flush();
  static int WriteBytes(GifFileType* gif, const GifByteType* bytes, int length);

  // Close what is open when writing stopped half-way.
  struct GifCloser {
    void operator()(GifFileType* f) const {
      int error = 0;
      EGifCloseFile(f, &error);
    }
  };
  struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };

  std::string path_;
  Palette& palette_;
  // Declared first, destroyed last: the GIF flushes into the open file.
  std::unique_ptr<std::FILE, FileCloser> out_;
  std::unique_ptr<GifFileType, GifCloser> file_;
  GifFileType* gif_ = nullptr;
  gfx::Bitmap shown_;
  bool first_ = true;
  std::optional<Pending> pending_;
};

}  // namespace gs::cli
