// glimmerset gallery: plays every effect 1..108 off screen between the two
// built-in pictures and writes one animated GIF per effect plus an index
// page that shows them side by side, so authors can choose effects by
// looking at them.
#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "cli.h"
#include "gfx/bitmap.h"
#include "platform/offscreen.h"
#include "transitions/demo_pictures.h"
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
constexpr std::int64_t kMaxPixels = std::int64_t{1} << 21;
// Effects with more frames than this are shown with every n-th frame only.
constexpr int kMaxAnimatedFrames = 48;
// Delays in hundredths of a second.
constexpr int kHoldFirst = 60;
constexpr int kHoldLast = 120;
constexpr int kAnimation = 200;  // the whole animation, about
constexpr int kMinDelay = 3;     // browsers slow down anything shorter
// The random effects play the same way on every run.
constexpr std::uint64_t kSeed = 1;

std::string GifName(int id) {
  char name[32];
  std::snprintf(name, sizeof name, "effect-%03d.gif", id);
  return name;
}

std::string Caption(int id) {
  const std::string_view name = transitions::EffectName(id);
  if (!name.empty()) return std::string(name);
  return "Sweep From Outside In (variant " + std::to_string(id - 101) + ")";
}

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

// One palette for every frame: all pixels of every frame come from the two
// pictures, so the quantized colours of those two pictures serve them all.
class Palette {
 public:
  Palette(const gfx::Bitmap& a, const gfx::Bitmap& b) {
    const std::size_t n = static_cast<std::size_t>(a.Width()) * a.Height();
    std::vector<GifByteType> red(2 * n), green(2 * n), blue(2 * n), index(2 * n);
    for (std::size_t i = 0; i < 2 * n; ++i) {
      const gfx::Pixel p = i < n ? a.Data()[i] : b.Data()[i - n];
      red[i] = static_cast<GifByteType>(gfx::RedOf(p));
      green[i] = static_cast<GifByteType>(gfx::GreenOf(p));
      blue[i] = static_cast<GifByteType>(gfx::BlueOf(p));
    }
    int size = 256;
    colours_.resize(256);
    if (GifQuantizeBuffer(static_cast<unsigned>(a.Width()), static_cast<unsigned>(2 * a.Height()),
                          &size, red.data(), green.data(), blue.data(), index.data(),
                          colours_.data()) == GIF_ERROR)
      throw Failure("cannot reduce the pictures to 256 colours");
    colours_.resize(256);  // GIF colour tables hold a power of two entries
    for (std::size_t i = 0; i < 2 * n; ++i) {
      const gfx::Pixel p = i < n ? a.Data()[i] : b.Data()[i - n];
      lookup_.emplace(p & 0xFFFFFFu, index[i]);
    }
  }

  GifByteType IndexOf(gfx::Pixel p) {
    p &= 0xFFFFFFu;
    auto it = lookup_.find(p);
    if (it != lookup_.end()) return it->second;
    // Not expected, but any colour gets its nearest entry.
    int best = 0;
    long best_distance = -1;
    for (int i = 0; i < static_cast<int>(colours_.size()); ++i) {
      const GifColorType& c = colours_[static_cast<std::size_t>(i)];
      const long dr = long(gfx::RedOf(p)) - c.Red, dg = long(gfx::GreenOf(p)) - c.Green,
                 db = long(gfx::BlueOf(p)) - c.Blue;
      const long d = dr * dr + dg * dg + db * db;
      if (best_distance < 0 || d < best_distance) {
        best_distance = d;
        best = i;
      }
    }
    return lookup_.emplace(p, static_cast<GifByteType>(best)).first->second;
  }

  const std::vector<GifColorType>& Colours() const { return colours_; }

 private:
  std::vector<GifColorType> colours_;
  std::unordered_map<gfx::Pixel, GifByteType> lookup_;
};

