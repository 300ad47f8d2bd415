/*
 * Decodes thumbnails on worker threads that share a queue, a few id sets and a list of results,
 * guarded by one mutex. An id goes from `queued_` to `busy_` when a worker takes its job, and the
 * result then goes to `done_`, unless it was cancelled meanwhile, until TakeReady hands it over.
 * The default decoder first tries the small picture inside a JPEG's EXIF block and otherwise
 * decodes the whole file. Decoding and the `ready` callback run without the mutex.
 */
#include "studio/thumbnails.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <exception>
#include <utility>

#include "authoring/prepare.h"
#include "authoring/raster.h"
#include "authoring/thumbnail.h"
#include "platform/files.h"

namespace gs::studio {

namespace {

// Makes a file system on each call instead of taking one from the caller, as this runs on the
// worker threads. The text of an exception thrown here ends up in Thumbnail::error.
std::vector<std::uint8_t> ReadSource(const ItemSource& source) {
  const auto files = platform::MakeFileSystem();
  auto file = files->OpenRead(source.path);
  const std::int64_t size = source.size < 0 ? file->Size() - source.offset : source.size;
  if (size < 0 || size > (std::int64_t{1} << 30)) throw std::runtime_error("'" + source.path + "' cannot be read");
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  file->Seek(source.offset);
  file->Read(bytes);
  file->Close();
  return bytes;
}

// The picture `in` turned as an EXIF orientation (1 to 8) says.
gfx::Bitmap Orient(const gfx::Bitmap& in, int orientation) {
  // Orientation 1 is already upright, and values outside 1 to 8 are treated the same way.
  if (orientation < 2 || orientation > 8) return in;
  const int w = in.Width(), h = in.Height();
  // Orientations 5 to 8 swap the axes, so the output takes the input's height as its width.
  const bool turned = orientation >= 5;
  gfx::Bitmap out(turned ? h : w, turned ? w : h);
  for (int y = 0; y < out.Height(); ++y)
    for (int x = 0; x < out.Width(); ++x) {
      int sx = x, sy = y;
      // Works backwards, finding for each output pixel the stored pixel it comes from, so no
      // output pixel is left unset. For a 4 x 3 input and orientation 6, the output is 3 x 4 and
      // its top left pixel comes from (0, 2), the stored bottom left.
      switch (orientation) {
        case 2: sx = w - 1 - x; break;
        case 3: sx = w - 1 - x, sy = h - 1 - y; break;
        case 4: sy = h - 1 - y; break;
        case 5: sx = y, sy = x; break;
        case 6: sx = y, sy = h - 1 - x; break;
        case 7: sx = w - 1 - y, sy = h - 1 - x; break;
        case 8: sx = w - 1 - y, sy = x; break;
      }
      out.At(x, y) = in.At(sx, sy);
    }
  return out;
}

}  // namespace

// Walks the JPEG segments to the EXIF block, then follows its TIFF directories to the second one,
// IFD1, which describes the thumbnail. The span returned points into `jpeg`, so it is valid only
// as long as those bytes are. Malformed data gives an empty span, not an exception.
std::span<const std::uint8_t> EmbeddedThumbnail(std::span<const std::uint8_t> jpeg) {
  if (jpeg.size() < 4 || jpeg[0] != 0xFF || jpeg[1] != 0xD8) return {};
  std::size_t at = 2;
  // The EXIF block comes among the first segments, before the frame.
  while (at + 4 <= jpeg.size() && jpeg[at] == 0xFF) {
    const unsigned marker = jpeg[at + 1];
    // The length is big-endian and counts its own two bytes but not the marker: a length of 16
    // means a body of 14 bytes and a next segment 18 bytes on. A length below 2 would make the
    // subtraction for `body` wrap.
    const std::size_t length = static_cast<std::size_t>(jpeg[at + 2]) << 8 | jpeg[at + 3];
    if (marker == 0xDA || marker == 0xD9 || length < 2 || at + 2 + length > jpeg.size()) return {};
    const std::span<const std::uint8_t> body = jpeg.subspan(at + 4, length - 2);
    // 14 bytes are the 6 of the signature and the 8 of the TIFF header, so the reads of the byte
    // order and of the IFD0 offset stay in range.
    if (marker == 0xE1 && body.size() >= 14 && std::memcmp(body.data(), "Exif\0\0", 6) == 0) {
      const std::span<const std::uint8_t> tiff = body.subspan(6);
      const bool little = tiff[0] == 'I' && tiff[1] == 'I';
      if (!little && !(tiff[0] == 'M' && tiff[1] == 'M')) return {};
      // Reads go through this bounds check, and u32 is built on it, so an offset pointing outside
      // the block ends in the catch below.
      auto u16 = [&](std::size_t p) -> std::uint32_t {
        if (p + 2 > tiff.size()) throw std::out_of_range("exif");
        return little ? tiff[p] | tiff[p + 1] << 8 : tiff[p] << 8 | tiff[p + 1];
      };
      auto u32 = [&](std::size_t p) -> std::uint32_t {
        return little ? u16(p) | u16(p + 2) << 16 : u16(p) << 16 | u16(p + 2);
      };
      try {
        const std::uint32_t ifd0 = u32(4);
        // A directory is a 2-byte count, 12 bytes an entry, then the offset of the next directory.
        // With IFD0 at 8 and 10 entries, that offset is read at 8 + 2 + 120 = 130; 0 means there
        // is no IFD1.
        const std::uint32_t ifd1 = u32(ifd0 + 2 + 12 * std::size_t{u16(ifd0)});
        if (ifd1 == 0) return {};
        std::uint32_t offset = 0, size = 0;
        const std::uint32_t count = u16(ifd1);
        for (std::uint32_t i = 0; i < count; ++i) {
          const std::size_t e = ifd1 + 2 + 12 * std::size_t{i};
          if (u16(e) == 0x0201) offset = u32(e + 8);
          if (u16(e) == 0x0202) size = u32(e + 8);
        }
        // Compared by subtraction because offset + size could wrap in 32 bits and pass as a small
        // number.
        if (size == 0 || offset > tiff.size() || size > tiff.size() - offset) return {};
        return tiff.subspan(offset, size);
      } catch (const std::out_of_range&) {
        return {};
      }
    }
    at += 2 + length;
  }
  return {};
}

ThumbnailDecoder DefaultThumbnailDecoder() {
  return [](const ItemSource& source, const std::string& ext, int width, int height) {
    const std::vector<std::uint8_t> bytes = ReadSource(source);
    Thumbnail out;
    const authoring::Format format = authoring::FormatOf(ext);
    if (format == authoring::Format::Jpeg) {
      // A camera's own small picture is enough when it covers the box and
      // has the photo's shape; it is stored as the photo is, so it takes
      // the photo's orientation.
      const std::span<const std::uint8_t> small = EmbeddedThumbnail(bytes);
      if (!small.empty()) {
        // Outside the try, so a photo whose own header cannot be read fails the whole decode
        // instead of falling through.
        const authoring::PictureHeader photo = authoring::ReadPictureHeader(bytes, format);
        try {
          const authoring::PictureHeader own = authoring::ReadPictureHeader(small, format);
          // The small picture is stored unturned, so for orientations 5 to 8 the box is turned
          // instead, and Orient brings the result back to the box's own shape.
          const bool turned = photo.orientation >= 5;
          int fit_w = 0, fit_h = 0;
          authoring::FitInside(photo.width, photo.height, turned ? height : width, turned ? width : height, fit_w,
                               fit_h);
          // The ratio of the two shapes, 1 when they agree. A 4000 x 3000 photo with a 160 x 120
          // thumbnail gives 1; a 6000 x 4000 photo with the same one gives 1.125, so the photo
          // itself is decoded.
          const double shape = static_cast<double>(photo.width) * own.height / (static_cast<double>(photo.height) * own.width);
          if (own.width >= fit_w && own.height >= fit_h && shape > 0.99 && shape < 1.01) {
            authoring::Thumbnail t = authoring::DecodeThumbnail(small, ext, turned ? height : width, turned ? width : height);
            out.pixels = Orient(t.pixels, photo.orientation);
            // The natural size is the photo's, not that of the small picture shown for it.
            out.natural_width = photo.UprightWidth();
            out.natural_height = photo.UprightHeight();
            return out;
          }
        } catch (const authoring::PictureError&) {
          // A damaged small picture: the photo itself is decoded.
        }
      }
    }
    authoring::Thumbnail t = authoring::DecodeThumbnail(bytes, ext, width, height);
    out.pixels = std::move(t.pixels);
    out.natural_width = t.width;
    out.natural_height = t.height;
    return out;
  };
}

ThumbnailPool::ThumbnailPool(int width, int height, int threads, ThumbnailDecoder decoder)
    : width_(width), height_(height), decoder_(std::move(decoder)) {
  // hardware_concurrency may return 0 when the count is unknown; the clamp then still gives one
  // worker.
  if (threads <= 0) threads = std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 4);
  for (int i = 0; i < threads; ++i) workers_.emplace_back([this] { Work(); });
}

