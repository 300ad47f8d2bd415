// Listing a folder of 500 twelve-megapixel photos in the studio and
// filling in their thumbnails: the time until every file is in the
// document's list, and the time until the worker threads have delivered
// every thumbnail (box 160 x 120). Two folders: photos as cameras write
// them, with an EXIF block carrying a 160 x 120 thumbnail, and the same
// photos without one (as editors often save them).
//
// The set-up encodes ten different 4000 x 3000 photos with libjpeg (smooth
// light and fine texture, about as large as a camera's files) and gives
// each 50 names, so the run decodes 500 files of full size without
// writing gigabytes first; the files are in the page cache, as a folder
// just looked at in a file manager is.
//
//   thumbnails_bench [COUNT] [FOLDER]
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/files.h"
#include "studio/document.h"
#include "studio/camera_jpeg.h"
#include "studio/thumbnails.h"

namespace {

using gs::studio::testing::CameraExif;
using gs::studio::testing::EncodeJpeg;
using Clock = std::chrono::steady_clock;
constexpr int kWidth = 4000, kHeight = 3000;
constexpr int kDistinct = 10;

// Light over the frame and a fine texture, different for each photo.
auto Scene(int n) {
  return [n](int x, int y, JSAMPLE* rgb) {
    const double fx = x / static_cast<double>(kWidth), fy = y / static_cast<double>(kHeight);
    const unsigned h = static_cast<unsigned>(x) * 73856093u ^ static_cast<unsigned>(y) * 19349663u ^
                       static_cast<unsigned>(n) * 83492791u;
    const int grain = static_cast<int>((h >> 7) % 24) - 12;
    const double wave = 40 * std::sin(fx * (9 + n) + fy * 7) * std::cos(fy * (5 + n));
    auto clamp = [](double v) { return static_cast<JSAMPLE>(v < 0 ? 0 : v > 255 ? 255 : v); };
    rgb[0] = clamp(60 + 150 * fx + wave + grain);
    rgb[1] = clamp(90 + 100 * fy - wave / 2 + grain);
    rgb[2] = clamp(140 - 80 * fx * fy + wave + grain);
  };
}

void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  FILE* f = fopen(path.c_str(), "wb");
  if (f == nullptr || fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || fclose(f) != 0) {
    fprintf(stderr, "cannot write %s\n", path.c_str());
    exit(1);
  }
}

// Processor time of the whole process (all threads), which a busy machine
// does not stretch as it stretches the wall clock.
double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

struct Run {
  double list = 0;
  double thumbnails = 0;
  double cpu = 0;
  int failed = 0;
};

Run ListAndThumbnail(gs::platform::FileSystem& files, const std::vector<std::string>& paths) {
  using namespace gs::studio;
  Run run;
  Document doc(files);
  ThumbnailPool pool(160, 120);
  std::mutex mutex;
  std::condition_variable wake;
  pool.ready = [&] {
    std::lock_guard lock(mutex);
    wake.notify_one();
  };
  const Clock::time_point start = Clock::now();
  const double cpu = CpuSeconds();
  const std::vector<Refusal> refused = doc.AddFiles(List::kPictures, paths);
  run.list = Seconds(start);
  for (const Refusal& r : refused) fprintf(stderr, "refused %s: %s\n", r.path.c_str(), r.reason.c_str());
  for (const ItemPtr& item : doc.Pictures()) pool.Request(item);
  std::size_t got = 0;
  while (got < doc.Pictures().size()) {
    std::unique_lock lock(mutex);
    wake.wait_for(lock, std::chrono::milliseconds(20));
    lock.unlock();
    for (const Thumbnail& t : pool.TakeReady()) {
      ++got;
      if (!t.error.empty() || t.pixels.Empty()) ++run.failed;
    }
  }
  run.thumbnails = Seconds(start);
  run.cpu = CpuSeconds() - cpu;
  return run;
}

}  // namespace

int main(int argc, char** argv) {
  const int count = argc > 1 ? atoi(argv[1]) : 500;
  namespace fs = std::filesystem;
  fs::path folder = argc > 2 ? fs::path(argv[2]) : fs::temp_directory_path() / "glimmerset-thumbnails-bench";
  fs::create_directories(folder / "camera");
  fs::create_directories(folder / "plain");

  const Clock::time_point setup = Clock::now();
  std::uintmax_t bytes = 0;
  for (int n = 0; n < kDistinct; ++n) {
    const auto scene = Scene(n);
    const std::vector<std::uint8_t> plain = EncodeJpeg(kWidth, kHeight, 92, {}, scene);
    const std::vector<std::uint8_t> small = EncodeJpeg(160, 120, 85, {}, [&](int x, int y, JSAMPLE* rgb) {
      scene(x * kWidth / 160, y * kHeight / 120, rgb);
    });
    const std::vector<std::uint8_t> camera = EncodeJpeg(kWidth, kHeight, 92, CameraExif(small), scene);
    bytes += plain.size();
    WriteFile((folder / "plain" / ("source-" + std::to_string(n) + ".jpg")).string(), plain);
    WriteFile((folder / "camera" / ("source-" + std::to_string(n) + ".jpg")).string(), camera);
  }
  std::vector<std::string> plain_paths, camera_paths;
  for (int i = 0; i < count; ++i) {
    char name[32];
    snprintf(name, sizeof name, "IMG_%04d.jpg", i + 1);
    for (const char* kind : {"plain", "camera"}) {
      const fs::path link = folder / kind / name;
      std::error_code ec;
      fs::remove(link, ec);
      fs::create_hard_link(folder / kind / ("source-" + std::to_string(i % kDistinct) + ".jpg"), link);
      (std::string(kind) == "plain" ? plain_paths : camera_paths).push_back(link.string());
    }
  }
  printf("set-up: %d distinct %dx%d photos (%.1f MB each on average) as %d files per folder, %.1f s\n", kDistinct,
         kWidth, kHeight, static_cast<double>(bytes) / 1e6 / kDistinct, count, Seconds(setup));

  const auto files = gs::platform::MakeFileSystem();
  for (const auto& [name, paths] : {std::pair{"with EXIF thumbnails", &camera_paths},
                                    std::pair{"without EXIF thumbnails", &plain_paths}}) {
    const Run run = ListAndThumbnail(*files, *paths);
    printf("%d photos %s: listed in %.3f s, all thumbnails in %.3f s (%d failed); %.2f s of processor time on %u "
           "cores\n",
           count, name, run.list, run.thumbnails, run.failed, run.cpu, std::thread::hardware_concurrency());
  }
  fs::remove_all(folder);
  return 0;
}
