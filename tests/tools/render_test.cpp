// End-to-end runs of "glimmerset render": the frames it writes are checked
// against positions worked out by hand, and bad arguments against the
// promise of exit status 2 with nothing written.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "demo_pictures.h"
#include "gfx/bitmap.h"
#include "support/files.h"
#include "tools/tool_test.h"
#include "transitions/frame_recorder.h"

namespace {

namespace fs = std::filesystem;
using gs::tools_test::ToolRun;
using gs::transitions::testing::CodedPicture;
using gs::transitions::testing::InPlaceMismatch;

// Runs the tool through the shell in the fixture's per-test folder. Tests point -o at the "frames"
// subfolder, which SetUp does not create, so its existence afterwards shows whether a run wrote
// anything.
class RenderTest : public gs::tools_test::ToolTest {
 protected:
  // The status is the program's exit code, or -1 if it did not exit normally, so a crash fails the
  // checks for 0, 1 and 2 alike.
  ToolRun Render(const std::string& args) { return Glimmerset("render " + args); }

  // Looks only in "frames", so a run with that -o folder must come first.
  gs::gfx::Bitmap Read(const std::string& name) {
    return gs::support::ReadBmpFile((dir_ / "frames" / name).string());
  }
};

TEST_F(RenderTest, WritesEveryFrameAndTheFinalPicture) {
  // "Unfold From Left", 64 x 8, S = 4: 16-pixel bands, three processing points.
  const ToolRun r = Render("--effect 23 --size 64x8 --steps 4 -o " + (dir_ / "frames").string());
  ASSERT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("frames: 3\n"), std::string::npos) << r.out;
  const gs::gfx::Bitmap old_picture = gs::cli::DemoOldPicture(64, 8);
  const gs::gfx::Bitmap new_picture = gs::cli::DemoNewPicture(64, 8);
  // If the two pictures were equal, the column checks below would pass whatever the frames showed.
  EXPECT_NE(old_picture, new_picture);
  for (int f = 1; f <= 3; ++f) {
    const gs::gfx::Bitmap frame = Read("frame-000" + std::to_string(f) + ".bmp");
    // Frame f has unfolded f bands: in frame 2, columns 0 to 31 are new and 32 to 63 still old.
    // One row is enough here because the boundary is vertical.
    for (int x = 0; x < 64; ++x)
      ASSERT_EQ(frame.At(x, 5), (x < 16 * f ? new_picture : old_picture).At(x, 5)) << f << " " << x;
  }
  EXPECT_FALSE(fs::exists(dir_ / "frames" / "frame-0004.bmp"));
  EXPECT_EQ(Read("final.bmp"), new_picture);
}

TEST_F(RenderTest, PlaysGivenPicturesAndWritesOnlyTheListedFrames) {
  // "Door Close" on an odd width, 11 x 3, S = 4: at the third processing
  // point the halves, moved 4.125 of 5.5 pixels, leave columns 4 and 5 old.
  gs::support::WriteBmpFile((dir_ / "old.bmp").string(), CodedPicture(11, 3, true));
  gs::support::WriteBmpFile((dir_ / "new.bmp").string(), CodedPicture(11, 3, false));
  // --frames takes frame numbers, not a count: 3 selects the third frame alone.
  const ToolRun r = Render("--effect 9 --size 11x3 --steps 4 --frames 3 --delay 20 --from " +
                          (dir_ / "old.bmp").string() + " --to " + (dir_ / "new.bmp").string() +
                          " -o " + (dir_ / "frames").string());
  ASSERT_EQ(r.status, 0);
  // The reported count covers the frames played, so it stays 3 although one numbered frame is
  // written.
  EXPECT_NE(r.out.find("frames: 3\n"), std::string::npos) << r.out;
  EXPECT_FALSE(fs::exists(dir_ / "frames" / "frame-0001.bmp"));
  EXPECT_FALSE(fs::exists(dir_ / "frames" / "frame-0002.bmp"));
  const gs::gfx::Bitmap frame = Read("frame-0003.bmp");
  for (int x = 0; x < 11; ++x) {
    // Each half is still 1.375 pixels short of its place, which shows as a shift of one column:
    // columns 0 to 3 show new columns 1 to 4, and columns 6 to 10 show 5 to 9. The -1 marks the
    // gap, where the old picture remains.
    const int src = x < 4 ? x + 1 : x > 5 ? x - 1 : -1;
    const gs::gfx::Pixel want = src < 0 ? gs::transitions::testing::OldCode(x, 1)
                                        : gs::transitions::testing::NewCode(src, 1);
    EXPECT_EQ(frame.At(x, 1), want) << x;
  }
  EXPECT_EQ(InPlaceMismatch(Read("final.bmp"), [](int, int) { return true; }), "");
}

