#pragma once
// Turning a picture as an author brings it into one the player shows: any
// photo format in, JPEG (PNG where it has transparency) out; shrunk to fit a
// box by area averaging; EXIF orientation applied; colour converted to sRGB.
//
// Memory: a picture is refused from its header, before any pixel buffer is
// allocated, when it has more than kMaxSourcePixels pixels or a side over
// kMaxSourceSide; a JPEG decodes at the DCT scale its output needs, every
// other format at its full size (4 bytes a pixel, at most 512 MiB), so one
// preparation never asks for much more than that.
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace gs::authoring {

#ifdef GS_AUTHORING_FUZZ_LIMITS
// The fuzzing build keeps pictures small so that a legal but huge empty
// picture does not stall the search (and its malloc limit proves the bound).
inline constexpr std::int64_t kMaxSourcePixels = std::int64_t{1} << 22;
inline constexpr std::int64_t kMaxSourceSide = 4096;
#else
inline constexpr std::int64_t kMaxSourcePixels = std::int64_t{1} << 27;  // 134 megapixels
inline constexpr std::int64_t kMaxSourceSide = 65535;
#endif

// A picture that cannot be prepared; what() says why, not naming the file.
struct PictureError : std::runtime_error {
  using std::runtime_error::runtime_error;
};
// Refused for its size, from its header.
struct PictureTooLarge : PictureError {
  using PictureError::PictureError;
};

enum class Colour {
  Srgb,  // pictures with another profile become sRGB, also unfitted ones
  // The stored bytes stay unless fitting or conversion rewrites them; a
  // rewritten picture is made sRGB all the same.
  Keep,
};

struct PrepareOptions {
  // Shrink pictures larger than this box to fit inside it; 0 x 0: no box.
  int fit_width = 0;
  int fit_height = 0;
  int quality = 90;  // of the JPEGs written, 1 to 100
  Colour colour = Colour::Srgb;
  // Store every picture the player shows as it is, whatever the box and the
  // colour say; pictures the player cannot show are still converted.
  bool keep_originals = false;
};

struct PreparedPicture {
  // True when `bytes` is a new file; false when the original is kept
  // (bytes is then empty and the caller copies the original).
  bool changed = false;
  std::vector<std::uint8_t> bytes;
  std::string ext;  // ".jpg" or ".png" when changed, else the original's
  int width = 0;    // as stored
  int height = 0;
  bool fitted = false;
  bool colour_converted = false;
};

// Prepares one picture file of extension `ext` (with or without the dot).
// Throws PictureError.
PreparedPicture PreparePicture(std::span<const std::uint8_t> bytes, const std::string& ext,
                               const PrepareOptions& options);

// What a prepared picture says of itself: the files the preparation writes
// carry a comment naming the kind they were made from, which players ignore.
// Empty for every other file.
std::string ConvertedFrom(std::span<const std::uint8_t> bytes);

// A 24-bit Windows bitmap of 152 x 112 pixels for the preview: the picture
// fitted inside it on black, since the player stretches the preview over
// the monitor's window whatever its shape.
std::vector<std::uint8_t> MakePreviewBitmap(std::span<const std::uint8_t> bytes, const std::string& ext);

}  // namespace gs::authoring
