// glimmerset gallery: plays every effect 1..108 off screen between the two
// built-in pictures and writes one animated GIF per effect plus an index
// page that shows them side by side, so authors can choose effects by
// looking at them.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "cli.h"
#include "native_files.h"
#include "demo_pictures.h"
#include "files.h"
#include "gif_writer.h"
#include "gfx/bitmap.h"
#include "platform/offscreen.h"
#include "transitions/transitions.h"
#include "verbs.h"

namespace gs::cli {

const char kGalleryUsage[] = "gallery -o DIR [--size WxH] [--steps S]";

namespace {

constexpr Size kDefaultSize{160, 120};
constexpr int kDefaultSteps = 16;
constexpr int kMinSteps = 4;
constexpr int kMaxSteps = 4096;
constexpr int kMaxSide = 2048;
// This is 2097152 pixels, a tighter limit than the side length alone: 2048 x 1024 just fits, while
// 2048 x 2048 is refused.
constexpr std::int64_t kMaxPixels = std::int64_t{1} << 21;
// Effects with more frames than this are shown with every n-th frame only.
constexpr int kMaxAnimatedFrames = 48;
// Delays in hundredths of a second.
constexpr int kHoldFirst = 60;
constexpr int kHoldLast = 120;
constexpr int kAnimation = 200;  // the whole animation, about
// The random effects play the same way on every run.
constexpr std::uint64_t kSeed = 1;

// Both the file written and the link in the index page use this name, so they cannot drift apart.
// The zero padding, as in effect-007.gif, keeps the files in numeric order when sorted by name.
std::string GifName(int id) {
  char name[32];
  std::snprintf(name, sizeof name, "effect-%03d.gif", id);
  return name;
}

// Effects without a name of their own are numbered from 101, so 103 becomes variant 2 and 108
// variant 7.
std::string Caption(int id) {
  const std::string_view name = transitions::EffectName(id);
  if (!name.empty()) return std::string(name);
  return "Sweep From Outside In (variant " + std::to_string(id - 101) + ")";
}

// Quotes are escaped as well because the caption also goes into an alt attribute.
std::string HtmlEscape(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// One stage serves all effects. Members are built in the order declared, so `pump` must stay above
// `engine`, which is constructed from it.
struct Stage {
  gfx::Bitmap old_picture;
  gfx::Bitmap new_picture;
  platform::OffscreenImage image;
  platform::OffscreenPump pump;
  transitions::Transitions engine;

  explicit Stage(const Size& size)
      : old_picture(DemoOldPicture(size.width, size.height)),
        new_picture(DemoNewPicture(size.width, size.height)),
        image(size.width, size.height),
        engine(pump) {
    engine.FixSeed(kSeed);
  }

  // Plays the effect, calling `frame` with each frame's number (from 1).
  int Play(int id, int steps, const std::function<void(int)>& frame) {
    // The last effect left its result in the image, so each play starts again from the old
    // picture.
    image.Picture() = old_picture;
    pump.Reset();
    pump.on_frame = frame;
    engine.RunTransition(image, new_picture, id, 0, steps);
    // The callback can refer to locals of the caller, as in WriteEffect, so it must not outlive
    // this call.
    pump.on_frame = nullptr;
    return pump.Frames();
  }
};

// Returns the number of frames of the effect.
int WriteEffect(Stage& stage, Palette& palette, int id, int steps,
                const std::filesystem::path& path) {
  // A first, silent run counts the frames so that long effects can be
  // thinned to an even selection.
  const int frames = stage.Play(id, steps, nullptr);
  // Rounding up keeps the selection within 48 frames. For 100 frames, every is 147 / 48 = 3, shown
  // is 102 / 3 = 34 and the delay is 200 / 34 = 5. With at most 48 shown the quotient is at least
  // 4, so the minimum delay only takes effect if the constants change.
  const int every = std::max(1, (frames + kMaxAnimatedFrames - 1) / kMaxAnimatedFrames);
  const int shown = (frames + every - 1) / every;
  const int delay = std::max(kMinGifDelay, kAnimation / std::max(1, shown));

  GifWriter gif(path, stage.image.Width(), stage.image.Height(), palette);
  gif.Add(stage.old_picture, kHoldFirst);
  stage.Play(id, steps, [&](int n) {
    // The last frame is added even when it falls between steps: of 50 frames with every = 2, the
    // odd ones and number 50 are kept, 26 in all. This counts on the second play having as many
    // frames as the first.
    if ((n - 1) % every == 0 || n == frames) gif.Add(stage.image.Picture(), delay);
  });
  // If the picture equals the last frame added, GifWriter lengthens that frame instead of storing
  // another.
  gif.Add(stage.image.Picture(), kHoldLast);
  // Closing here lets a late write error surface as Failure; the writer's own cleanup discards
  // errors.
  gif.Close();
  return frames;
}

void WriteIndex(const std::filesystem::path& path, const Size& size, int steps,
                const std::vector<int>& frame_counts) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw Failure("cannot write '" + Utf8Of(path) + "'");
  out << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      << "<title>Glimmerset transition effects</title>\n<style>\n"
      << "body { font-family: sans-serif; background: #202124; color: #e8eaed; margin: 1.5em; }\n"
      << ".grid { display: grid; gap: 1em; grid-template-columns: repeat(auto-fill, minmax("
      << size.width + 16 << "px, 1fr)); }\n"
      << "figure { margin: 0; padding: 8px; background: #303134; border-radius: 6px; }\n"
      << "img { display: block; image-rendering: pixelated; }\n"
      << "figcaption { font-size: 0.85em; margin-top: 0.4em; }\n"
      << ".id { font-weight: bold; margin-right: 0.4em; }\n"
      << ".frames { color: #9aa0a6; font-size: 0.85em; }\n"
      << "</style>\n</head>\n<body>\n<h1>Transition effects</h1>\n<p>All 108 effects at "
      << size.width << "&times;" << size.height << " pixels with " << steps
      << " steps, from the checkerboard to the colour ramp. Effects 103 to 108 have no entry "
         "in the effect list and play like 102.</p>\n<div class=\"grid\">\n";
  // Needs one count per id, in order from 1, since the lookup below uses id - 1.
  for (int id = 1; id <= transitions::kMaxEffectId; ++id) {
    const std::string caption = HtmlEscape(Caption(id));
    out << "<figure id=\"effect-" << id << "\"><img src=\"" << GifName(id) << "\" width=\""
        << size.width << "\" height=\"" << size.height << "\" alt=\"" << caption
        << "\" loading=\"lazy\">\n<figcaption><span class=\"id\">" << id << "</span>" << caption
        << " <span class=\"frames\">(" << frame_counts[static_cast<std::size_t>(id - 1)]
        << " frames)</span></figcaption></figure>\n";
  }
  out << "</div>\n</body>\n</html>\n";
  // Closing flushes the buffer, so the test after it also catches errors in the final write.
  out.close();
  if (!out) throw Failure("cannot write '" + Utf8Of(path) + "'");
}

}  // namespace

int RunGallery(const VerbArgs& args) {
  Args a(args);
  const std::string out = a.Require("-o");
  const auto size_text = a.Take("--size");
  const Size size = size_text ? ParseSize("--size", *size_text, kMaxSide) : kDefaultSize;
  // The product is taken in 64 bits. The default size is far below the limit, so the message is
  // reached only when --size was given and size_text has a value.
  if (static_cast<std::int64_t>(size.width) * size.height > kMaxPixels)
    throw UsageError("--size: " + *size_text + " has more than " + std::to_string(kMaxPixels) +
                     " pixels");
  const auto steps_text = a.Take("--steps");
  const int steps =
      steps_text ? ParseInt("--steps", *steps_text, kMinSteps, kMaxSteps) : kDefaultSteps;
  if (!a.Operands().empty()) throw UsageError("unexpected argument '" + a.Operands().front() + "'");
  a.Finish();

  const std::filesystem::path dir = OutputFolder("-o", out);

  Stage stage(size);
  // The palette is built from the stage's own two pictures, the source of every frame's colours,
  // and is shared by all the files.
  Palette palette(stage.old_picture, stage.new_picture);
  std::vector<int> frame_counts;
  for (int id = 1; id <= transitions::kMaxEffectId; ++id)
    frame_counts.push_back(WriteEffect(stage, palette, id, steps, dir / GifName(id)));
  // The page comes last because it shows the frame counts; if an effect fails, the exception
  // leaves before it is written.
  WriteIndex(dir / "index.html", size, steps, frame_counts);
  std::printf("wrote %d effects and index.html to %s\n", transitions::kMaxEffectId,
              Utf8Of(dir).c_str());
  return 0;
}

}  // namespace gs::cli
