#include "imaging/gif.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <string>

#include <gif_lib.h>

#include "imaging/limits.h"

namespace gs::imaging {

namespace {

struct Source {
  std::span<const std::uint8_t> bytes;
  std::size_t at = 0;
};

int ReadBytes(GifFileType* gif, GifByteType* buffer, int length) {
  auto* source = static_cast<Source*>(gif->UserData);
  const std::size_t n = std::min(static_cast<std::size_t>(std::max(length, 0)), source->bytes.size() - source->at);
  if (n > 0) std::memcpy(buffer, source->bytes.data() + source->at, n);
  source->at += n;
  return static_cast<int>(n);
}

struct CloseGif {
  void operator()(GifFileType* gif) const {
    int error = 0;
    DGifCloseFile(gif, &error);
  }
};
using GifHandle = std::unique_ptr<GifFileType, CloseGif>;

[[noreturn]] void Fail(const char* what, int code) {
  const char* text = GifErrorString(code);
  throw DecodeError(std::string(what) + (text ? std::string(": ") + text : std::string()));
}

// Rows of an interlaced frame arrive in four passes: every 8th row from 0,
// every 8th from 4, every 4th from 2, every 2nd from 1.
std::vector<int> RowOrder(int height, bool interlaced) {
  std::vector<int> order;
  order.reserve(static_cast<std::size_t>(height));
  if (!interlaced) {
    for (int y = 0; y < height; ++y) order.push_back(y);
    return order;
  }
  constexpr int kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass)
    for (int y = kStart[pass]; y < height; y += kStep[pass]) order.push_back(y);
  return order;
}

// The most pixels that LZW data of `bytes` bytes can give, whatever its
// code size: after a clear, the n-th code stands for at most n pixels (each
// new table entry is one longer than the code before it), for at most 4096
// once the table is full, and it is at least as wide as the table's n-th
// entry needs, less one bit to stay on the safe side. Clears only make the
// data longer, and sub-block lengths are counted as data.
std::uint64_t MostLzwPixels(std::uint64_t bytes) {
  constexpr std::uint64_t kTable = 4096;
  std::uint64_t bits = bytes * 8, pixels = 0;
  for (std::uint64_t n = 1; n < kTable; ++n) {
    const std::uint64_t width = std::max<std::uint64_t>(1, std::bit_width(n) - 1);
    if (bits < width) return pixels;
    bits -= width;
    pixels += n;
  }
  return pixels + bits / 12 * kTable;
}

}  // namespace

Picture DecodeGif(std::span<const std::uint8_t> bytes) {
  Source source{bytes};
  int error = 0;
  GifHandle gif(DGifOpen(&source, ReadBytes, &error));
  if (!gif) Fail("not a readable GIF file", error);

  int transparent = -1;  // from the graphic control block before the frame
  for (;;) {
    GifRecordType type;
    if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR) Fail("damaged GIF file", gif->Error);
    if (type == TERMINATE_RECORD_TYPE) throw DecodeError("the GIF file holds no picture");
    if (type == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* block = nullptr;
      if (DGifGetExtension(gif.get(), &code, &block) == GIF_ERROR) Fail("damaged GIF file", gif->Error);
      if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr) {
        GraphicsControlBlock control;
        if (DGifExtensionToGCB(block[0], block + 1, &control) == GIF_ERROR) Fail("damaged GIF file", gif->Error);
        transparent = control.TransparentColor;
      }
      while (block != nullptr)
        if (DGifGetExtensionNext(gif.get(), &block) == GIF_ERROR) Fail("damaged GIF file", gif->Error);
      continue;
    }
    if (type != IMAGE_DESC_RECORD_TYPE) throw DecodeError("damaged GIF file: unknown record");
    break;
  }
  if (DGifGetImageDesc(gif.get()) == GIF_ERROR) Fail("damaged GIF file", gif->Error);

  const GifImageDesc& frame = gif->Image;
  const ColorMapObject* colours = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
  if (colours == nullptr || colours->Colors == nullptr) throw DecodeError("the GIF file has no colour table");
  CheckPictureSize(frame.Width, frame.Height, "the GIF frame");
  if (frame.Left < 0 || frame.Top < 0) throw DecodeError("the GIF frame lies outside the picture");
  // The picture is the logical screen, grown where the frame reaches past it.
  const std::int64_t width = std::max<std::int64_t>(gif->SWidth, std::int64_t{frame.Left} + frame.Width);
  const std::int64_t height = std::max<std::int64_t>(gif->SHeight, std::int64_t{frame.Top} + frame.Height);
  CheckPictureSize(width, height, "the GIF picture");
  // Only the frame takes memory, and only as much as the rest of the file
  // can fill.
  const std::uint64_t frame_pixels = std::uint64_t(frame.Width) * std::uint64_t(frame.Height);
  if (frame_pixels > MostLzwPixels(source.bytes.size() - source.at))
    throw DecodeError("the GIF frame's data is too short for its size (" + std::to_string(frame.Width) + " x " +
                      std::to_string(frame.Height) + " from " + std::to_string(source.bytes.size() - source.at) +
                      " bytes)");

  const std::vector<int> order = RowOrder(frame.Height, frame.Interlace);
  std::vector<GifPixelType> line(static_cast<std::size_t>(frame.Width));
  Picture picture;
  picture.full_width = static_cast<int>(width);
  picture.full_height = static_cast<int>(height);
  picture.left = frame.Left;
  picture.top = frame.Top;
  for (std::size_t i = 0; i < order.size(); ++i) {
    if (DGifGetLine(gif.get(), line.data(), frame.Width) == GIF_ERROR) Fail("damaged GIF file", gif->Error);
    if (i == 0) {
      // Made after the first row decoded, so a header claiming a huge
      // frame over no data fails before the allocation.
      picture.pixels.Resize(frame.Width, frame.Height);
      picture.alpha.assign(static_cast<std::size_t>(frame_pixels), 0);
    }
    const int y = order[i];
    gfx::Pixel* out = picture.pixels.Row(y);
    std::uint8_t* alpha = picture.alpha.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(frame.Width);
    for (int x = 0; x < frame.Width; ++x) {
      const int index = line[static_cast<std::size_t>(x)];
      if (index == transparent) continue;
      if (index >= colours->ColorCount) throw DecodeError("a GIF pixel refers past the colour table");
      const GifColorType& c = colours->Colors[index];
      out[x] = gfx::Rgb(c.Red, c.Green, c.Blue);
      alpha[x] = 255;
    }
  }
  return picture;
}

}  // namespace gs::imaging
