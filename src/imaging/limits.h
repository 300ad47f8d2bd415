#pragma once
// Size limits shared by the decoders, checked before any pixel buffer is
// allocated so that a few bytes of header cannot ask for gigabytes.
#include <cstdint>
#include <string>

#include "imaging/error.h"

namespace gs::imaging {

#ifdef GS_IMAGING_FUZZ_LIMITS
// The fuzzing build keeps allocations small so that a legal but huge empty
// picture does not stall the search.
inline constexpr std::int64_t kMaxSide = 4096;
inline constexpr std::int64_t kMaxPixels = std::int64_t{1} << 22;
#else
inline constexpr std::int64_t kMaxSide = 16384;
inline constexpr std::int64_t kMaxPixels = std::int64_t{1} << 28;
#endif

// Throws DecodeError naming `what` unless 1 <= width, height <= kMaxSide and
// width * height <= kMaxPixels.
inline void CheckPictureSize(std::int64_t width, std::int64_t height, const char* what) {
  if (width <= 0 || height <= 0)
    throw DecodeError(std::string(what) + " has no pixels");
  if (width > kMaxSide || height > kMaxSide || width * height > kMaxPixels)
    throw DecodeError(std::string(what) + " is too large (" + std::to_string(width) + " x " +
                      std::to_string(height) + ")");
}

}  // namespace gs::imaging
