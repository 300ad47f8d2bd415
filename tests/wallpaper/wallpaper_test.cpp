// The wallpaper file and the desktop values.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "imaging/builders.h"
#include "imaging/test_support.h"
#include "support/fake_platform.h"
#include "support/files.h"
#include "support/memory_registry.h"
#include "wallpaper/wallpaper.h"

namespace gs::wallpaper {
namespace {

// Checks what gets stored when a picture becomes the desktop wallpaper, first the registry values
// and then the bitmap file. Each fixture test runs in its own folder under the system's temporary
// directory, with a registry held in memory, so the user's desktop is left alone. Picture tests
// place a source file in that folder, ask WallpaperFile for the target name, call
// WriteWallpaperFile and read the result back from disk. The fakes record writes, renames and
// wallpaper updates, which the tests count after the calls they concern.
class WallpaperTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = std::filesystem::temp_directory_path() /
           ("gs-show-wallpaper-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // A folder left over from an interrupted run is no error here, and its files stay in it.
    std::filesystem::create_directories(root);
  }
  void TearDown() override {
    // With an error code the removal does not throw, so a file that cannot be deleted does not
    // fail the test.
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
  std::filesystem::path root;
  // GoogleTest builds a new fixture object for each test, so the count of writes starts from
  // nothing.
  platform::MemoryRegistry registry;
};

TEST_F(WallpaperTest, DesktopValuesCentredOrStretched) {
  platform::FakeFileSystem files(root, root);
  platform::FakePlatform p(registry, files);
  for (bool stretched : {false, true}) {
    WriteWallpaperSettings(registry, p.System(), "C:\\windows\\Screen Saver Wallpaper.bmp", stretched);
    auto value = [&](const char* name) {
      // std::get throws if the value was stored as another type, so this checks the type along
      // with the text.
      return std::get<platform::MemoryRegistry::String>(*registry.Get("Control Panel\\Desktop", name)).bytes;
    };
    EXPECT_EQ(value("Wallpaper"), "C:\\windows\\Screen Saver Wallpaper.bmp");
    EXPECT_EQ(value("TileWallpaper"), "0");
    EXPECT_EQ(value("WallpaperStyle"), stretched ? "2" : "0");
    EXPECT_EQ(value("WallpaperOriginX"), "0");
    EXPECT_EQ(value("WallpaperOriginY"), "0");
  }
  // Two passes of five values each: the second pass writes all five again, though only the style
  // differs.
  EXPECT_EQ(registry.writes.size(), 10u);
  EXPECT_EQ(p.shell().wallpaper_applied, 2);
}

TEST_F(WallpaperTest, ABitmapIsCopiedByteForByte) {
  platform::FakeFileSystem files(root, root);
  gfx::Bitmap b(3, 2);
  b.Fill(gfx::Rgb(9, 8, 7));
  const auto source = (root / "SSWIMG.BMP").string();
  support::WriteBmpFile(source, b);
  const auto target = WallpaperFile(root.string());
  WriteWallpaperFile(files, source, target);
  // The target has to arrive by exactly one rename, whose second name is the wallpaper file.
  ASSERT_EQ(files.renamed.size(), 1u);
  EXPECT_EQ(files.renamed[0].second, target);
  EXPECT_EQ(support::ReadFileBytes(target), support::ReadFileBytes(source));
}

// Another kind of picture is converted to a bitmap at its own size, pixel
// for pixel: a 64 x 32 JPEG (red, green / blue, white quadrants) and a
// 3 x 2 GIF of six colours.
TEST_F(WallpaperTest, AJpegOrAGifBecomesABitmapOfItsOwnSize) {
  platform::FakeFileSystem files(root, root);
  const auto target = WallpaperFile(root.string());
  const auto write = [&](const std::string& name, const std::vector<std::uint8_t>& bytes) {
    const auto source = (root / name).string();
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the file is read below.
    std::ofstream(source, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                  static_cast<std::streamsize>(bytes.size()));
    WriteWallpaperFile(files, source, target);
    return support::ReadBmpFile(target);
  };

  const gfx::Bitmap jpeg = write("SSWIMG.JPG", imaging::test::DataFile("large.jpg"));
  ASSERT_EQ(jpeg.Width(), 64);
  ASSERT_EQ(jpeg.Height(), 32);
  const auto near = [](gfx::Pixel got, gfx::Pixel want) {
    // The channels are unsigned, so the smaller is taken from the larger; 3 - 5 would wrap to a
    // huge number.
    const auto off = [](unsigned a, unsigned b) { return a > b ? a - b : b - a; };
    return off(gfx::RedOf(got), gfx::RedOf(want)) < 12 && off(gfx::GreenOf(got), gfx::GreenOf(want)) < 12 &&
           off(gfx::BlueOf(got), gfx::BlueOf(want)) < 12;
  };
  // JPEG is lossy, so each quadrant is sampled at its centre, far from the blurred edges:
  // quadrants are 32 x 16, the first centred on 16, 8.
  EXPECT_TRUE(near(jpeg.At(16, 8), gfx::Rgb(255, 0, 0)));
  EXPECT_TRUE(near(jpeg.At(48, 8), gfx::Rgb(0, 255, 0)));
  EXPECT_TRUE(near(jpeg.At(16, 24), gfx::Rgb(0, 0, 255)));
  EXPECT_TRUE(near(jpeg.At(48, 24), gfx::Rgb(255, 255, 255)));

  const std::vector<std::uint32_t> colours = {0x102030, 0x405060, 0x708090, 0xA0B0C0, 0xD0E0F0, 0x010203};
  imaging::test::GifFrame frame{.width = 3, .height = 2};
  frame.indexes = {0, 1, 2, 3, 4, 5};
  const gfx::Bitmap gif = write("SSWIMG.GIF", imaging::test::GifFile(3, 2, colours, {frame}));
  ASSERT_EQ(gif.Width(), 3);
  ASSERT_EQ(gif.Height(), 2);
  // GIF keeps palette colours exactly, so no tolerance is needed. Pixels run row by row: i = 4 is
  // column 1, row 1, colour 0xD0E0F0.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(gif.At(i % 3, i / 3), colours[static_cast<std::size_t>(i)]) << i;
}

TEST_F(WallpaperTest, APictureWithoutADecoderFailsToTheCaller) {
  platform::FakeFileSystem files(root, root);
  const auto source = (root / "SSWIMG.xyz").string();
  std::ofstream(source) << "not a picture";
  EXPECT_ANY_THROW(WriteWallpaperFile(files, source, WallpaperFile(root.string())));
}

TEST(WallpaperFileName, KeepsAFolderNamedInAnyLanguage) {
  // "Ωμέγα Дом 東京" in UTF-8, as the front-end reports a user's folder.
  const std::string name = "\xCE\xA9\xCE\xBC\xCE\xAD\xCE\xB3\xCE\xB1 \xD0\x94\xD0\xBE\xD0\xBC \xE6\x9D\xB1\xE4\xBA\xAC";
#ifdef _WIN32
  const std::string folder = "C:\\users\\" + name + "\\AppData\\Local\\Glimmerset";
  EXPECT_EQ(WallpaperFile(folder), folder + "\\Screen Saver Wallpaper.bmp");
  EXPECT_EQ(WallpaperFile("C:\\windows"), "C:\\windows\\Screen Saver Wallpaper.bmp");
#else
  const std::string folder = "/home/" + name + "/.local/share/glimmerset";
  EXPECT_EQ(WallpaperFile(folder), folder + "/Screen Saver Wallpaper.bmp");
#endif
}

}  // namespace
}  // namespace gs::wallpaper
