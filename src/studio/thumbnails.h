#pragma once
// Thumbnails of the document's items, decoded on a small pool of worker
// threads so that a window lists a folder of photos at once and the
// pictures fill in as they come.
//
// How a window uses it: Request() each item it shows (on its own thread);
// the workers decode them, reduced to the box, and queue the results; the
// pool calls `ready` from a worker thread after each result, and the window
// answers by posting itself an event and calling TakeReady() on its own
// thread. Cancel() drops the requests of items that went away (a result
// already queued for them is dropped too). The destructor cancels what is
// left and joins the workers.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include "gfx/bitmap.h"
#include "studio/document.h"

namespace gs::studio {

struct Thumbnail {
  std::uint64_t id = 0;  // the item's
  gfx::Bitmap pixels;    // within the box, upright; empty when `error` says why
  int natural_width = 0;  // the picture's own size, upright
  int natural_height = 0;
  std::string error;  // a video ("video"), a damaged file...
};

// Decodes a picture (its bytes at `source`, its extension with the dot)
// into a bitmap that fits within `width` x `height`, as cheaply as the
// format allows, filling `pixels` and the natural size. Must be safe to
// call on several threads at once; throws std::exception on failure, whose
// what() becomes the thumbnail's error.
using ThumbnailDecoder =
    std::function<Thumbnail(const ItemSource& source, const std::string& ext, int width, int height)>;
// The decoder of the pictures the studio can add. A JPEG whose EXIF block
// carries a thumbnail of the photo's shape at least as large as the box
// needs is shown by that thumbnail, as cameras write one for this purpose.
ThumbnailDecoder DefaultThumbnailDecoder();

// The JPEG thumbnail in a JPEG file's EXIF block (IFD1), or empty.
std::span<const std::uint8_t> EmbeddedThumbnail(std::span<const std::uint8_t> jpeg);

class ThumbnailPool {
 public:
  // `threads` 0: one per core, at most 4.
  ThumbnailPool(int width, int height, int threads = 0, ThumbnailDecoder decoder = DefaultThumbnailDecoder());
  ~ThumbnailPool();
  ThumbnailPool(const ThumbnailPool&) = delete;
  ThumbnailPool& operator=(const ThumbnailPool&) = delete;

  // Queues the item (the first requested is decoded first); an item
  // requested again while waiting is not queued twice.
  void Request(const ItemPtr& item);
  void Cancel(std::uint64_t id);
  void CancelAll();
  // The results so far, in the order they were finished.
  std::vector<Thumbnail> TakeReady();
  // Requests neither finished nor cancelled.
  int Pending() const;

  // Called on a worker thread after a result was queued.
  std::function<void()> ready;

 private:
  void Work();

  const int width_;
  const int height_;
  ThumbnailDecoder decoder_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  struct Job {
    std::uint64_t id;
    ItemKind kind;
    ItemSource source;  // copied: the document may point the item elsewhere meanwhile
    std::string ext;
  };
  std::deque<Job> queue_;
  std::unordered_set<std::uint64_t> queued_;
  std::unordered_set<std::uint64_t> busy_;  // being decoded now
  std::unordered_set<std::uint64_t> cancelled_busy_;
  std::vector<Thumbnail> done_;
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace gs::studio
