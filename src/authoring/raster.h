#pragma once
// The pictures the preparation works on: 8-bit RGBA in memory order R, G,
// B, A, rows top to bottom, together with what the file said about them.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace gs::authoring {

struct Raster {
  int width = 0;  // as stored, before the orientation is applied
  int height = 0;
  bool alpha = false;  // some pixel is not fully opaque
  std::vector<std::uint8_t> rgba;
  // The colour profile the pixels are in; empty: sRGB, or nothing known.
  std::vector<std::uint8_t> icc;
  int orientation = 1;  // EXIF meanings, still to be applied
  std::string kind;     // "JPEG", "HEIF", ...

  std::uint8_t* Row(int y) { return rgba.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 4; }
  const std::uint8_t* Row(int y) const {
    return rgba.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 4;
  }
};

// What a file's header says, read without decoding any pixel.
struct PictureHeader {
  std::string kind;
  int width = 0;  // as stored
  int height = 0;
  int orientation = 1;
  int UprightWidth() const { return orientation >= 5 ? height : width; }
  int UprightHeight() const { return orientation >= 5 ? width : height; }
};

// Where a format's library is missing, the refusal names the build.
#ifdef _WIN32
inline constexpr char kThisBuild[] = "glimmerset on Windows";
#else
inline constexpr char kThisBuild[] = "this build of glimmerset";
#endif

// The format of a picture file, by extension (without the dot, lower case).
enum class Format { Bmp, Ico, Gif, Jpeg, Png, Metafile, Heif, Webp, Tiff, Jxl, Unknown };
Format FormatOf(const std::string& ext);
std::string KindOf(Format format);

// Reads the header and refuses (PictureError) a picture larger than the
// limits of prepare.h before any decode allocates its pixels.
PictureHeader ReadPictureHeader(std::span<const std::uint8_t> bytes, Format format);

// Decodes the picture. `box_width` x `box_height` (upright terms, 0: none)
// lets a JPEG decode at the smallest DCT scale whose result still covers
// the picture fitted into the box.
Raster DecodeRaster(std::span<const std::uint8_t> bytes, Format format, int box_width = 0, int box_height = 0);

// The largest size of the same shape as `width` x `height` inside the box,
// never larger than the picture itself.
void FitInside(int width, int height, int box_width, int box_height, int& out_width, int& out_height);

// Area-weighted shrink (each output pixel is the mean of the input it
// covers, by covered area; alpha-weighted where the picture has alpha).
Raster Shrink(Raster in, int width, int height);

// Applies `in.orientation`; the result has orientation 1.
Raster Upright(Raster in);

// Converts the pixels from their profile to sRGB; clears `icc`. A profile
// that cannot be read leaves the pixels as they are. Returns whether the
// pixels changed.
bool ToSrgb(Raster& raster);
// Ink amounts (0: no ink) to RGB, through the picture's CMYK profile when it
// has one, else by the plain formula viewers use without one.
void CmykToRgb(Raster& raster);
// An RGB profile from what files say of their colour without one: PNG's
// gAMA chunk (the file's gamma, 0.45455 for 2.2; 0 for the sRGB curve, as
// HEIF and AVIF name it) and chromaticities as in PNG's cHRM chunk or HEIF's
// colour box (white x, y, then red, green, blue x, y; null: sRGB's).
std::vector<std::uint8_t> RgbProfile(double gamma, const double* chromaticities);
// Whether the profile is (near enough) sRGB itself.
bool IsSrgbProfile(std::span<const std::uint8_t> icc);

std::vector<std::uint8_t> EncodeJpeg(const Raster& raster, int quality, const std::string& comment);
std::vector<std::uint8_t> EncodePng(const Raster& raster, const std::string& comment);

}  // namespace gs::authoring