// A decode already running is not interrupted: join waits for it, and its `ready` call can still
// come during that wait. What the callback uses must therefore outlive the pool.
ThumbnailPool::~ThumbnailPool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    queue_.clear();
    queued_.clear();
  }
  wake_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

// `queued_` holds only waiting ids, so an item whose decode has already started can be queued
// again. Set `ready` before the first request, since the workers read it once they have a result.
void ThumbnailPool::Request(const ItemPtr& item) {
  {
    std::lock_guard lock(mutex_);
    if (queued_.count(item->id) != 0) return;
    queued_.insert(item->id);
    // A request made again while its decode runs wants the new result.
    cancelled_busy_.erase(item->id);
    queue_.push_back({item->id, item->kind, item->source, item->ext});
  }
  wake_.notify_one();
}

// The id may be waiting, in work or finished, so each place is dealt with. A running decode cannot
// be stopped; it is only marked, and Work drops its result.
void ThumbnailPool::Cancel(std::uint64_t id) {
  std::lock_guard lock(mutex_);
  if (queued_.erase(id) != 0)
    std::erase_if(queue_, [id](const Job& job) { return job.id == id; });
  if (busy_.count(id) != 0) cancelled_busy_.insert(id);
  std::erase_if(done_, [id](const Thumbnail& t) { return t.id == id; });
}

