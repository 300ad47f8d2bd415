#pragma once
#include <cstdint>
#include <span>

#include "gfx/bitmap.h"
#include "imaging/picture.h"

namespace gs::imaging {

// A JPEG file (baseline, progressive, greyscale, colour, CMYK or YCCK),
// turned as its EXIF orientation says. Every warning of the library (a file
// cut short, corrupt data) counts as damage.
//
// With a `shown` size (in the turned picture's terms) smaller than the
// picture, the library decodes at a reduced size instead, in eighths of the
// picture's: the smallest not smaller than `shown` on either side, which
// saves most of the time and memory of decoding a large photo for a smaller
// screen.
// `natural`, when given, receives the turned picture's own size.
gfx::Bitmap DecodeJpeg(std::span<const std::uint8_t> bytes, ShownSize shown = {}, ShownSize* natural = nullptr);

// The EXIF orientation of a JPEG file, 1 to 8 (the TIFF meanings: 1 as
// stored, 2 mirrored left to right, 3 turned half round, 4 mirrored top to
// bottom, 5 mirrored along the main diagonal, 6 to be turned a quarter
// clockwise, 7 mirrored along the other diagonal, 8 to be turned a quarter
// anticlockwise); 1 when the file has no readable orientation.
int JpegOrientation(std::span<const std::uint8_t> bytes);

}  // namespace gs::imaging