// Writes an endlessly looping GIF frame by frame. Each frame stores only
// the rectangle that changed since the last one; a frame that changes
// nothing lengthens the one before.
class GifWriter {
 public:
  GifWriter(const std::filesystem::path& path, int width, int height, Palette& palette)
      : path_(path.string()), palette_(palette), shown_(width, height) {
    // Opened here rather than by the library, so the file gets the usual
    // permissions for something meant to be published.
    out_.reset(std::fopen(path_.c_str(), "wb"));
    if (!out_) throw Failure("cannot write '" + path_ + "'");
    int error = 0;
    file_.reset(EGifOpen(out_.get(), &WriteBytes, &error));
    if (!file_) Fail(error);
    gif_ = file_.get();
    EGifSetGifVersion(gif_, true);
    std::vector<GifColorType> colours = palette.Colours();
    ColorMapObject* map = GifMakeMapObject(256, colours.data());
    if (!map) throw Failure(path_ + ": out of memory");
    const int put = EGifPutScreenDesc(gif_, width, height, 8, 0, map);
    GifFreeMapObject(map);
    if (put == GIF_ERROR) Fail(gif_->Error);
    // NETSCAPE2.0 application block: loop forever.
    const char app[] = "NETSCAPE2.0";
    const GifByteType loop[3] = {1, 0, 0};
    if (EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
        EGifPutExtensionBlock(gif_, 11, app) == GIF_ERROR ||
        EGifPutExtensionBlock(gif_, 3, loop) == GIF_ERROR ||
        EGifPutExtensionTrailer(gif_) == GIF_ERROR)
      Fail(gif_->Error);
  }
  GifWriter(const GifWriter&) = delete;
  GifWriter& operator=(const GifWriter&) = delete;

  void Add(const gfx::Bitmap& frame, int delay) {
    gfx::Rect changed = first_ ? frame.Bounds() : ChangedRect(frame);
    first_ = false;
    if (changed.Empty()) {
      if (pending_) pending_->delay += delay;
      return;
    }
    Flush();
    Pending p{changed, delay, {}};
    p.indexes.reserve(static_cast<std::size_t>(changed.Width()) * changed.Height());
    for (int y = changed.top; y < changed.bottom; ++y)
      for (int x = changed.left; x < changed.right; ++x)
        p.indexes.push_back(palette_.IndexOf(frame.At(x, y)));
    pending_ = std::move(p);
    shown_ = frame;
  }

  void Close() {
    Flush();
    int error = 0;
    gif_ = nullptr;
    const int closed = EGifCloseFile(file_.release(), &error);
    if (closed == GIF_ERROR) Fail(error);
    if (std::fclose(out_.release()) != 0) throw Failure("cannot write '" + path_ + "'");
  }

 private:
  struct Pending {
    gfx::Rect rect;
    int delay;
    std::vector<GifByteType> indexes;
  };

  [[noreturn]] void Fail(int error) const {
    const char* text = GifErrorString(error);
    throw Failure(path_ + ": " + (text ? text : "cannot write the GIF"));
  }

  gfx::Rect ChangedRect(const gfx::Bitmap& frame) const {
    gfx::Rect r{frame.Width(), frame.Height(), 0, 0};
    for (int y = 0; y < frame.Height(); ++y) {
      const gfx::Pixel* a = frame.Row(y);
      const gfx::Pixel* b = shown_.Row(y);
      for (int x = 0; x < frame.Width(); ++x) {
        if (a[x] == b[x]) continue;
        r.left = std::min(r.left, x);
        r.right = std::max(r.right, x + 1);
        r.top = std::min(r.top, y);
        r.bottom = y + 1;
      }
    }
    return r.Empty() ? gfx::Rect{} : r;
  }

  void Flush() {
    if (!pending_) return;
    const Pending& p = *pending_;
    const int delay = std::clamp(p.delay, kMinDelay, 0xFFFF);
    // Disposal "leave in place", no transparent colour.
    const GifByteType control[4] = {0x04, static_cast<GifByteType>(delay & 0xFF),
                                    static_cast<GifByteType>(delay >> 8), 0};
    if (EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, 4, control) == GIF_ERROR ||
        EGifPutImageDesc(gif_, p.rect.left, p.rect.top, p.rect.Width(), p.rect.Height(), false,
                         nullptr) == GIF_ERROR)
      Fail(gif_->Error);
    std::vector<GifByteType> line(static_cast<std::size_t>(p.rect.Width()));
    for (int y = 0; y < p.rect.Height(); ++y) {
      std::copy_n(p.indexes.begin() + static_cast<std::ptrdiff_t>(y) * p.rect.Width(),
                  p.rect.Width(), line.begin());
      if (EGifPutLine(gif_, line.data(), p.rect.Width()) == GIF_ERROR) Fail(gif_->Error);
    }
    pending_.reset();
  }

  static int WriteBytes(GifFileType* gif, const GifByteType* bytes, int length) {
    auto* out = static_cast<std::FILE*>(gif->UserData);
    return static_cast<int>(std::fwrite(bytes, 1, static_cast<std::size_t>(length), out));
  }

  // Close what is open when writing stopped half-way.
  struct GifCloser {
    void operator()(GifFileType* f) const {
      int error = 0;
      EGifCloseFile(f, &error);
    }
  };
  struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };

  std::string path_;
  Palette& palette_;
  // Declared first, destroyed last: the GIF flushes into the open file.
  std::unique_ptr<std::FILE, FileCloser> out_;
  std::unique_ptr<GifFileType, GifCloser> file_;
  GifFileType* gif_ = nullptr;
  gfx::Bitmap shown_;
  bool first_ = true;
  std::optional<Pending> pending_;
};

