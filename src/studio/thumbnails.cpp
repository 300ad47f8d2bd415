#include "studio/thumbnails.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "authoring/thumbnail.h"

namespace gs::studio {

ThumbnailDecoder DefaultThumbnailDecoder() {
  return [](const ItemSource& source, const std::string& ext, int width, int height) {
    authoring::Thumbnail t =
        authoring::DecodeThumbnailFile(source.path, width, height, source.offset, source.size, ext);
    Thumbnail out;
    out.pixels = std::move(t.pixels);
    out.natural_width = t.width;
    out.natural_height = t.height;
    return out;
  };
}

ThumbnailPool::ThumbnailPool(int width, int height, int threads, ThumbnailDecoder decoder)
    : width_(width), height_(height), decoder_(std::move(decoder)) {
  if (threads <= 0) threads = std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 4);
  for (int i = 0; i < threads; ++i) workers_.emplace_back([this] { Work(); });
}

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

int ThumbnailPool::Pending() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(queue_.size() + busy_.size() - cancelled_busy_.size());
}

void ThumbnailPool::Work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    if (stopping_) return;
    Job job = std::move(queue_.front());
    queue_.pop_front();
    queued_.erase(job.id);
    busy_.insert(job.id);
    lock.unlock();

    Thumbnail result;
    if (job.kind == ItemKind::kPicture) {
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
    result.id = job.id;

    lock.lock();
    busy_.erase(job.id);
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
