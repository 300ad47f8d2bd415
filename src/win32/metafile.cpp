// GDI plays the metafiles that the platform-free decoders leave to the
// front-end.
#include "win32/metafile.h"

#include <windows.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "imaging/error.h"
#include "imaging/limits.h"
#include "win32/dib_canvas.h"

namespace gs::win32 {
namespace {

constexpr std::uint32_t kPlaceableKey = 0x9AC6CDD7u;
constexpr std::size_t kPlaceableSize = 22;
constexpr int kScreenDpi = 96;

// Frees the metafile on each way out of DecodeMetafile, including the exceptions thrown by the
// size checks and by Render.
struct EnhDeleter {
  void operator()(HENHMETAFILE h) const { DeleteEnhMetaFile(h); }
};
using EnhHandle = std::unique_ptr<std::remove_pointer_t<HENHMETAFILE>, EnhDeleter>;

// Reads the low byte first: 0x34, 0x12 gives 0x1234. There is no bounds check, so the caller must
// have checked the length.
std::uint16_t U16(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}
std::int16_t S16(std::span<const std::uint8_t> b, std::size_t at) { return static_cast<std::int16_t>(U16(b, at)); }
std::uint32_t U32(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint32_t>(U16(b, at)) | (static_cast<std::uint32_t>(U16(b, at + 2)) << 16);
}

// Plays the metafile onto a fresh 32-bit bitmap filled with `background`.
std::vector<std::uint32_t> Render(HENHMETAFILE mf, int width, int height, COLORREF background) {
  DibCanvas canvas(width, height);
  if (!canvas.Ok()) throw imaging::DecodeError("not enough memory for the metafile picture");
  RECT all{0, 0, width, height};
  HBRUSH brush = CreateSolidBrush(background);
  FillRect(canvas.Dc(), &all, brush);
  DeleteObject(brush);
  const BOOL played = PlayEnhMetaFile(canvas.Dc(), mf, &all);
  // The copy takes canvas.Bytes() bytes into width * height pixels of four bytes each, so the
  // canvas rows must have no padding beyond that.
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  std::memcpy(pixels.data(), canvas.Bits(), canvas.Bytes());
  if (!played) throw imaging::DecodeError("the metafile cannot be played");
  return pixels;
}

}  // namespace

imaging::Picture DecodeMetafile(std::string_view extension, std::span<const std::uint8_t> bytes) {
  // Both GDI calls below take the length as a UINT; this limit keeps the casts from losing bits.
  if (bytes.size() > 0x7FFFFFFFu) throw imaging::DecodeError("metafile too large");
  EnhHandle mf;
  int width = 0;
  int height = 0;
  if (extension == "emf") {
    if (bytes.size() < sizeof(ENHMETAHEADER)) throw imaging::DecodeError("metafile header cut short");
    mf.reset(SetEnhMetaFileBits(static_cast<UINT>(bytes.size()), bytes.data()));
    if (!mf) throw imaging::DecodeError("damaged enhanced metafile");
    ENHMETAHEADER header{};
    if (!GetEnhMetaFileHeader(mf.get(), sizeof header, &header))
      throw imaging::DecodeError("damaged enhanced metafile");
    // The frame is in hundredths of a millimetre; the picture takes the size
    // the frame has on a 96 dpi screen.
    const long long fw = static_cast<long long>(header.rclFrame.right) - header.rclFrame.left;
    const long long fh = static_cast<long long>(header.rclFrame.bottom) - header.rclFrame.top;
    // 2540 hundredths of a millimetre make an inch, and adding 1270, half the divisor, rounds to
    // the nearest pixel. A frame 5080 wide gives (487680 + 1270) / 2540 = 192 pixels. The 64-bit
    // type keeps the product from overflowing.
    width = static_cast<int>((fw * kScreenDpi + 1270) / 2540);
    height = static_cast<int>((fh * kScreenDpi + 1270) / 2540);
    // Without a usable frame the bounds give the size. They are in device units and include both
    // edges, so 0 to 99 means 100 pixels.
    if (width <= 0 || height <= 0) {
      width = header.rclBounds.right - header.rclBounds.left + 1;
      height = header.rclBounds.bottom - header.rclBounds.top + 1;
    }
  } else if (extension == "wmf") {
    // The file must hold the placeable header and the 18-byte standard header after it. The length
    // is tested first because U32 and the field reads below rely on it.
    if (bytes.size() < kPlaceableSize + 18 || U32(bytes, 0) != kPlaceableKey)
      throw imaging::DecodeError("a Windows metafile needs the placeable header");
    const int left = S16(bytes, 6);
    const int top = S16(bytes, 8);
    const int right = S16(bytes, 10);
    const int bottom = S16(bytes, 12);
    const int inch = U16(bytes, 14);
    if (inch == 0) throw imaging::DecodeError("damaged placeable metafile header");
    // The box is in units of which inch make one inch; half of inch is added for rounding. A width
    // of 2880 at 1440 units per inch gives (276480 + 720) / 1440 = 192 pixels.
    width = static_cast<int>((static_cast<long long>(right - left) * kScreenDpi + inch / 2) / inch);
    height = static_cast<int>((static_cast<long long>(bottom - top) * kScreenDpi + inch / 2) / inch);
    imaging::CheckPictureSize(width, height, "metafile");
    METAFILEPICT pict{};
    pict.mm = MM_ANISOTROPIC;
    // For MM_ANISOTROPIC the extents are in hundredths of a millimetre, so the same 2880 units at
    // 1440 per inch become 5080.
    pict.xExt = MulDiv(right - left, 2540, inch);
    pict.yExt = MulDiv(bottom - top, 2540, inch);
    // GDI expects the standard metafile alone, so the data is passed from just after the placeable
    // header.
    mf.reset(SetWinMetaFileBits(static_cast<UINT>(bytes.size() - kPlaceableSize), bytes.data() + kPlaceableSize,
                                nullptr, &pict));
    if (!mf) throw imaging::DecodeError("damaged Windows metafile");
  } else {
    throw imaging::DecodeError("not a metafile extension: " + std::string(extension));
  }
  imaging::CheckPictureSize(width, height, "metafile");

  // What the metafile paints is the same over black and over white; what
  // it leaves alone shows the background and becomes transparent.
  const std::vector<std::uint32_t> on_black = Render(mf.get(), width, height, RGB(0, 0, 0));
  const std::vector<std::uint32_t> on_white = Render(mf.get(), width, height, RGB(255, 255, 255));
  imaging::Picture picture;
  picture.pixels.Resize(width, height);
  bool any_transparent = false;
  std::vector<std::uint8_t> alpha(on_black.size(), 255);
  for (std::size_t i = 0; i < on_black.size(); ++i) {
    // The top byte carries no colour, and GDI drawing may leave anything in it, so only the lower
    // 24 bits are compared.
    const std::uint32_t b = on_black[i] & 0xFFFFFFu;
    const std::uint32_t w = on_white[i] & 0xFFFFFFu;
    // A red pixel is 0xFF0000 in both renderings and is kept. An untouched one is 0x000000 against
    // 0xFFFFFF and becomes transparent. A pixel blended with the background also differs and
    // becomes fully transparent, since alpha is only 0 or 255 here.
    if (b == w) {
      picture.pixels.Data()[i] = b;
    } else {
      picture.pixels.Data()[i] = 0;
      alpha[i] = 0;
      any_transparent = true;
    }
  }
  // A picture painted all over gets no alpha plane assigned.
  if (any_transparent) picture.alpha = std::move(alpha);
  return picture;
}

}  // namespace gs::win32
