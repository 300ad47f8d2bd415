// libFuzzer target for the preparation of photos when a saver is made.
// Every input goes through each format's path, fitted into a small box and
// made sRGB; each must refuse it with PictureError or return a picture the
// player shows, inside the box. Seeds: fuzz/corpus/photos, one 24 x 16
// gradient made with ImageMagick (convert -size 24x16 gradient:orange-teal)
// and converted with cwebp, heif-enc, cjxl and convert, and progressive
// JPEGs larger than the box (cjpeg -progressive, 4:2:0, 4:4:4 with restart
// markers, grey), which are read at reduced scales into packed blocks.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "authoring/prepare.h"
#include "authoring/raster.h"

namespace {

using namespace gs::authoring;

void Require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  PrepareOptions options;
  options.fit_width = 48;
  options.fit_height = 32;
  for (const char* ext : {"jpg", "png", "webp", "heic", "tif", "jxl"}) {
    try {
      const PreparedPicture p = PreparePicture(bytes, ext, options);
      if (!p.changed) continue;
      Require(p.width >= 1 && p.width <= 48 && p.height >= 1 && p.height <= 32);
      const Raster r = DecodeRaster(p.bytes, FormatOf(p.ext));
      Require(r.width == p.width && r.height == p.height);
    } catch (const PictureError&) {
    }
  }
  return 0;
}
