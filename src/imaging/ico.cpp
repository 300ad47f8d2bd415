/*
 * Turns an icon or cursor file into a Picture with pixels and one opacity byte per pixel.
 * DecodeIco walks the directory and keeps the best bitmap entry as a Candidate, a view into the
 * caller's bytes rather than a copy. Pixels come from that entry first; opacity then comes from
 * AlphaChannel, or from MaskAlpha when that yields nothing.
 */
#include "imaging/ico.h"

#include <cstring>

#include "imaging/dib.h"
#include "imaging/little_endian.h"

namespace gs::imaging {

namespace {

constexpr std::size_t kDirHeader = 6, kDirEntry = 16;
constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

bool IsPng(std::span<const std::uint8_t> data) {
  // The length test comes first so that memcmp never reads past a short entry.
  return data.size() >= sizeof kPngSignature && std::memcmp(data.data(), kPngSignature, sizeof kPngSignature) == 0;
}

struct Candidate {
  std::span<const std::uint8_t> data;
  dib::Info info;
};

// Transparency from the 1-bit mask that follows the image: a set bit lets
// the background through (where the image would invert the screen as
// well, the inversion is dropped).
std::vector<std::uint8_t> MaskAlpha(const dib::Info& info, std::span<const std::uint8_t> mask) {
  const std::size_t row_bytes = dib::RowBytes(info.width, 1);
  if (mask.size() / row_bytes < static_cast<std::size_t>(info.height))
    throw DecodeError("the icon's mask is cut short");
  std::vector<std::uint8_t> alpha(static_cast<std::size_t>(info.width) * static_cast<std::size_t>(info.height));
  for (int y = 0; y < info.height; ++y) {
    // Rows stored bottom-up are flipped: at height 32, output row 0 reads file row 31.
    const int file_row = info.top_down ? y : info.height - 1 - y;
    const std::uint8_t* in = mask.data() + static_cast<std::size_t>(file_row) * row_bytes;
    std::uint8_t* out = alpha.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(info.width);
    // The leftmost pixel is the highest bit: x = 10 reads byte 1, shifted right by 5.
    for (int x = 0; x < info.width; ++x) out[x] = ((in[x / 8] >> (7 - x % 8)) & 1) ? 0 : 255;
  }
  return alpha;
}

// The alpha bytes of a 32-bit image; empty when they are all 0, as in icons
// made before alpha channels, which rely on the mask alone.
std::vector<std::uint8_t> AlphaChannel(const dib::Info& info, std::span<const std::uint8_t> bits) {
  const std::size_t row_bytes = dib::RowBytes(info.width, 32);
  std::vector<std::uint8_t> alpha(static_cast<std::size_t>(info.width) * static_cast<std::size_t>(info.height));
  bool any = false;
  for (int y = 0; y < info.height; ++y) {
    const int file_row = info.top_down ? y : info.height - 1 - y;
    const std::uint8_t* in = bits.data() + static_cast<std::size_t>(file_row) * row_bytes;
    std::uint8_t* out = alpha.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(info.width);
    for (int x = 0; x < info.width; ++x) {
      out[x] = in[4 * x + 3];
      any = any || out[x] != 0;
    }
  }
  // An empty result tells DecodeIco to use the mask; a single nonzero byte keeps the whole
  // channel.
  if (!any) alpha.clear();
  return alpha;
}

}  // namespace

Picture DecodeIco(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < kDirHeader) throw DecodeError("the icon header is cut short");
  const unsigned type = U16(bytes, 2);
  const std::size_t count = U16(bytes, 4);
  if (U16(bytes, 0) != 0 || (type != 1 && type != 2)) throw DecodeError("not an icon file");
  if (count == 0) throw DecodeError("the icon holds no image");
  // Only whole entries count: a 38-byte file has room for (38 - 6) / 16 = 2.
  if ((bytes.size() - kDirHeader) / kDirEntry < count) throw DecodeError("the icon directory is cut short");

  bool found = false;
  Candidate best;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t entry = kDirHeader + i * kDirEntry;
    const std::uint64_t size = U32(bytes, entry + 8), offset = U32(bytes, entry + 12);
    // Testing offset first keeps the subtraction from wrapping below zero. One bad entry rejects
    // the whole file, even after a usable image.
    if (offset > bytes.size() || size > bytes.size() - offset) throw DecodeError("an icon image lies outside the file");
    const auto data = bytes.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(size));
    if (IsPng(data)) continue;
    dib::Info info = dib::ReadInfo(data, true);
    if (info.header_size == 12 || (info.compression != dib::kRgb && info.compression != dib::kBitfields))
      throw DecodeError("unsupported icon image format");
    const std::int64_t area = std::int64_t{info.width} * info.height;
    // Starting at -1 lets the first bitmap win without reading the unset best.info.
    const std::int64_t best_area = found ? std::int64_t{best.info.width} * best.info.height : -1;
    // At equal area the deeper image wins, so 32 x 32 at 32 bits replaces 32 x 32 at 8; on a full
    // tie the earlier entry stays.
    if (area > best_area || (area == best_area && info.bpp > best.info.bpp)) {
      best = {data, std::move(info)};
      found = true;
    }
  }
  if (!found) throw UnsupportedPicture("the icon holds only PNG images");

  const dib::Info& info = best.info;
  const auto bits = best.data.subspan(info.header_end);
  Picture picture;
  picture.pixels = dib::DecodePixels(info, bits);
  const std::size_t image_bytes = dib::RowBytes(info.width, info.bpp) * static_cast<std::size_t>(info.height);
  if (info.bpp == 32) picture.alpha = AlphaChannel(info, bits);
  // The mask rows start right after the image_bytes of colour rows.
  if (picture.alpha.empty()) picture.alpha = MaskAlpha(info, bits.subspan(image_bytes));
  return picture;
}

}  // namespace gs::imaging
