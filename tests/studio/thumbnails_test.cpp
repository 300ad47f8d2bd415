/*
 * Checks the pool that decodes thumbnails on worker threads, then the decoder it uses by default.
 * The pool tests put in a decoder that waits at a Gate, so a test can fix which items are running
 * and which are queued before it cancels or closes. Results are fetched with TakeReady, by way of
 * a Collector that the pool's ready callback wakes. The camera tests call the decoder directly on
 * generated JPEG files, where the colour of a pixel tells whether the embedded thumbnail or the
 * photo was decoded.
 */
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
#include "studio/camera_jpeg.h"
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
  // Takes over the pool's ready callback, which runs on the workers; the mutex guards the count
  // they share with the test. The tests do this before their first request.
  explicit Collector(ThumbnailPool& pool) : pool_(pool) {
    pool.ready = [this] {
      std::lock_guard lock(mutex_);
      ++signals_;
      wake_.notify_all();
    };
  }
  // May return more than count, as it takes whole batches, or fewer when 20 seconds have passed,
  // so callers check the size before they index.
  std::vector<Thumbnail> Wait(std::size_t count) {
    std::vector<Thumbnail> all;
    const auto until = std::chrono::steady_clock::now() + 20s;
    while (all.size() < count && std::chrono::steady_clock::now() < until) {
      std::unique_lock lock(mutex_);
      // There is no condition to test: a signal given before the wait began is missed, which costs
      // at most 50 ms because the results are fetched in each round anyway.
      wake_.wait_for(lock, 50ms);
      // Released before the pool is called, so a worker in the callback is not kept waiting for
      // this mutex meanwhile.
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
  // Guards open alone; the two counters are atomic and are read without it.
  std::mutex mutex;
  std::condition_variable cv;
  bool open = false;
  std::atomic<int> started{0};
  std::atomic<int> decoded{0};

  // The decoder holds a pointer to this Gate, so the Gate has to outlive the pool. The tests
  // declare it first for that reason.
  ThumbnailDecoder Decoder() {
    return [this](const ItemSource&, const std::string&, int w, int h) {
      // Counted before the wait, so a test can see that a decode is held at the gate; decoded
      // counts only those let through.
      ++started;
      std::unique_lock lock(mutex);
      cv.wait(lock, [this] { return open; });
      ++decoded;
      Thumbnail t;
      t.pixels = gfx::Bitmap(w, h);
      // Twice the box, so a box 16 wide gives 32: a value the pool could not have filled in from
      // its own size.
      t.natural_width = w * 2;
      t.natural_height = h * 2;
      return t;
    };
  }
  // The gate never shuts again: decodes that start later pass without waiting.
  void Open() {
    std::lock_guard lock(mutex);
    open = true;
    cv.notify_all();
  }
  // Returns after 20 seconds even if too few have started, so that a broken pool fails the test
  // instead of hanging it.
  void WaitStarted(int n) {
    const auto until = std::chrono::steady_clock::now() + 20s;
    while (started < n && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(1ms);
  }
};

TEST(ThumbnailPool, EveryRequestComesBackOnceWithItsId) {
  Gate gate;
  gate.Open();
  // Held by pointer so the test can end the pool, and join its workers, before its last check.
  auto pool = std::make_unique<ThumbnailPool>(16, 12, 2, gate.Decoder());
  Collector results(*pool);
  for (std::uint64_t id = 1; id <= 50; ++id) pool->Request(MakeItem(id));
  const std::vector<Thumbnail> got = results.Wait(50);
  ASSERT_EQ(got.size(), 50u);
  std::set<std::uint64_t> ids;
  for (const Thumbnail& t : got) {
    ids.insert(t.id);
    EXPECT_EQ(t.pixels.Width(), 16);
    EXPECT_EQ(t.natural_width, 32);
    EXPECT_TRUE(t.error.empty());
  }
  // With 50 results, 50 different ids mean that none came twice and none is missing.
  EXPECT_EQ(ids.size(), 50u);
  EXPECT_EQ(pool->Pending(), 0);
  // A result may be taken before its signal has been given; once the
  // workers are joined every signal has been.
  pool.reset();
  EXPECT_EQ(results.Signals(), 50);
}

TEST(ThumbnailPool, CancelledRequestsAreNotDecodedNorDelivered) {
  Gate gate;
  // A single worker makes the order certain: item 1 holds it at the gate while the other four stay
  // queued.
  ThumbnailPool pool(8, 8, 1, gate.Decoder());
  Collector results(pool);
  for (std::uint64_t id = 1; id <= 5; ++id) pool.Request(MakeItem(id));
  gate.WaitStarted(1);  // item 1 is being decoded; 2..5 wait
  pool.Cancel(1);       // its result is dropped when it comes
  pool.Cancel(3);
  // Five requests less the two cancelled. Item 1 no longer counts although its decode is still
  // running.
  EXPECT_EQ(pool.Pending(), 3);
  gate.Open();
  const std::vector<Thumbnail> got = results.Wait(3);
  std::set<std::uint64_t> ids;
  for (const Thumbnail& t : got) ids.insert(t.id);
  EXPECT_EQ(ids, (std::set<std::uint64_t>{2, 4, 5}));
  // Gives a result that should have been dropped a little time to turn up.
  std::this_thread::sleep_for(20ms);
  EXPECT_TRUE(pool.TakeReady().empty());
  EXPECT_EQ(gate.decoded, 4);  // 1 (already running), 2, 4, 5
}

TEST(ThumbnailPool, ARequestWaitingAlreadyIsNotQueuedTwice) {
  Gate gate;
  ThumbnailPool pool(8, 8, 1, gate.Decoder());
  Collector results(pool);
  pool.Request(MakeItem(1));
  // With the only worker held by item 1, item 2 is sure to be still queued when it is asked for
  // again.
  gate.WaitStarted(1);
  pool.Request(MakeItem(2));
  pool.Request(MakeItem(2));
  // Item 1, which is running, and item 2 once.
  EXPECT_EQ(pool.Pending(), 2);
  gate.Open();
  EXPECT_EQ(results.Wait(2).size(), 2u);
  std::this_thread::sleep_for(20ms);
  EXPECT_TRUE(pool.TakeReady().empty());
}

TEST(ThumbnailPool, CancelAllDropsQueuedAndFinishedResults) {
  Gate gate;
  auto pool = std::make_unique<ThumbnailPool>(8, 8, 2, gate.Decoder());
  std::atomic<int> delivered{0};
  // A bare counter in place of a Collector, since no result is expected to be announced.
  pool->ready = [&] { ++delivered; };
  for (std::uint64_t id = 1; id <= 10; ++id) pool->Request(MakeItem(id));
  // Both workers are now held, so two items are running and eight are queued when all are
  // cancelled.
  gate.WaitStarted(2);
  pool->CancelAll();
  EXPECT_EQ(pool->Pending(), 0);
  gate.Open();
  // The pool is closed only after both decodes have passed the gate, so that their results do
  // reach the pool and have to be dropped there.
  const auto until = std::chrono::steady_clock::now() + 20s;
  while (gate.decoded < 2 && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(1ms);
  pool.reset();  // joins: the two running decodes have ended by now
  EXPECT_EQ(gate.decoded, 2);
  EXPECT_EQ(delivered, 0);
}

TEST(ThumbnailPool, ClosingWhileDecodesWaitEndsCleanly) {
  Gate gate;
  auto pool = std::make_unique<ThumbnailPool>(8, 8, 2, gate.Decoder());
  for (std::uint64_t id = 1; id <= 100; ++id) pool->Request(MakeItem(id));
  gate.WaitStarted(2);
  // Closing the pool waits for decodes that are held at the gate, so another thread must open it;
  // this one would be stuck in reset for ever.
  std::thread opener([&] {
    std::this_thread::sleep_for(20ms);
    gate.Open();
  });
  pool.reset();  // joins the running decodes and drops the waiting ones
  opener.join();
  // Each decode that began was also finished, and fewer than 100 means the queue was dropped and
  // not worked off.
  EXPECT_EQ(gate.decoded.load(), gate.started.load());
  EXPECT_LT(gate.decoded, 100);
}

TEST(ThumbnailPool, AFailedDecodeAndAVideoComeBackWithTheReason) {
  // Throws for whatever it is given, so the different text on the video shows that the pool did
  // not ask this decoder about it.
  ThumbnailPool pool(8, 8, 1, [](const ItemSource&, const std::string&, int, int) -> Thumbnail {
    throw std::runtime_error("damaged picture");
  });
  Collector results(pool);
  pool.Request(MakeItem(1));
  pool.Request(MakeItem(2, ItemKind::kVideo));
  std::vector<Thumbnail> got = results.Wait(2);
  ASSERT_EQ(got.size(), 2u);
  // Sorted so that the checks do not depend on the order in which results arrive.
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
  // The picture starts right after the 19 bytes of text, so a decoder that read from the start of
  // the file would find no bitmap there.
  const std::int64_t offset = static_cast<std::int64_t>(file.size());
  const std::vector<std::uint8_t> picture = Bmp(6, 3, gfx::Rgb(250, 0, 5));
  file.insert(file.end(), picture.begin(), picture.end());
  // Filler behind the picture, so the range has an end that is not the end of the file.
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
  // The last column of the last row, to show that the whole range was decoded.
  EXPECT_EQ(got[0].pixels.At(5, 2), gfx::Rgb(250, 0, 5));
}

}  // namespace
}  // namespace gs::studio

namespace gs::studio {
namespace {

using testing::CameraExif;
using testing::EncodeJpeg;

// Gives a painter for EncodeJpeg that ignores the position. The colour is captured by value, as
// the painter is used after this function has returned.
auto Solid(unsigned r, unsigned g, unsigned b) {
  return [=](int, int, JSAMPLE* rgb) {
    rgb[0] = static_cast<JSAMPLE>(r);
    rgb[1] = static_cast<JSAMPLE>(g);
    rgb[2] = static_cast<JSAMPLE>(b);
  };
}

// Within the few levels a JPEG of flat colour may be off.
void ExpectNear(gfx::Pixel got, unsigned r, unsigned g, unsigned b, const char* where) {
  // A margin of 6 takes 214 to 226 for 220, far too little to mix up the red, green and blue used
  // here.
  EXPECT_NEAR(static_cast<int>(gfx::RedOf(got)), static_cast<int>(r), 6) << where;
  EXPECT_NEAR(static_cast<int>(gfx::GreenOf(got)), static_cast<int>(g), 6) << where;
  EXPECT_NEAR(static_cast<int>(gfx::BlueOf(got)), static_cast<int>(b), 6) << where;
}

// Runs the default decoder on this thread without a pool, so an exception would reach the test
// itself. Offset 0 and size -1 stand for the whole file.
Thumbnail Decode(const std::string& path, int w, int h) {
  return DefaultThumbnailDecoder()({path, 0, -1}, ".jpg", w, h);
}

// A red 320 x 240 photo whose embedded 160 x 120 thumbnail is green on the
// left half and blue on the right, so the pixels tell which was decoded
// and how it was turned.
std::vector<std::uint8_t> CameraPhoto(int orientation, int thumb_w = 160, int thumb_h = 120) {
  const std::vector<std::uint8_t> small = EncodeJpeg(thumb_w, thumb_h, 95, {}, [=](int x, int, JSAMPLE* rgb) {
    rgb[0] = 0;
    rgb[1] = static_cast<JSAMPLE>(x < thumb_w / 2 ? 200 : 0);
    rgb[2] = static_cast<JSAMPLE>(x < thumb_w / 2 ? 0 : 200);
  });
  return EncodeJpeg(320, 240, 95, CameraExif(small, orientation), Solid(220, 0, 0));
}

TEST(CameraThumbnails, TheEmbeddedThumbnailIsFoundInTheExifBlock) {
  const std::vector<std::uint8_t> small = EncodeJpeg(16, 12, 90, {}, Solid(1, 2, 3));
  const std::vector<std::uint8_t> photo = EncodeJpeg(64, 48, 90, CameraExif(small), Solid(9, 9, 9));
  // The span points into photo, which therefore has to stay alive while found is used.
  const std::span<const std::uint8_t> found = EmbeddedThumbnail(photo);
  ASSERT_EQ(found.size(), small.size());
  EXPECT_TRUE(std::equal(found.begin(), found.end(), small.begin()));
  EXPECT_TRUE(EmbeddedThumbnail(EncodeJpeg(64, 48, 90, {}, Solid(9, 9, 9))).empty());
  // A block whose thumbnail runs past its end is no thumbnail.
  std::vector<std::uint8_t> exif = CameraExif(small);
  // The lengths written inside the block still speak of the full thumbnail, of which the last 10
  // bytes are now missing.
  exif.resize(exif.size() - 10);
  EXPECT_TRUE(EmbeddedThumbnail(EncodeJpeg(64, 48, 90, exif, Solid(9, 9, 9))).empty());
}

TEST(CameraThumbnails, AThumbnailThatCoversTheBoxIsUsed) {
  TempDir dir;
  WriteFile(dir / "camera.jpg", CameraPhoto(1));
  const Thumbnail t = Decode(dir / "camera.jpg", 160, 120);
  // The natural size must be the photo's, even though the pixels come from the 160 x 120
  // thumbnail.
  EXPECT_EQ(t.natural_width, 320);
  EXPECT_EQ(t.natural_height, 240);
  ASSERT_EQ(t.pixels.Width(), 160);
  ASSERT_EQ(t.pixels.Height(), 120);
  // Both points lie well away from the border at column 80, where JPEG lets the two colours run
  // into each other.
  ExpectNear(t.pixels.At(20, 60), 0, 200, 0, "left");
  ExpectNear(t.pixels.At(140, 60), 0, 0, 200, "right");
}

TEST(CameraThumbnails, ALargerBoxDecodesThePhoto) {
  TempDir dir;
  WriteFile(dir / "camera.jpg", CameraPhoto(1));
  // The box is wider and higher than the 160 x 120 thumbnail, which would have to be enlarged to
  // fill it; red pixels show that the photo was decoded instead.
  const Thumbnail t = Decode(dir / "camera.jpg", 200, 150);
  ASSERT_EQ(t.pixels.Width(), 200);
  ExpectNear(t.pixels.At(20, 60), 220, 0, 0, "photo");
}

TEST(CameraThumbnails, AThumbnailOfAnotherShapeIsNotUsed) {
  TempDir dir;
  // Letterboxed to 160 x 160 as some cameras do for another sensor shape.
  WriteFile(dir / "camera.jpg", CameraPhoto(1, 160, 160));
  // At 160 x 160 the thumbnail is large enough for this box, so only its shape, 1:1 against the
  // photo's 4:3, can rule it out.
  const Thumbnail t = Decode(dir / "camera.jpg", 160, 120);
  ASSERT_EQ(t.pixels.Width(), 160);
  ExpectNear(t.pixels.At(20, 60), 220, 0, 0, "photo");
}

TEST(CameraThumbnails, TheThumbnailIsTurnedAsThePhoto) {
  TempDir dir;
  // Orientation 6: turned a quarter clockwise, so the thumbnail's left
  // half becomes the top half of a 90 x 120 picture in a 120 x 120 box.
  WriteFile(dir / "turned.jpg", CameraPhoto(6));
  const Thumbnail t = Decode(dir / "turned.jpg", 120, 120);
  // Width and height are given as the turned photo shows them: 320 x 240 becomes 240 x 320.
  EXPECT_EQ(t.natural_width, 240);
  EXPECT_EQ(t.natural_height, 320);
  // 240 x 320 fits a box of 120 by a factor of 120/320, which makes the width 90.
  ASSERT_EQ(t.pixels.Width(), 90);
  ASSERT_EQ(t.pixels.Height(), 120);
  // The colours now meet at row 60, so rows 15 and 105 are well inside their halves.
  ExpectNear(t.pixels.At(45, 15), 0, 200, 0, "top");
  ExpectNear(t.pixels.At(45, 105), 0, 0, 200, "bottom");
  // Orientation 8, a quarter anticlockwise: the left half goes to the bottom.
  WriteFile(dir / "other.jpg", CameraPhoto(8));
  // The size is the same for both turns; only the order of the colours tells one direction from
  // the other.
  const Thumbnail u = Decode(dir / "other.jpg", 120, 120);
  ExpectNear(u.pixels.At(45, 15), 0, 0, 200, "top");
  ExpectNear(u.pixels.At(45, 105), 0, 200, 0, "bottom");
}

}  // namespace
}  // namespace gs::studio
