#pragma once
#include <cstdint>
#include <span>

#include "imaging/picture.h"

namespace gs::imaging {

// A PNG file of any colour type and bit depth, interlaced or not. Sixteen-bit
// channels are rounded to eight; an alpha channel or a tRNS chunk becomes the
// picture's transparency. Colours are taken as stored: gamma and colour
// profile chunks are not applied, as no other picture kind applies them.
Picture DecodePng(std::span<const std::uint8_t> bytes);

}  // namespace gs::imaging
