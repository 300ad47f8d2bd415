#pragma once
// Windows bitmap files (BMP): reading the common uncompressed kinds and
// writing 24-bit bottom-up files that every viewer reads.
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "gfx/bitmap.h"

namespace gs::imaging {

struct DecodeError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// True when the bytes start like a Windows bitmap file with a header this
// reader understands (it does not decode the pixels).
bool IsBmp(std::span<const std::uint8_t> bytes);

// Decodes 1, 4, 8, 24 and 32-bit uncompressed bitmaps, bottom-up or
// top-down. Throws DecodeError on anything else or on damaged data; sizes
// are checked before any allocation.
gfx::Bitmap DecodeBmp(std::span<const std::uint8_t> bytes);

// A 24-bit bottom-up bitmap file.
std::vector<std::uint8_t> EncodeBmp24(const gfx::Bitmap& bitmap);

// File helpers; they throw std::runtime_error naming the file on failure.
std::vector<std::uint8_t> ReadFileBytes(const std::string& path);
gfx::Bitmap ReadBmpFile(const std::string& path);
void WriteBmpFile(const std::string& path, const gfx::Bitmap& bitmap);

}  // namespace gs::imaging
