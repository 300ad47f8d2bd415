#pragma once
// Size limits shared by the decoders, checked before any pixel buffer is
// allocated so that a few bytes of header cannot ask for gigabytes.
#include <cstdint>
#include <string>

#include "imaging/error.h"

namespace gs::imaging {

inline constexpr std::int64_t kMaxSide = 16384;
inline constexpr std::int64_t kMaxPixels = std::int64_t{1} << 28;

// Throws DecodeError naming `what` unless 1 <= width, height <= kMaxSide and
// width * height <= kMaxPixels.
inline void CheckPictureSize(std::int64_t width, std::int64_t height, const char* what) {
  if (width <= 0 || height <= 0)
    throw DecodeError(std::string(what) + " has no pixels");
  if (width > kMaxSide || height > kMaxSide || width * height > kMaxPixels)
    throw DecodeError(std::string(what) + " is too large (" + std::to_string(width) + " x " +
                      std::to_string(height) + ")");
}

// Throws DecodeError naming `what` when `available` bytes are fewer than
// `least`, the fewest in which its format can encode a picture of the size
// its header claims. Checked before the picture's buffer is made, so that
// the memory a picture takes grows with its file, not with its header.
inline void CheckDataCovers(std::uint64_t least, std::uint64_t available, const char* what) {
  if (available < least)
    throw DecodeError(std::string(what) + "'s data is too short for its size (" + std::to_string(available) +
                      " bytes, at least " + std::to_string(least) + " needed)");
}

}  // namespace gs::imaging
