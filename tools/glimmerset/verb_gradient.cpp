// glimmerset gradient: draws one background gradient into a bitmap file, to
// see what a saver's background style and colours will look like.
#include <cstdint>
#include <string>

#include "background/gradient.h"
#include "cli.h"
#include "files.h"
#include "gfx/bitmap.h"
#include "gfx/canvas.h"
#include "verbs.h"

namespace gs::cli {

const char kGradientUsage[] = "gradient --style N --from RRGGBB --to RRGGBB --size WxH -o FILE.bmp";

namespace {

// Two bitmaps of this size are held at once (the picture and the gradient's
// work bitmap); 64 Mpixels is well above any screen.
constexpr std::int64_t kMaxPixels = std::int64_t{1} << 26;

}  // namespace

int RunGradient(const VerbArgs& args) {
  Args a(args);
  const int style = ParseInt("--style", a.Require("--style"), 0, 12);
  const std::uint32_t from = ParseColour("--from", a.Require("--from"));
  const std::uint32_t to = ParseColour("--to", a.Require("--to"));
  const std::string size_text = a.Require("--size");
  const Size size = ParseSize("--size", size_text);
  if (static_cast<std::int64_t>(size.width) * size.height > kMaxPixels)
    throw UsageError("--size: " + size_text + " has more than " + std::to_string(kMaxPixels) +
                     " pixels");
  const std::string out = a.Require("-o");
  if (!a.Operands().empty()) throw UsageError("unexpected argument '" + a.Operands().front() + "'");
  a.Finish();

  gfx::Bitmap picture(size.width, size.height);
  gfx::Canvas canvas(picture);
  background::DrawGradient(canvas, static_cast<background::TGradientStyle>(style),
                           gfx::ToColorRef(from), gfx::ToColorRef(to),
                           {0, 0, size.width, size.height});
  WriteBmpFile(out, picture);
  return 0;
}

}  // namespace gs::cli
