/*
 * Writes a looping GIF whose frames share one table of 256 colours. Each added frame is compared
 * with the last one stored, and only the rectangle that changed is turned into palette indexes.
 * That image stays pending until the next change or Close, because its display time grows while
 * identical frames arrive. Close must therefore come last, or the final image is not written.
 */
#include "gif_writer.h"

#include <algorithm>
#include <cstddef>

#include "cli.h"
#include "native_files.h"

namespace gs::cli {

// Treats the two pictures as one image of double height, so the quantizer picks colours for both
// together. The pixel count comes from a alone, so b must hold at least as many pixels.
Palette::Palette(const gfx::Bitmap& a, const gfx::Bitmap& b) {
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
    // The key leaves out the top byte, as IndexOf does. A colour seen before keeps its first
    // index.
    lookup_.emplace(p & 0xFFFFFFu, index[i]);
  }
}

GifByteType Palette::IndexOf(gfx::Pixel p) {
  p &= 0xFFFFFFu;
  auto it = lookup_.find(p);
  if (it != lookup_.end()) return it->second;
  // Not expected, but any colour gets its nearest entry.
  int best = 0;
  // A negative distance means no entry has been tried yet. The strict comparison below keeps the
  // lower index on a tie.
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
  // Remembered, so the search through the table runs once for each new colour.
  return lookup_.emplace(p, static_cast<GifByteType>(best)).first->second;
}

GifWriter::GifWriter(const std::filesystem::path& path, int width, int height, Palette& palette)
    : path_(Utf8Of(path)), palette_(palette), shown_(width, height) {
  // Opened here rather than by the library, so the file gets the usual
  // permissions for something meant to be published.
  out_.reset(OpenFile(path_, "wb").release());
  if (!out_) throw Failure("cannot write '" + path_ + "'");
  int error = 0;
  // The FILE pointer passed here comes back to WriteBytes as UserData.
  file_.reset(EGifOpen(out_.get(), &WriteBytes, &error));
  if (!file_) Fail(error);
  gif_ = file_.get();
  // The extension blocks below belong to GIF89, and the version must be set before the screen
  // descriptor, which writes the file's header.
  EGifSetGifVersion(gif_, true);
  std::vector<GifColorType> colours = palette.Colours();
  ColorMapObject* map = GifMakeMapObject(256, colours.data());
  if (!map) throw Failure(path_ + ": out of memory");
  const int put = EGifPutScreenDesc(gif_, width, height, 8, 0, map);
  // Freed before the result is checked, because Fail throws.
  GifFreeMapObject(map);
  if (put == GIF_ERROR) Fail(gif_->Error);
  // NETSCAPE2.0 application block: loop forever.
  const char app[] = "NETSCAPE2.0";
  // A sub-block id of 1, then the repeat count in two bytes, low byte first; 0 means no end.
  const GifByteType loop[3] = {1, 0, 0};
  if (EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
      EGifPutExtensionBlock(gif_, 11, app) == GIF_ERROR ||
      EGifPutExtensionBlock(gif_, 3, loop) == GIF_ERROR ||
      EGifPutExtensionTrailer(gif_) == GIF_ERROR)
    Fail(gif_->Error);
}

// Three identical frames with a delay of 4 become one image with a delay of 12. The first frame is
// stored whole, as there is nothing on screen to build on.
void GifWriter::Add(const gfx::Bitmap& frame, int delay) {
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

void GifWriter::Close() {
  Flush();
  int error = 0;
  // Closing frees what gif_ points to. The output file must stay open until then, since the
  // library still writes the GIF's trailer through it.
  gif_ = nullptr;
  const int closed = EGifCloseFile(file_.release(), &error);
  if (closed == GIF_ERROR) Fail(error);
  if (std::fclose(out_.release()) != 0) throw Failure("cannot write '" + path_ + "'");
}

void GifWriter::Fail(int error) const {
  const char* text = GifErrorString(error);
  throw Failure(path_ + ": " + (text ? text : "cannot write the GIF"));
}

// Starts with the edges inside out, so the first differing pixel sets all four. Right and bottom
// are exclusive: differences at (3,2) and (5,4) give left 3, top 2, right 6, bottom 5. The frame
// must have the size of shown_, whose rows are read with the frame's bounds.
gfx::Rect GifWriter::ChangedRect(const gfx::Bitmap& frame) const {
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

void GifWriter::Flush() {
  if (!pending_) return;
  const Pending& p = *pending_;
  // The format stores the delay in two bytes, low byte first: 300 is written as 0x2C, 0x01.
  const int delay = std::clamp(p.delay, kMinGifDelay, 0xFFFF);
  // Disposal "leave in place", no transparent colour.
  const GifByteType control[4] = {0x04, static_cast<GifByteType>(delay & 0xFF),
                                  static_cast<GifByteType>(delay >> 8), 0};
  // The control block applies to the image that follows it, so it goes first. The null colour map
  // makes the image use the shared table.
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
  // Comes last because p refers to the pending image itself.
  pending_.reset();
}

// Returning the count actually written lets the library notice a short write.
int GifWriter::WriteBytes(GifFileType* gif, const GifByteType* bytes, int length) {
  auto* out = static_cast<std::FILE*>(gif->UserData);
  return static_cast<int>(std::fwrite(bytes, 1, static_cast<std::size_t>(length), out));
}

}  // namespace gs::cli
