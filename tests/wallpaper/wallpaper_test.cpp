// The wallpaper file and the desktop values.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/fake_platform.h"
#include "support/files.h"
#include "support/memory_registry.h"
#include "wallpaper/wallpaper.h"

namespace gs::wallpaper {
namespace {

class WallpaperTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = std::filesystem::temp_directory_path() /
           ("gs-show-wallpaper-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::create_directories(root);
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
  std::filesystem::path root;
  platform::MemoryRegistry registry;
};

TEST_F(WallpaperTest, DesktopValuesCentredOrStretched) {
  platform::FakeFileSystem files(root, root);
  platform::FakePlatform p(registry, files);
  for (bool stretched : {false, true}) {
    WriteWallpaperSettings(registry, p.System(), "C:\\windows\\Screen Saver Wallpaper.bmp", stretched);
    auto value = [&](const char* name) {
      return std::get<platform::MemoryRegistry::String>(*registry.Get("Control Panel\\Desktop", name)).bytes;
    };
    EXPECT_EQ(value("Wallpaper"), "C:\\windows\\Screen Saver Wallpaper.bmp");
    EXPECT_EQ(value("TileWallpaper"), "0");
    EXPECT_EQ(value("WallpaperStyle"), stretched ? "2" : "0");
    EXPECT_EQ(value("WallpaperOriginX"), "0");
    EXPECT_EQ(value("WallpaperOriginY"), "0");
  }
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
  ASSERT_EQ(files.renamed.size(), 1u);
  EXPECT_EQ(files.renamed[0].second, target);
  EXPECT_EQ(support::ReadFileBytes(target), support::ReadFileBytes(source));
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
