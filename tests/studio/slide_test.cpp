#include "studio/slide.h"

#include <gtest/gtest.h>

#include <tuple>

#include "studio/fixtures.h"

namespace gs::studio {
namespace {

using testing::Bmp;
using testing::TempDir;
using testing::WriteFile;

// The largest box of the screen's shape in an area, centred; one side is
// the area's, the other rounded down.
TEST(PreviewRect, IsTheLargestBoxOfTheScreensShapeCentredInTheArea) {
  const ScreenShape& wide = kScreenShapes[0];    // 1920 x 1080
  const ScreenShape& tall = kScreenShapes[1];    // 1920 x 1200
  const ScreenShape& square = kScreenShapes[2];  // 1024 x 768
  for (const auto& [screen, w, h, expected] : std::vector<std::tuple<ScreenShape, int, int, gfx::Rect>>{
           {wide, 320, 180, {0, 0, 320, 180}},
           {wide, 320, 300, {0, 60, 320, 240}},  // 180 high, 60 above and below
           {square, 320, 180, {40, 0, 280, 180}},
           {tall, 361, 410, {0, 92, 361, 317}},  // 361 x 1200 div 1920 = 225
           {wide, 1, 1, {}},                     // too small for one row
           {wide, 0, 100, {}}}) {
    EXPECT_EQ(PreviewRect(screen, w, h), expected) << screen.caption << " in " << w << " x " << h;
  }
}

// A slide of one colour drawn smaller stays that colour; a picture the
// show cannot draw leaves the background alone.
TEST(Slide, APictureThatCannotBeReadLeavesTheBackgroundAlone) {
  TempDir dir;
  WriteFile(dir / "red.bmp", Bmp(40, 30, gfx::Rgb(255, 0, 0)));
  WriteFile(dir / "broken.bmp", {'B', 'M', 1, 2});
  auto files = platform::MakeFileSystem();
  Item red{.id = 1, .kind = ItemKind::kPicture, .name = "red.bmp", .ext = ".bmp", .source = {dir / "red.bmp"}};
  Item broken = red;
  broken.source.path = dir / "broken.bmp";
  Item video = red;
  video.kind = ItemKind::kVideo;
  video.ext = ".avi";
  const auto picture = DecodeForScreen(*files, red, kScreenShapes[2]);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->Width(), 40);
  EXPECT_FALSE(DecodeForScreen(*files, broken, kScreenShapes[2]));
  EXPECT_FALSE(DecodeForScreen(*files, video, kScreenShapes[2]));

  Defaults d;
  d.show.Stretch = 1;              // stretched over the whole screen
  d.color1 = d.color2 = 0xFF0000;  // blue
  gfx::Bitmap shown(64, 48);
  DrawSlideScaled(shown, ComposeSlide(d, &*picture, nullptr, 1024, 768));
  EXPECT_EQ(shown.At(0, 0), gfx::Rgb(255, 0, 0));
  EXPECT_EQ(shown.At(63, 47), gfx::Rgb(255, 0, 0));
  DrawSlideScaled(shown, ComposeSlide(d, nullptr, nullptr, 1024, 768));
  EXPECT_EQ(shown.At(32, 24), gfx::Rgb(0, 0, 255));
}

}  // namespace
}  // namespace gs::studio