struct Stage {
  gfx::Bitmap old_picture;
  gfx::Bitmap new_picture;
  platform::OffscreenImage image;
  platform::OffscreenPump pump;
  transitions::Transitions engine;

  explicit Stage(const Size& size)
      : old_picture(transitions::DemoOldPicture(size.width, size.height)),
        new_picture(transitions::DemoNewPicture(size.width, size.height)),
        image(size.width, size.height),
        engine(pump) {
    engine.FixSeed(kSeed);
  }

  // Plays the effect, calling `frame` with each frame's number (from 1).
  int Play(int id, int steps, const std::function<void(int)>& frame) {
    image.Picture() = old_picture;
    pump.Reset();
    pump.on_frame = frame;
    engine.RunTransition(image, new_picture, id, 0, steps);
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
  const int every = std::max(1, (frames + kMaxAnimatedFrames - 1) / kMaxAnimatedFrames);
  const int shown = (frames + every - 1) / every;
  const int delay = std::max(kMinDelay, kAnimation / std::max(1, shown));

  GifWriter gif(path, stage.image.Width(), stage.image.Height(), palette);
  gif.Add(stage.old_picture, kHoldFirst);
  stage.Play(id, steps, [&](int n) {
    if ((n - 1) % every == 0 || n == frames) gif.Add(stage.image.Picture(), delay);
  });
  gif.Add(stage.image.Picture(), kHoldLast);
  gif.Close();
  return frames;
}

void WriteIndex(const std::filesystem::path& path, const Size& size, int steps,
                const std::vector<int>& frame_counts) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw Failure("cannot write '" + path.string() + "'");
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
  for (int id = 1; id <= transitions::kMaxEffectId; ++id) {
    const std::string caption = HtmlEscape(Caption(id));
    out << "<figure id=\"effect-" << id << "\"><img src=\"" << GifName(id) << "\" width=\""
        << size.width << "\" height=\"" << size.height << "\" alt=\"" << caption
        << "\" loading=\"lazy\">\n<figcaption><span class=\"id\">" << id << "</span>" << caption
        << " <span class=\"frames\">(" << frame_counts[static_cast<std::size_t>(id - 1)]
        << " frames)</span></figcaption></figure>\n";
  }
  out << "</div>\n</body>\n</html>\n";
  out.close();
  if (!out) throw Failure("cannot write '" + path.string() + "'");
}

}  // namespace

int RunGallery(const VerbArgs& args) {
  Args a(args);
  const std::string out = a.Require("-o");
  const auto size_text = a.Take("--size");
  const Size size = size_text ? ParseSize("--size", *size_text, kMaxSide) : kDefaultSize;
  if (static_cast<std::int64_t>(size.width) * size.height > kMaxPixels)
    throw UsageError("--size: " + *size_text + " has more than " + std::to_string(kMaxPixels) +
                     " pixels");
  const auto steps_text = a.Take("--steps");
  const int steps =
      steps_text ? ParseInt("--steps", *steps_text, kMinSteps, kMaxSteps) : kDefaultSteps;
  if (!a.Operands().empty()) throw UsageError("unexpected argument '" + a.Operands().front() + "'");
  a.Finish();

  const std::filesystem::path dir(out);
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec || !std::filesystem::is_directory(dir))
    throw Failure("-o: cannot use '" + out + "' as a folder" + (ec ? ": " + ec.message() : ""));

  Stage stage(size);
  Palette palette(stage.old_picture, stage.new_picture);
  std::vector<int> frame_counts;
  for (int id = 1; id <= transitions::kMaxEffectId; ++id)
    frame_counts.push_back(WriteEffect(stage, palette, id, steps, dir / GifName(id)));
  WriteIndex(dir / "index.html", size, steps, frame_counts);
  std::printf("wrote %d effects and index.html to %s\n", transitions::kMaxEffectId,
              dir.string().c_str());
  return 0;
}

}  // namespace gs::cli
