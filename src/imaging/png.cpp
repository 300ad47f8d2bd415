#include "imaging/png.h"

#include <algorithm>
#include <bit>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <png.h>

#include "imaging/limits.h"

namespace gs::imaging {

namespace {

static_assert(std::endian::native == std::endian::little,
              "B, G, R, A bytes match gfx::Pixel only on little-endian machines");

// The library reports errors through a callback that must not return; it
// jumps back to Run(). Everything with a destructor lives in this state, not
// in Run()'s frame, so the jump skips no destructor.
struct PngState {
  png_structp png = nullptr;
  png_infop info = nullptr;
  std::span<const std::uint8_t> bytes;
  std::size_t at = 0;
  std::jmp_buf jump{};
  char message[200] = {};
  std::string failure;  // set by Run() for problems found outside the library
  Picture out;
  std::vector<std::uint8_t> first_row;
  bool has_alpha = false;

  ~PngState() {
    if (png != nullptr) png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
  }
};

PngState& StateOf(png_structp png) { return *static_cast<PngState*>(png_get_error_ptr(png)); }

[[noreturn]] void OnError(png_structp png, png_const_charp message) {
  PngState& state = StateOf(png);
  std::snprintf(state.message, sizeof state.message, "%s", message != nullptr ? message : "unknown error");
  std::longjmp(state.jump, 1);
}

// Warnings concern ancillary chunks (a damaged colour profile, a text chunk
// with a bad keyword), which are dropped without changing the pixels.
void OnWarning(png_structp, png_const_charp) {}

void ReadBytes(png_structp png, png_bytep data, png_size_t length) {
  auto& state = *static_cast<PngState*>(png_get_io_ptr(png));
  if (length > state.bytes.size() - state.at) png_error(png, "the file is cut short");
  std::memcpy(data, state.bytes.data() + state.at, length);
  state.at += length;
}

// Returns false when the library failed (its message is in state.message).
bool Run(PngState& state) {
  if (setjmp(state.jump) != 0) return false;
  png_structp png = state.png;
  png_infop info = state.info;
  png_set_read_fn(png, &state, ReadBytes);
  png_set_user_limits(png, static_cast<png_uint_32>(kMaxSide), static_cast<png_uint_32>(kMaxSide));
  png_read_info(png, info);
  const png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
  if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide ||
      std::int64_t{width} * height > kMaxPixels) {
    state.failure = "the PNG picture's size is out of range";
    return true;
  }
  // Deflate gives at most 1032 bytes for one (a run of 258 bytes in two
  // one-bit codes), and the file's pixels unpacked take at least their bits
  // per pixel, so the rest of the file must hold that much before the
  // picture's buffer is made.
  const std::uint64_t pixel_bits = std::uint64_t{png_get_channels(png, info)} * png_get_bit_depth(png, info);
  const std::uint64_t unpacked = (std::uint64_t{width} * pixel_bits + 7) / 8 * height;
  const std::uint64_t least = (unpacked + 1031) / 1032, left = state.bytes.size() - state.at;
  if (left < least) {
    state.failure = "the PNG data is too short for its size (" + std::to_string(width) + " x " +
                    std::to_string(height) + " from " + std::to_string(left) + " bytes)";
    return true;
  }
  const int colour = png_get_color_type(png, info);
  state.has_alpha = (colour & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  // Whatever the file holds becomes B, G, R and A or a zero byte, eight
  // bits each: palettes and small greys are expanded, tRNS becomes alpha.
  png_set_expand(png);
  png_set_scale_16(png);
  png_set_gray_to_rgb(png);
  png_set_bgr(png);
  if (!state.has_alpha) png_set_filler(png, 0, PNG_FILLER_AFTER);
  const int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != std::size_t{width} * 4 || png_get_bit_depth(png, info) != 8) {
    state.failure = "unexpected PNG row layout";
    return true;
  }
  // The first row is decoded before the picture's buffer is made, so a
  // file that claims a huge size but holds no data fails cheaply.
  state.first_row.assign(std::size_t{width} * 4, 0);
  png_read_row(png, state.first_row.data(), nullptr);
  state.out.pixels.Resize(static_cast<int>(width), static_cast<int>(height));
  std::memcpy(state.out.pixels.Row(0), state.first_row.data(), state.first_row.size());
  // An interlaced file passes over every row once per pass; each pass adds
  // its pixels to the row given.
  for (int pass = 0; pass < passes; ++pass)
    for (int y = pass == 0 ? 1 : 0; y < static_cast<int>(height); ++y)
      png_read_row(png, reinterpret_cast<png_bytep>(state.out.pixels.Row(y)), nullptr);
  // The end chunk must be there: a file cut after its pixels is still cut.
  png_read_end(png, nullptr);
  return true;
}

}  // namespace

void CheckPngChunks(std::span<const std::uint8_t> bytes) {
  std::size_t at = 8;
  for (;;) {
    if (bytes.size() - at < 12) throw DecodeError("damaged PNG file: the file is cut short");
    const std::uint8_t* chunk = bytes.data() + at;
    const std::uint32_t length = std::uint32_t{chunk[0]} << 24 | std::uint32_t{chunk[1]} << 16 |
                                 std::uint32_t{chunk[2]} << 8 | chunk[3];
    if (length > bytes.size() - at - 12)
      throw DecodeError("damaged PNG file: a chunk is longer than the rest of the file");
    if (std::memcmp(chunk + 4, "IEND", 4) == 0) return;
    at += 12 + std::size_t{length};
  }
}

Picture DecodePng(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) throw DecodeError("not a PNG file");
  CheckPngChunks(bytes);
  PngState state;
  state.bytes = bytes;
  state.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state, OnError, OnWarning);
  if (state.png == nullptr) throw DecodeError("the PNG decoder could not start");
  state.info = png_create_info_struct(state.png);
  if (state.info == nullptr) throw DecodeError("the PNG decoder could not start");
  if (!Run(state)) throw DecodeError(std::string("damaged PNG file: ") + state.message);
  if (!state.failure.empty()) throw DecodeError(state.failure);
  // The fourth byte of each pixel is the alpha channel, or the zero filler
  // a Pixel keeps.
  if (state.has_alpha) {
    const std::size_t n =
        static_cast<std::size_t>(state.out.Width()) * static_cast<std::size_t>(state.out.Height());
    state.out.alpha.resize(n);
    gfx::Pixel* p = state.out.pixels.Data();
    for (std::size_t i = 0; i < n; ++i) {
      state.out.alpha[i] = static_cast<std::uint8_t>(p[i] >> 24);
      p[i] &= 0x00FFFFFFu;
    }
  }
  return std::move(state.out);
}

}  // namespace gs::imaging
