#pragma once
// Pictures for the preparation tests, made by the tests: flat patches and
// halves written with the library's own encoders, EXIF and ICC segments
// put in by hand, and the other formats made from them with the converters
// Debian ships (cwebp, heif-enc, cjxl, ImageMagick's convert).
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "authoring/raster.h"

namespace gs::authoring_test {

using Bytes = std::vector<std::uint8_t>;

// A width x height picture, `left` colour on the left half and `right` on
// the right (0xRRGGBB), opaque; with `alpha`, the right half has that
// opacity instead.
authoring::Raster Halves(int width, int height, std::uint32_t left, std::uint32_t right, int alpha = 255);

Bytes Jpeg(const authoring::Raster& r, int quality = 95);
Bytes Png(const authoring::Raster& r);

// The JPEG with an EXIF segment saying `orientation` right after its start.
Bytes WithOrientation(const Bytes& jpeg, int orientation);
// The JPEG with `profile` in APP2 ICC_PROFILE segments.
Bytes WithProfile(const Bytes& jpeg, const Bytes& profile);
// The PNG with a gAMA chunk of `gamma` (100000 = 1.0) before its data, and
// a cHRM chunk of `chromaticities` (white x, y, red, green, blue x, y, in
// 100000ths) when given.
Bytes WithGamma(const Bytes& png, std::uint32_t gamma, const std::vector<std::uint32_t>& chromaticities = {});
// A picture of fine detail (a gradient under pseudo-random noise), whose
// JPEG blocks have coefficients of every frequency.
authoring::Raster Detailed(int width, int height);
// A progressive JPEG of `r` by libjpeg's standard script, which refines
// coefficients bit by bit: in `layout` "HxV", the brightness sampled H by V
// times for each chroma sample ("1x1" is 4:4:4, "2x2" 4:2:0), or "grey";
// with a restart marker every `restart` MCUs (0: none).
Bytes ProgressiveJpeg(const authoring::Raster& r, const std::string& layout, int restart = 0);
// A progressive 4:4:4 JPEG of a smooth gradient, made row by row, so that
// a large one costs the test little memory.
Bytes ProgressiveGradient(int width, int height);
// The JPEG decoded by libjpeg alone at `scale`/8, as RGBA.
authoring::Raster PlainJpegDecode(const Bytes& jpeg, int scale);

// The PNG's header claiming another size; no pixel data follows.
Bytes PngHeaderOnly(std::uint32_t width, std::uint32_t height);

Bytes ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, const Bytes& bytes);
// Runs a converter by the shell; true when it succeeded.
bool Shell(const std::string& command);

// The pixel at (x, y) of a raster as 0xRRGGBB.
std::uint32_t At(const authoring::Raster& r, int x, int y);
// Whether each channel of `got` is within `tolerance` of `want`.
bool Near(std::uint32_t got, std::uint32_t want, int tolerance);

}  // namespace gs::authoring_test
