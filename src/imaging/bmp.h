#pragma once
// Windows bitmap files (BMP): reading every common kind and writing 24-bit
// bottom-up files that every viewer reads.
#include <cstdint>
#include <span>
#include <vector>

#include "gfx/bitmap.h"
#include "imaging/error.h"

namespace gs::imaging {

// True when the bytes start like a Windows bitmap file with a header this
// reader understands (it does not decode the pixels).
bool IsBmp(std::span<const std::uint8_t> bytes);

// The bits per pixel the header declares, read without decoding, so that a
// caller can refuse depths it does not want with a message of its own.
// Throws DecodeError when IsBmp refuses the bytes or they end before it.
unsigned BmpBitDepth(std::span<const std::uint8_t> bytes);

// Decodes 1, 4, 8, 16, 24 and 32-bit bitmaps, uncompressed, with colour
// masks (16 and 32 bits) or run-length encoded (4 and 8 bits), bottom-up or
// top-down. Throws DecodeError on anything else or on damaged data; sizes
// are checked before any allocation.
gfx::Bitmap DecodeBmp(std::span<const std::uint8_t> bytes);

// A 24-bit bottom-up bitmap file.
std::vector<std::uint8_t> EncodeBmp24(const gfx::Bitmap& bitmap);

}  // namespace gs::imaging
