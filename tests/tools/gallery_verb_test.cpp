// End-to-end runs of "glimmerset gallery": 108 animated GIFs that decode,
// an index page that names and shows each of them, and bad arguments that
// end with exit status 2 and nothing written.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tools/tool_test.h"

namespace {

namespace fs = std::filesystem;

// Gallery returns only the exit status, which is all these tests need besides the files on disk.
class GalleryTest : public gs::tools_test::ToolTest {
 protected:
  int Gallery(const std::string& args) { return Glimmerset("gallery " + args).status; }
};

struct GifInfo {
  bool ok = false;
  int width = 0, height = 0, images = 0;
  bool loops = false;
  bool first_is_whole = false;
};

// Decodes the whole file with giflib and sums up what the test checks. A file that cannot be
// opened or decoded comes back with ok false and the other fields at their defaults, so callers
// test ok first.
GifInfo ReadGif(const fs::path& path) {
  GifInfo info;
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.string().c_str(), &error);
  if (!gif) return info;
  if (DGifSlurp(gif) == GIF_OK) {
    info.ok = true;
    info.width = gif->SWidth;
    info.height = gif->SHeight;
    info.images = gif->ImageCount;
    if (gif->ImageCount > 0) {
      const GifImageDesc& d = gif->SavedImages[0].ImageDesc;
      // True when the first frame covers the full canvas, so that later frames may redraw just a
      // part of it.
      info.first_is_whole =
          d.Left == 0 && d.Top == 0 && d.Width == gif->SWidth && d.Height == gif->SHeight;
    }
    // Extensions before an image are kept with that image.
    const SavedImage& first = gif->SavedImages[0];
    for (int i = 0; gif->ImageCount > 0 && i < first.ExtensionBlockCount; ++i) {
      const ExtensionBlock& b = first.ExtensionBlocks[i];
      // Looping is announced by an application extension whose identifier is the 11 characters
      // NETSCAPE2.0. Only its presence is checked, not the repeat count that follows it.
      if (b.Function == APPLICATION_EXT_FUNC_CODE && b.ByteCount == 11 &&
          std::string(reinterpret_cast<const char*>(b.Bytes), 11) == "NETSCAPE2.0")
        info.loops = true;
    }
  }
  DGifCloseFile(gif, &error);
  return info;
}

TEST_F(GalleryTest, WritesOneLoopingAnimationPerEffectAndAnIndex) {
  const fs::path out = dir_ / "gallery";
  ASSERT_EQ(Gallery("-o " + out.string() + " --size 64x48 --steps 8"), 0);
  for (int id = 1; id <= 108; ++id) {
    char name[32];
    // Three digits with leading zeros: effect 1 is effect-001.gif and effect 108 is
    // effect-108.gif.
    std::snprintf(name, sizeof name, "effect-%03d.gif", id);
    const GifInfo gif = ReadGif(out / name);
    ASSERT_TRUE(gif.ok) << name;
    EXPECT_EQ(gif.width, 64) << name;
    EXPECT_EQ(gif.height, 48) << name;
    // The old picture, at least one frame of the effect, the new picture.
    EXPECT_GE(gif.images, 3) << name;
    EXPECT_TRUE(gif.first_is_whole) << name;
    EXPECT_TRUE(gif.loops) << name;
  }
  std::ifstream in(out / "index.html");
  const std::string html(std::istreambuf_iterator<char>(in), {});
  std::size_t images = 0;
  // Counts the image tags by their opening text; searching again from at + 1 steps past the match
  // just found.
  for (std::size_t at = html.find("<img src=\"effect-"); at != std::string::npos;
       at = html.find("<img src=\"effect-", at + 1))
    ++images;
  EXPECT_EQ(images, 108u);
  EXPECT_NE(html.find("src=\"effect-065.gif\""), std::string::npos);
  // The number and the name are matched as one piece of markup, so a name listed beside the wrong
  // effect fails.
  EXPECT_NE(html.find(">65</span>Line Drop From Right"), std::string::npos);
  EXPECT_NE(html.find(">102</span>Sweep From Outside In"), std::string::npos);
  EXPECT_NE(html.find(">108</span>Sweep From Outside In (variant"), std::string::npos);
}

TEST_F(GalleryTest, BadArgumentsWriteNothing) {
  const fs::path out = dir_ / "gallery";
  for (const std::string args :
       {"--steps 2", "--size 0x10", "--size 5000x5000", "--steps x", "--colour 1", "extra"}) {
    // Each run has a usable -o, so the refusal must come from the added arguments. The folder must
    // not even be created, which shows that arguments are checked before output starts.
    EXPECT_EQ(Gallery("-o " + out.string() + " " + args), 2) << args;
    EXPECT_FALSE(fs::exists(out)) << args;
  }
  EXPECT_EQ(Gallery("--steps 8"), 2);  // no -o
}

}  // namespace
