#pragma once
#include <cstdint>
#include <span>

#include "gfx/bitmap.h"

namespace gs::imaging {

// A JPEG file (baseline, progressive, greyscale or colour). Every warning of
// the library (a file cut short, corrupt data) counts as damage.
gfx::Bitmap DecodeJpeg(std::span<const std::uint8_t> bytes);

}  // namespace gs::imaging
