// libFuzzer target for the picture decoders. Every input goes through each
// decoder; each must either refuse it with DecodeError or return a picture
// within the size limits whose transparency matches its pixels, and that
// picture must draw, stretched and mirrored, without touching memory it
// does not own. Seeds: the test pictures in tests/imaging/data.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "gfx/canvas.h"
#include "imaging/picture.h"

namespace {

using namespace gs;

void Require(bool condition) {
  if (!condition) std::abort();
}

void Check(const imaging::Picture& p) {
  Require(p.Width() > 0 && p.Height() > 0 && p.Width() <= 16384 && p.Height() <= 16384);
  Require(!p.pixels.Empty() && p.left >= 0 && p.top >= 0 && p.left + p.pixels.Width() <= p.Width() &&
          p.top + p.pixels.Height() <= p.Height());
  Require(p.alpha.empty() || p.alpha.size() == static_cast<std::size_t>(p.pixels.Width()) *
                                                   static_cast<std::size_t>(p.pixels.Height()));
  gfx::Bitmap target(24, 16);
  gfx::Canvas canvas(target);
  imaging::DrawPicture(canvas, {-3, -2, 20, 15}, p);
  imaging::DrawPicture(canvas, {22, 1, 2, 14}, p);
  imaging::DrawPicture(canvas, {5, 5, 5 + p.Width(), 5 + p.Height()}, p);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  for (const char* extension : {"bmp", "ico", "jpg", "gif", "png"}) {
    try {
      Check(imaging::DecodePicture(extension, bytes));
    } catch (const imaging::DecodeError&) {
    }
  }
  try {
    imaging::DecodePicture("wmf", bytes);
    Require(false);  // no hook: never a picture
  } catch (const imaging::UnsupportedPicture&) {
  }
  return 0;
}
