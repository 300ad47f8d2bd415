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

// libpng allocates a text chunk (and a few other ancillary kinds) at its
// stated length before reading it, so 200 bytes stating a 2 GB chunk would
// cost 2 GB. Every chunk up to the end chunk must therefore lie within the
// file (what follows the end chunk is never read); throws DecodeError
// otherwise. `bytes` begins with the PNG signature.
void CheckPngChunks(std::span<const std::uint8_t> bytes);

}  // namespace gs::imaging
