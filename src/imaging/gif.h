#pragma once
#include <cstdint>
#include <span>

#include "imaging/picture.h"

namespace gs::imaging {

// The first frame of a GIF file on its logical screen. The frame's
// transparent colour and the screen outside the frame are transparent.
Picture DecodeGif(std::span<const std::uint8_t> bytes);

}  // namespace gs::imaging
