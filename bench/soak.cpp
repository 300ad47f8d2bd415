// A long show on the test double's virtual clock: pictures at the fastest
// effect speed with every effect, random order, a video, two melodies that
// loop, the wallpaper key once an hour. Prints, for each virtual hour, the
// process's resident memory, the files open and the most temporary files
// seen at once, and fails when memory grows after the first hour, a file
// stays open or the temporary folder ever holds more than the show's own
// copies (a picture or video, a melody, and the wallpaper's source).
//
//   soak [HOURS]     (default 24; CI runs a short span)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "gfx/bitmap.h"
#include "imaging/bmp.h"
#include "payload/byte_io.h"
#include "payload/writer.h"
#include "settings/effect_list.h"
#include "shell/saver.h"
#include "support/fake_platform.h"
#include "support/memory_registry.h"

namespace {

using namespace gs;

long ResidentKiB() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

std::vector<std::uint8_t> SolidBmp(gfx::Pixel colour, int w, int h) {
  gfx::Bitmap b(w, h);
  b.Fill(colour);
  return imaging::EncodeBmp24(b);
}

std::vector<std::uint8_t> Text(const std::string& s) { return {s.begin(), s.end()}; }

std::size_t CountFiles(const std::filesystem::path& folder) {
  return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder), {}));
}

}  // namespace

int main(int argc, char** argv) {
  const int hours = argc > 1 ? std::max(1, std::atoi(argv[1])) : 24;
  const auto root = std::filesystem::temp_directory_path() / ("gs-soak-" + std::to_string(::getpid()));
  std::filesystem::create_directories(root / "temp");
  std::filesystem::create_directories(root / "windows");

  std::vector<std::vector<std::uint8_t>> items = {
      SolidBmp(gfx::Rgb(200, 0, 0), 300, 200), SolidBmp(gfx::Rgb(0, 200, 0), 180, 240),
      Text("VIDEO 160 120"), SolidBmp(gfx::Rgb(0, 0, 200), 320, 240)};
  std::vector<std::unique_ptr<payload::MemorySource>> keep;
  payload::SaverContent content;
  const char* exts[] = {".bmp", ".bmp", ".avi", ".bmp"};
  for (std::size_t i = 0; i < items.size(); ++i) {
    keep.push_back(std::make_unique<payload::MemorySource>(items[i]));
    content.images.push_back({exts[i], keep.back().get()});
  }
  for (const char* ext : {".wav", ".mp3"}) {
    keep.push_back(std::make_unique<payload::MemorySource>(Text(std::string("MELODY") + ext)));
    content.melodies.push_back({ext, keep.back().get()});
  }
  content.strings[payload::kTitle] = "Soak";
  for (int id = 1; id <= settings::kEffectListSize; ++id) content.strings[payload::kDefaultEffects] += static_cast<char>(id);
  content.defaults.Seconds = 1;
  content.defaults.DisplayOrder = 1;
  content.defaults.Stretch = 2;
  content.defaults.EffectSpeed = 10;
  content.defaults.Loop = 1;
  content.defaults.Mute = 0;
  content.defaults.GradientStyle = 3;
  const std::vector<std::uint8_t> program = Text("MZ soak");
  payload::MemorySource prog(program);
  payload::MemorySink sink;
  payload::WriteSaver(sink, prog, content);
  const std::string exe = (root / "soak.scr").string();
  std::ofstream(exe, std::ios::binary)
      .write(reinterpret_cast<const char*>(sink.Bytes().data()), static_cast<std::streamsize>(sink.Bytes().size()));

  platform::MemoryRegistry registry;
  platform::FakeFileSystem files(root / "temp", root / "windows");
  platform::FakePlatform p(registry, files, 320, 240);
  p.shell().desktop = gfx::Bitmap(320, 240);
  p.command().args = {"/s"};
  p.command().exe = exe;
  shell::Saver saver(p);
  saver.Start();

  std::printf("hour  resident KiB  open files  most temp files  slide ticks  processing points\n");
  long first_hour_kib = 0, last_kib = 0;
  std::size_t most_temp = 0;
  int failures = 0;
  constexpr long long kHour = 3600LL * 1000;
  long long next_media = 0;
  for (int hour = 1; hour <= hours && !p.app().terminated; ++hour) {
    const long long end = hour * kHour;
    while (p.now_ms < end && !p.app().terminated) {
      p.Advance(500);
      // A melody or a video lasts a few seconds here.
      if (p.now_ms >= next_media) {
        p.CompleteMedia(platform::MediaResult::Successful);
        next_media = p.now_ms + 7000;
      }
      most_temp = std::max(most_temp, CountFiles(root / "temp"));
    }
    p.PostKey(platform::msg::kVkF2);
    p.PostInput({platform::msg::kKeyUp, platform::msg::kVkF2, 0});
    p.Pump0();
    // The double keeps a record of every call; what it keeps is not the
    // show's memory.
    p.log.clear();
    p.image().invalidated.clear();
    p.window().texts.clear();
    p.media().played.clear();
    files.created.clear();
    files.deleted.clear();
    files.renamed.clear();
    last_kib = ResidentKiB();
    if (hour == 1) first_hour_kib = last_kib;
    std::printf("%4d  %12ld  %10d  %15zu  %11d  %17d\n", hour, last_kib, files.open_files, most_temp,
                p.slide_timer().ticks, p.process_count);
    std::fflush(stdout);
    if (files.open_files != 0) ++failures;
  }
  p.PostKey('A');
  p.Pump0();
  const std::size_t left = CountFiles(root / "temp");
  std::printf("after the end: %zu temporary files, %d files open\n", left, files.open_files);
  // A slack of a few pages for the allocator's own bookkeeping.
  const bool grew = hours > 1 && last_kib > first_hour_kib + 512;
  if (grew) std::printf("memory grew from %ld KiB to %ld KiB after the first hour\n", first_hour_kib, last_kib);
  if (most_temp > 3) std::printf("the temporary folder held %zu files at once\n", most_temp);
  if (!p.app().terminated) std::printf("the key did not end the show\n");
  std::error_code ec;
  std::filesystem::remove_all(root, ec);
  return (failures || grew || most_temp > 3 || left || files.open_files || !p.app().terminated) ? 1 : 0;
}
