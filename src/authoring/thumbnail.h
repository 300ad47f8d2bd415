#pragma once
// A small picture of a photo for a list of thumbnails, decoded as cheaply as
// the format allows: a JPEG at the smallest DCT scale still covering the box
// (or its embedded EXIF thumbnail when that is large enough), other formats
// decoded and shrunk by area averaging. EXIF orientation is applied; colour
// is converted to sRGB where the picture carries another profile.
//
// Safe to call from several threads at once; nothing is shared.
#include <cstdint>
#include <span>
#include <string>

#include "gfx/bitmap.h"

namespace gs::authoring {

struct Thumbnail {
  gfx::Bitmap pixels;  // fits inside the box, never larger than the picture
  // The picture's own size, upright.
  int width = 0;
  int height = 0;
};

// Throws PictureError (prepare.h) naming what is wrong, not the file.
Thumbnail DecodeThumbnail(std::span<const std::uint8_t> bytes, const std::string& ext, int box_width,
                          int box_height);

// Reads the file (or `size` bytes at `offset` of it; size < 0: to its end)
// and decodes it as above; PictureError also when it cannot be read.
Thumbnail DecodeThumbnailFile(const std::string& path, int box_width, int box_height,
                              std::int64_t offset = 0, std::int64_t size = -1, const std::string& ext = {});

}  // namespace gs::authoring
