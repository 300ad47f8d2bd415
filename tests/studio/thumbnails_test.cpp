#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

#include "platform/files.h"
#include "studio/fixtures.h"
#include "studio/thumbnails.h"

namespace gs::studio {
namespace {

using namespace std::chrono_literals;
using testing::Bmp;
using testing::TempDir;
using testing::WriteFile;

ItemPtr MakeItem(std::uint64_t id, ItemKind kind = ItemKind::kPicture, std::string path = {}) {
  auto item = std::make_shared<Item>();
  item->id = id;
  item->kind = kind;
  item->ext = ".bmp";
  item->source.path = std::move(path);
  return item;
}

// Results until `count` have come or a generous time has passed; the
// `ready` callback wakes the wait, as it wakes a window.
class Collector {
 public:
  explicit Collector(ThumbnailPool& pool) : pool_(pool) {
    pool.ready = [this] {
      std::lock_guard lock(mutex_);
      ++signals_;
      wake_.notify_all();
    };
  }
  std::vector<Thumbnail> Wait(std::size_t count) {
    std::vector<Thumbnail> all;
    const auto until = std::chrono::steady_clock::now() + 20s;
    while (all.size() < count && std::chrono::steady_clock::now() < until) {
      std::unique_lock lock(mutex_);
      wake_.wait_for(lock, 50ms);
      lock.unlock();
      for (Thumbnail& t : pool_.TakeReady()) all.push_back(std::move(t));
    }
    return all;
  }
  int Signals() {
    std::lock_guard lock(mutex_);
    return signals_;
  }

 private:
  ThumbnailPool& pool_;
  std::mutex mutex_;
  std::condition_variable wake_;
  int signals_ = 0;
};

// A decoder that holds every decode until the test opens the gate.
struct Gate {
  std::mutex mutex;
  std::condition_variable cv;
  bool open = false;
  std::atomic<int> started{0};
  std::atomic<int> decoded{0};

