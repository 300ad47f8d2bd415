#pragma once
#include <cstdint>
#include <span>

#include "imaging/picture.h"

namespace gs::imaging {

// An icon (or cursor) file: the largest of its bitmap images, with the
// transparency of its mask or, for 32-bit images, of its alpha channel.
// Images stored as PNG are passed over.
Picture DecodeIco(std::span<const std::uint8_t> bytes);

}  // namespace gs::imaging
