// glimmerset render: plays one transition off screen and writes what the
// screen shows at each point where the effect hands control back to the
// message loop, then the picture after the transition. For authors choosing
// effects and for checking an effect's frames.
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "cli.h"
#include "demo_pictures.h"
#include "files.h"
#include "native_files.h"
#include "gfx/bitmap.h"
#include "imaging/bmp.h"
#include "platform/offscreen.h"
#include "transitions/transitions.h"
#include "verbs.h"

namespace gs::cli {

const char kRenderUsage[] =
    "render --effect ID --size WxH --steps S -o DIR [--from OLD.bmp] [--to NEW.bmp] "
    "[--delay MS] [--seed N] [--frames LIST]";

namespace {

// Three pictures of this size are held at once; far above any screen.
constexpr std::int64_t kMaxPixels = std::int64_t{1} << 26;
// Animated effects are defined for at least 4 steps; the slowest speed on a
// wide screen stays far below the upper bound.
constexpr int kMinAnimatedSteps = 4;
constexpr int kMaxSteps = 65536;

// A 24- or 32-bit Windows bitmap of exactly the animation's size.
gfx::Bitmap LoadPicture(const std::string& option, const std::string& path, const Size& size) {
  std::vector<std::uint8_t> bytes;
  try {
    bytes = ReadFileBytes(path);
  } catch (const std::exception& e) {
    throw Failure(option + ": " + e.what());
  }
  if (!imaging::IsBmp(bytes)) throw UsageError(option + ": '" + path + "' is not a Windows bitmap");
  gfx::Bitmap picture;
  try {
    const unsigned bits = imaging::BmpBitDepth(bytes);
    if (bits != 24 && bits != 32)
      throw UsageError(option + ": '" + path + "' has " + std::to_string(bits) +
                       " bits per pixel; 24 or 32 are accepted");
    picture = imaging::DecodeBmp(bytes);
  } catch (const imaging::DecodeError& e) {
    throw UsageError(option + ": '" + path + "': " + e.what());
  }
  if (picture.Width() != size.width || picture.Height() != size.height)
    throw UsageError(option + ": '" + path + "' is " + std::to_string(picture.Width()) + "x" +
                     std::to_string(picture.Height()) + ", not " + std::to_string(size.width) +
                     "x" + std::to_string(size.height));
  return picture;
}

std::string FrameName(int n) {
  char name[32];
  std::snprintf(name, sizeof name, "frame-%04d.bmp", n);
  return name;
}

}  // namespace

int RunRender(const VerbArgs& args) {
  Args a(args);
  const int effect = ParseInt("--effect", a.Require("--effect"), INT_MIN, INT_MAX);
  const std::string size_text = a.Require("--size");
  const Size size = ParseSize("--size", size_text);
  if (static_cast<std::int64_t>(size.width) * size.height > kMaxPixels)
    throw UsageError("--size: " + size_text + " has more than " + std::to_string(kMaxPixels) +
                     " pixels");
  // Only the plain copy (0) may run with fewer steps than an animation needs.
  const int steps = ParseInt("--steps", a.Require("--steps"), effect == 0 ? 0 : kMinAnimatedSteps,
                             kMaxSteps);
  const std::string out = a.Require("-o");
  const std::optional<std::string> from = a.Take("--from");
  const std::optional<std::string> to = a.Take("--to");
  const auto delay_text = a.Take("--delay");
  const int delay = delay_text ? ParseInt("--delay", *delay_text, 0, 60000) : 0;
  const auto seed_text = a.Take("--seed");
  const int seed = seed_text ? ParseInt("--seed", *seed_text, 0, INT_MAX) : 0;
  const auto frames_text = a.Take("--frames");
  const std::vector<int> wanted =
      frames_text ? ParseList("--frames", *frames_text, 1, INT_MAX) : std::vector<int>{};
  if (!a.Operands().empty()) throw UsageError("unexpected argument '" + a.Operands().front() + "'");
  a.Finish();

  gfx::Bitmap old_picture = from ? LoadPicture("--from", *from, size)
                                 : DemoOldPicture(size.width, size.height);
  const gfx::Bitmap new_picture = to ? LoadPicture("--to", *to, size)
                                     : DemoNewPicture(size.width, size.height);

  const std::filesystem::path dir = OutputFolder("-o", out);

  platform::OffscreenImage image(size.width, size.height);
  image.Picture() = std::move(old_picture);
  platform::OffscreenPump pump;
  transitions::Transitions engine(pump);
  if (seed_text) engine.FixSeed(static_cast<std::uint64_t>(seed));

  // A frame that cannot be written stops the effect; the failure is
  // reported once the transition has returned.
  std::optional<std::string> write_error;
  std::size_t next_wanted = 0;
  pump.on_frame = [&](int n) {
    if (write_error) return;
    if (frames_text) {
      while (next_wanted < wanted.size() && wanted[next_wanted] < n) ++next_wanted;
      if (next_wanted == wanted.size() || wanted[next_wanted] != n) return;
    }
    try {
      WriteBmpFile(Utf8Of(dir / FrameName(n)), image.Picture());
    } catch (const std::exception& e) {
      write_error = e.what();
      engine.StopRequested = true;
    }
  };
  engine.RunTransition(image, new_picture, effect, delay, steps);
  if (write_error) throw Failure(*write_error);
  try {
    WriteBmpFile(Utf8Of(dir / "final.bmp"), image.Picture());
  } catch (const std::exception& e) {
    throw Failure(e.what());
  }
  std::printf("frames: %d\neffect: %d\n", pump.Frames(), engine.LastEffect());
  return 0;
}

}  // namespace gs::cli