  ThumbnailDecoder Decoder() {
    return [this](const ItemSource&, const std::string&, int w, int h) {
      ++started;
      std::unique_lock lock(mutex);
      cv.wait(lock, [this] { return open; });
      ++decoded;
      Thumbnail t;
      t.pixels = gfx::Bitmap(w, h);
      t.natural_width = w * 2;
      t.natural_height = h * 2;
      return t;
    };
  }
  void Open() {
    std::lock_guard lock(mutex);
    open = true;
    cv.notify_all();
  }
  void WaitStarted(int n) {
    const auto until = std::chrono::steady_clock::now() + 20s;
    while (started < n && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(1ms);
  }
};

TEST(ThumbnailPool, EveryRequestComesBackOnceWithItsId) {
  Gate gate;
  gate.Open();
  ThumbnailPool pool(16, 12, 2, gate.Decoder());
  Collector results(pool);
  for (std::uint64_t id = 1; id <= 50; ++id) pool.Request(MakeItem(id));
  const std::vector<Thumbnail> got = results.Wait(50);
  ASSERT_EQ(got.size(), 50u);
  std::set<std::uint64_t> ids;
  for (const Thumbnail& t : got) {
    ids.insert(t.id);
    EXPECT_EQ(t.pixels.Width(), 16);
    EXPECT_EQ(t.natural_width, 32);
    EXPECT_TRUE(t.error.empty());
  }
  EXPECT_EQ(ids.size(), 50u);
  EXPECT_EQ(results.Signals(), 50);
  EXPECT_EQ(pool.Pending(), 0);
}

TEST(ThumbnailPool, CancelledRequestsAreNotDecodedNorDelivered) {
  Gate gate;
  ThumbnailPool pool(8, 8, 1, gate.Decoder());
  Collector results(pool);
  for (std::uint64_t id = 1; id <= 5; ++id) pool.Request(MakeItem(id));
  gate.WaitStarted(1);  // item 1 is being decoded; 2..5 wait
  pool.Cancel(1);       // its result is dropped when it comes
  pool.Cancel(3);
  EXPECT_EQ(pool.Pending(), 3);
  gate.Open();
  const std::vector<Thumbnail> got = results.Wait(3);
  std::set<std::uint64_t> ids;
  for (const Thumbnail& t : got) ids.insert(t.id);
  EXPECT_EQ(ids, (std::set<std::uint64_t>{2, 4, 5}));
  std::this_thread::sleep_for(20ms);
  EXPECT_TRUE(pool.TakeReady().empty());
  EXPECT_EQ(gate.decoded, 4);  // 1 (already running), 2, 4, 5
}

TEST(ThumbnailPool, ARequestWaitingAlreadyIsNotQueuedTwice) {
  Gate gate;
  ThumbnailPool pool(8, 8, 1, gate.Decoder());
  Collector results(pool);
  pool.Request(MakeItem(1));
  gate.WaitStarted(1);
  pool.Request(MakeItem(2));
  pool.Request(MakeItem(2));
  EXPECT_EQ(pool.Pending(), 2);
  gate.Open();
  EXPECT_EQ(results.Wait(2).size(), 2u);
  std::this_thread::sleep_for(20ms);
  EXPECT_TRUE(pool.TakeReady().empty());
}

TEST(ThumbnailPool, CancelAllDropsQueuedAndFinishedResults) {
  Gate gate;
  ThumbnailPool pool(8, 8, 2, gate.Decoder());
  for (std::uint64_t id = 1; id <= 10; ++id) pool.Request(MakeItem(id));
  gate.WaitStarted(2);
  pool.CancelAll();
  gate.Open();
  std::this_thread::sleep_for(50ms);
  EXPECT_TRUE(pool.TakeReady().empty());
  EXPECT_EQ(gate.decoded, 2);
  EXPECT_EQ(pool.Pending(), 0);
}

TEST(ThumbnailPool, ClosingWhileDecodesWaitEndsCleanly) {
  Gate gate;
  auto pool = std::make_unique<ThumbnailPool>(8, 8, 2, gate.Decoder());
  for (std::uint64_t id = 1; id <= 100; ++id) pool->Request(MakeItem(id));
  gate.WaitStarted(2);
  std::thread opener([&] {
    std::this_thread::sleep_for(20ms);
    gate.Open();
  });
  pool.reset();  // joins the two running decodes, drops the other 98
  opener.join();
  EXPECT_EQ(gate.decoded, 2);
}

TEST(ThumbnailPool, AFailedDecodeAndAVideoComeBackWithTheReason) {
  ThumbnailPool pool(8, 8, 1, [](const ItemSource&, const std::string&, int, int) -> Thumbnail {
    throw std::runtime_error("damaged picture");
  });
  Collector results(pool);
  pool.Request(MakeItem(1));
  pool.Request(MakeItem(2, ItemKind::kVideo));
  std::vector<Thumbnail> got = results.Wait(2);
  ASSERT_EQ(got.size(), 2u);
  std::sort(got.begin(), got.end(), [](const Thumbnail& a, const Thumbnail& b) { return a.id < b.id; });
  EXPECT_EQ(got[0].error, "damaged picture");
  EXPECT_TRUE(got[0].pixels.Empty());
  EXPECT_EQ(got[1].error, "video");
}

TEST(ThumbnailPool, TheRealDecoderShrinksAPictureIntoTheBox) {
  TempDir dir;
  // 40 x 20 of one colour, into a 10 x 10 box: 10 x 5, every pixel that
  // colour, whatever the averaging.
  WriteFile(dir / "wide.bmp", Bmp(40, 20, gfx::Rgb(30, 60, 90)));
  ThumbnailPool pool(10, 10, 1);
  Collector results(pool);
  pool.Request(MakeItem(7, ItemKind::kPicture, dir / "wide.bmp"));
  const std::vector<Thumbnail> got = results.Wait(1);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_TRUE(got[0].error.empty()) << got[0].error;
  EXPECT_EQ(got[0].natural_width, 40);
  EXPECT_EQ(got[0].natural_height, 20);
  ASSERT_EQ(got[0].pixels.Width(), 10);
  ASSERT_EQ(got[0].pixels.Height(), 5);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 10; ++x) ASSERT_EQ(got[0].pixels.At(x, y), gfx::Rgb(30, 60, 90)) << x << "," << y;
}

TEST(ThumbnailPool, AnItemInsideASaverIsReadFromItsRange) {
  TempDir dir;
  std::vector<std::uint8_t> file = testing::Text("some bytes in front");
  const std::int64_t offset = static_cast<std::int64_t>(file.size());
  const std::vector<std::uint8_t> picture = Bmp(6, 3, gfx::Rgb(250, 0, 5));
  file.insert(file.end(), picture.begin(), picture.end());
  file.resize(file.size() + 50, 0xEE);
  WriteFile(dir / "saver.scr", file);
  ThumbnailPool pool(100, 100, 1);
  Collector results(pool);
  auto item = std::make_shared<Item>();
  item->id = 1;
  item->ext = ".bmp";
  item->source = {dir / "saver.scr", offset, static_cast<std::int64_t>(picture.size())};
  pool.Request(item);
  const std::vector<Thumbnail> got = results.Wait(1);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_TRUE(got[0].error.empty()) << got[0].error;
  ASSERT_EQ(got[0].pixels.Width(), 6);  // never enlarged
  EXPECT_EQ(got[0].pixels.At(5, 2), gfx::Rgb(250, 0, 5));
}

}  // namespace
}  // namespace gs::studio
