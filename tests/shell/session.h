/*
 * Tests describe a saver in a SaverPlan, let Session write it to disk as a saver file and start a
 * Saver on it, then move the fake clock, post input and read back the picture, timers and
 * temporary files. Start hands over just the path of the file, so Write has to come first.
 * Anything the program reads while starting, such as registry values or the pointer position, is
 * set before Start too. Window() is usable only after Start, because the Saver does not exist
 * until then.
 */
#pragma once
// A whole saver session on the fake platform: a saver file written with the
// payload writer into a folder of this test's own, a registry in memory, and
// the program started with a command line. The folder is removed at the end.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "gfx/bitmap.h"
#include "imaging/bmp.h"
#include "payload/byte_io.h"
#include "payload/writer.h"
#include "support/fake_platform.h"
#include "support/memory_registry.h"
#include "shell/saver.h"

namespace gs::shell::testing {

struct Item {
  std::string ext;
  std::vector<std::uint8_t> bytes;
};

// A solid picture, so the colour on screen tells which one is shown.
inline Item Picture(gfx::Pixel colour, int w = 40, int h = 30, const std::string& ext = ".bmp") {
  gfx::Bitmap b(w, h);
  b.Fill(colour);
  return {ext, imaging::EncodeBmp24(b)};
}
// The bytes are plain text that carries the size, such as "VIDEO 640 360", so no real video data
// is needed.
inline Item Video(int w, int h, const std::string& ext = ".avi") {
  const std::string text = "VIDEO " + std::to_string(w) + " " + std::to_string(h);
  return {ext, std::vector<std::uint8_t>(text.begin(), text.end())};
}
inline Item Melody(const std::string& ext) {
  const std::string text = "MELODY" + ext;
  return {ext, std::vector<std::uint8_t>(text.begin(), text.end())};
}

// ShownColour finds a picture by its colour, so these must differ from each other, from the
// desktop colour and from the plan's background. Its loop is fixed at five entries.
inline const gfx::Pixel kColours[] = {gfx::Rgb(200, 0, 0), gfx::Rgb(0, 200, 0), gfx::Rgb(0, 0, 200),
                                      gfx::Rgb(200, 200, 0), gfx::Rgb(0, 200, 200)};

struct SaverPlan {
  std::vector<Item> images;
  std::vector<Item> melodies;
  std::optional<Item> preview;
  std::optional<Item> background;
  payload::PayloadStrings strings{};
  payload::PayloadHeader defaults;
  // Two equal background colours make the gradient a single colour that tests can compare exactly.
  // Tests with music have to set Mute to 0 themselves.
  SaverPlan() {
    strings[payload::kTitle] = "Test Saver";
    defaults.Seconds = 2;
    defaults.Stretch = 1;
    defaults.EffectSpeed = 10;
    defaults.BackColor1 = 0x00102030;
    defaults.BackColor2 = 0x00102030;
    defaults.GradientStyle = 1;
    defaults.Mute = 1;
  }
};

class Session {
 public:
  explicit Session(int screen_w = 800, int screen_h = 600)
      : root_(MakeRoot()),
        files(root_ / "temp", root_ / "windows"),
        platform(registry, files, screen_w, screen_h) {
    platform.shell().desktop = gfx::Bitmap(screen_w, screen_h);
    platform.shell().desktop.Fill(gfx::Rgb(1, 2, 3));
  }
  // The Saver uses the platform, so it goes first, and before its files are deleted. The
  // error_code overload keeps a failed removal from throwing out of the destructor.
  ~Session() {
    saver.reset();
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }

  // Writes the saver file; an empty plan with `bare` gives a program file
  // without payload.
  void Write(const SaverPlan& plan, bool bare = false) {
    const std::vector<std::uint8_t> program = {'M', 'Z', 'p', 'r', 'o', 'g'};
    std::vector<std::uint8_t> out;
    if (bare) {
      out = program;
    } else {
      // The content holds raw pointers, so this list owns the sources until WriteSaver is done.
      // Each one sits on the heap, so its address stays valid when the vector grows.
      std::vector<std::unique_ptr<payload::MemorySource>> keep;
      auto src = [&](const std::vector<std::uint8_t>& b) {
        keep.push_back(std::make_unique<payload::MemorySource>(b));
        return keep.back().get();
      };
      payload::SaverContent c;
      if (plan.preview) c.preview = src(plan.preview->bytes);
      for (const auto& i : plan.images) c.images.push_back({i.ext, src(i.bytes)});
      if (plan.background) {
        c.background = src(plan.background->bytes);
        c.background_ext = plan.background->ext;
      }
      for (const auto& m : plan.melodies) c.melodies.push_back({m.ext, src(m.bytes)});
      c.strings = plan.strings;
      c.defaults = plan.defaults;
      payload::MemorySource prog(program);
      payload::MemorySink sink;
      payload::WriteSaver(sink, prog, c);
      out = sink.Bytes();
    }
    std::ofstream f(Exe(), std::ios::binary);
    f.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
  }

  void Start(std::vector<std::string> args) {
    platform.command().args = std::move(args);
    platform.command().exe = Exe();
    saver = std::make_unique<Saver>(platform);
    saver->Start();
  }
  TSSWindow& Window() { return saver->Window(); }
  // The point is the middle of the default 800 x 600 screen and does not follow another screen
  // size.
  gfx::Pixel Centre() { return platform.image().Picture().At(400, 300); }
  // Index of the solid picture on screen, -1 for none of them.
  int ShownColour() {
    const gfx::Pixel c = Centre();
    for (int i = 0; i < 5; ++i)
      if (kColours[i] == c) return i;
    return -1;
  }
  std::vector<std::string> TempFiles() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(root_ / "temp")) names.push_back(e.path().filename().string());
    return names;
  }
  std::filesystem::path Root() const { return root_; }
  std::string Exe() const { return (root_ / "saver.scr").string(); }

 private:
  // The counter keeps several sessions of one test apart, and characters such as the slash in a
  // parameterised test's name become underscores. Leftovers of an earlier run under the same name
  // are removed first.
  static std::filesystem::path MakeRoot() {
    static std::atomic<int> counter{0};
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string("gs-show-") + (info ? info->name() : "x") + "-" + std::to_string(counter++);
    for (char& ch : name)
      if (!std::isalnum(static_cast<unsigned char>(ch)) && ch != '-') ch = '_';
    const auto root = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "temp");
    std::filesystem::create_directories(root / "windows");
    return root;
  }
  // Declared ahead of files, because members are built in declaration order and files takes its
  // paths from here. For the same reason registry and files stand before platform.
  std::filesystem::path root_;

 public:
  platform::MemoryRegistry registry;
  platform::FakeFileSystem files;
  platform::FakePlatform platform;
  std::unique_ptr<Saver> saver;
};

}  // namespace gs::shell::testing