void ThumbnailPool::CancelAll() {
  std::lock_guard lock(mutex_);
  queue_.clear();
  queued_.clear();
  cancelled_busy_.insert(busy_.begin(), busy_.end());
  done_.clear();
}

std::vector<Thumbnail> ThumbnailPool::TakeReady() {
  std::lock_guard lock(mutex_);
  return std::exchange(done_, {});
}

// Ids enter `cancelled_busy_` only from `busy_` and leave it no later, so the subtraction cannot
// go below zero. Three waiting and two in work, one of them cancelled, make 4.
int ThumbnailPool::Pending() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(queue_.size() + busy_.size() - cancelled_busy_.size());
}

// The lock is held at the top of each pass, as the wait requires, and released around the decoder
// and the callback.
void ThumbnailPool::Work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    if (stopping_) return;
    // The job leaves the queue and enters `busy_` under one hold of the lock, so Cancel cannot run
    // in between and miss it.
    Job job = std::move(queue_.front());
    queue_.pop_front();
    queued_.erase(job.id);
    busy_.insert(job.id);
    lock.unlock();

    Thumbnail result;
    if (job.kind == ItemKind::kPicture) {
      // An exception leaving a thread's function would end the program, so a failure becomes a
      // result with its error text.
      try {
        result = decoder_(job.source, job.ext, width_, height_);
      } catch (const std::exception& e) {
        result = Thumbnail{};
        result.error = e.what();
      }
    } else {
      // Videos and melodies have no picture of their own to show.
      result.error = job.kind == ItemKind::kVideo ? "video" : "melody";
    }
    // Set after decoding because assigning the decoder's result overwrites the whole struct.
    result.id = job.id;

    lock.lock();
    busy_.erase(job.id);
    // Erasing the mark also clears it, so a later request for the same id starts without it.
    const bool wanted = cancelled_busy_.erase(job.id) == 0;
    if (wanted) done_.push_back(std::move(result));
    if (wanted && ready) {
      // Called without the lock, so the callback may call back in.
      lock.unlock();
      ready();
      lock.lock();
    }
  }
}

}  // namespace gs::studio