TEST_F(RenderTest, SeedRepeatsTheRandomChoice) {
  std::string first;
  for (int run = 0; run < 2; ++run) {
    // Both runs use the same folder, so the second must also succeed with the first one's output
    // in place.
    const ToolRun r = Render("--effect -1 --seed 5 --size 16x16 --steps 4 -o " + (dir_ / "frames").string());
    ASSERT_EQ(r.status, 0);
    const auto at = r.out.find("effect: ");
    ASSERT_NE(at, std::string::npos) << r.out;
    // 8 is the length of "effect: ". Text that is not a number gives 0, which the lower bound
    // rejects.
    const int id = std::atoi(r.out.c_str() + at + 8);
    EXPECT_GE(id, 1);
    EXPECT_LE(id, 108);
    // The whole output is compared, not just the effect number.
    if (run == 0) first = r.out;
    else EXPECT_EQ(r.out, first);
  }
}

// Nothing clears "frames" between runs, so the one run expected to succeed has to stay last.
TEST_F(RenderTest, BadArgumentsWriteNothing) {
  // A valid bitmap whose 8x8 size disagrees with the 16x16 asked for below.
  gs::support::WriteBmpFile((dir_ / "small.bmp").string(), gs::gfx::Bitmap(8, 8));
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // tool runs.
  std::ofstream((dir_ / "text.bmp").string()) << "not a picture";
  const std::string out = " -o " + (dir_ / "frames").string();
  const char* cases[] = {
      "--size 16x16 --steps 4",                         // no effect
      "--effect 5 --size 16 --steps 4",                 // size without height
      "--effect 5 --size 0x16 --steps 4",
      "--effect 5 --size 16x16 --steps 2",              // too few steps to animate
      "--effect 5 --size 16x16 --steps 4 --delay -1",
      "--effect 5 --size 16x16 --steps 4 --frames 0",
      "--effect 5 --size 16x16 --steps 4 --speed 3",    // unknown option
      "--effect 5 --size 16x16 --steps 4 extra",
  };
  for (const char* c : cases) {
    EXPECT_EQ(Render(std::string(c) + out).status, 2) << c;
    EXPECT_FALSE(fs::exists(dir_ / "frames")) << c;
  }
  const std::string pictures[] = {"--from " + (dir_ / "small.bmp").string(),
                                  "--to " + (dir_ / "text.bmp").string()};
  for (const std::string& p : pictures) {
    EXPECT_EQ(Render("--effect 5 --size 16x16 --steps 4 " + p + out).status, 2) << p;
    EXPECT_FALSE(fs::exists(dir_ / "frames")) << p;
  }
  // A picture that cannot be found gives status 1, unlike the unusable pictures above, which count
  // as bad arguments and give 2.
  EXPECT_EQ(Render("--effect 5 --size 16x16 --steps 4 --from " + (dir_ / "missing.bmp").string() + out).status, 1);
  EXPECT_FALSE(fs::exists(dir_ / "frames"));
  // The plain copy may run with no steps, as the configuration panel's first draw.
  EXPECT_EQ(Render("--effect 0 --size 16x16 --steps 0" + out).status, 0);
}

}  // namespace
