// Building a saver: the one path shared by pack and the authoring window.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>

#include "authoring/build.h"
#include "authoring/photo_fixtures.h"
#include "authoring/prepare.h"
#include "payload/reader.h"

namespace {

namespace fs = std::filesystem;
using namespace gs::authoring;
using namespace gs::authoring_test;

// Gives each test its own directory holding a player, two pictures and a melody, and a request
// that packs them into show.scr. Tests change the request or add files, build, and then compare
// the bytes or the directory's listing.
class Build : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep tests that run at the same time out of each other's
    // directories.
    dir_ = fs::temp_directory_path() / ("glimmerset_build_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // Not a real program: 3000 equal bytes are enough to recognise the player at the front of the
    // built file.
    WriteFile(dir_ / "player.exe", Bytes(3000, 0x90));
    // Larger than the 100 x 100 limit set below, so it must be converted; the 40 x 30 one fits and
    // must be kept as it is.
    WriteFile(dir_ / "big.jpg", Jpeg(Halves(400, 300, 0xFF0000, 0x0000FF)));
    WriteFile(dir_ / "small.jpg", Jpeg(Halves(40, 30, 0x00FF00, 0x00FF00)));
    WriteFile(dir_ / "tune.mid", {'M', 'T', 'h', 'd', 0, 0, 0, 6});
    request_.output = (dir_ / "show.scr").string();
    request_.player = Source::File((dir_ / "player.exe").string());
    request_.items = {Source::File((dir_ / "big.jpg").string()), Source::File((dir_ / "small.jpg").string())};
    request_.melodies = {Source::File((dir_ / "tune.mid").string())};
    request_.prepare.fit_width = 100;
    request_.prepare.fit_height = 100;
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Fills `bytes` as well as returning the payload, because Item cuts the pictures out of the
  // file's bytes by position.
  gs::payload::Payload Read(const fs::path& path, Bytes& bytes) {
    bytes = ReadFile(path);
    gs::payload::MemorySource source(bytes);
    return gs::payload::ReadPayload(source);
  }
  Bytes Item(const Bytes& file, const gs::payload::Payload& p, std::size_t i) {
    const auto at = gs::payload::ImagePosition(gs::payload::MakeLayout(p.header), p.images[i]);
    return Bytes(file.begin() + at, file.begin() + at + p.images[i].Size);
  }
  std::vector<std::string> Listing() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
    // A directory is iterated in no fixed order; sorting lets two listings be compared.
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path dir_;
  BuildRequest request_;
};

TEST_F(Build, FitsLargePicturesKeepsSmallOnesAndMakesAPreview) {
  std::vector<BuildProgress> seen;
  const BuildResult r = BuildSaver(request_, [&](const BuildProgress& p) { seen.push_back(p); });
  EXPECT_EQ(r.pictures, 2);
  EXPECT_EQ(r.converted, 1);
  Bytes file;
  const auto p = Read(dir_ / "show.scr", file);
  ASSERT_EQ(p.images.size(), 2u);
  EXPECT_EQ(p.images[0].Ext, ".jpg");
  EXPECT_EQ(ConvertedFrom(Item(file, p, 0)), "JPEG 400x300");
  // The tighter side decides: 100/400 is less than 100/300, so 400 x 300 becomes 100 x 75.
  EXPECT_EQ(DecodeRaster(Item(file, p, 0), Format::Jpeg).width, 100);
  EXPECT_EQ(Item(file, p, 1), ReadFile(dir_ / "small.jpg")) << "byte for byte";
  EXPECT_EQ(p.melodies.size(), 1u);
  EXPECT_EQ(file.size(), static_cast<std::size_t>(r.file_size));
  EXPECT_TRUE(std::equal(file.begin(), file.begin() + 3000, Bytes(3000, 0x90).begin())) << "the player in front";

  // The preview: 152 x 112, the 400 x 300 picture fitted (149 x 112, one
  // black column on the left), as a 24-bit bitmap read bottom up.
  ASSERT_GT(p.header.PreviewSize, 0);
  const auto at = gs::payload::MakeLayout(p.header).payload_start;
  const Bytes bmp(file.begin() + at, file.begin() + at + p.header.PreviewSize);
  ASSERT_EQ(bmp[0], 'B');
  // A bitmap's header holds the width from byte 18 and the height from byte 22, low byte first;
  // two bytes are enough for these sizes.
  EXPECT_EQ(bmp[18] | bmp[19] << 8, 152);
  EXPECT_EQ(bmp[22] | bmp[23] << 8, 112);
  // 152 pixels of 3 bytes make 456, a multiple of 4, so rows have no padding. The offset is 54 +
  // 25536 = 25590, behind the 54 header bytes.
  const std::size_t row = 54 + 56 * 456;  // row 56 from the bottom, 456 bytes a row
  // Pixels are stored blue, green, red, so + 2 reads red and + 0 blue. Columns 10 and 140 lie well
  // inside the two halves, and the bound of 240 leaves room for JPEG loss.
  EXPECT_EQ(bmp[row + 0 * 3 + 2], 0) << "black beside the picture";
  EXPECT_GT(bmp[row + 10 * 3 + 2], 240) << "red on the left";
  EXPECT_GT(bmp[row + 140 * 3 + 0], 240) << "blue on the right";

  // Progress: every picture prepared, then the bytes written to the end.
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back().stage, BuildProgress::Stage::Writing);
  EXPECT_EQ(seen.back().bytes_done, seen.back().bytes_total);
  EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](const BuildProgress& b) {
    return b.stage == BuildProgress::Stage::Preparing && b.done == 2 && b.total == 2;
  }));
}

// A saver saved again over itself, its items read from its own bytes.
TEST_F(Build, ItemsFromByteRangesOfTheSaverBeingReplaced) {
  BuildSaver(request_);
  Bytes file;
  const auto p = Read(dir_ / "show.scr", file);
  const auto layout = gs::payload::MakeLayout(p.header);
  BuildRequest again = request_;
  again.items.clear();
  // The pictures are taken in reverse, so a build that ignored the ranges or kept the old order
  // would fail the comparisons below.
  for (int i = 1; i >= 0; --i) {
    const auto& e = p.images[static_cast<std::size_t>(i)];
    // The ranges point into the very file the build replaces, so it has to stay readable until
    // they have been read.
    again.items.push_back(Source::Range(request_.output, gs::payload::ImagePosition(layout, e), e.Size, e.Ext));
  }
  BuildSaver(again);
  Bytes second;
  const auto q = Read(dir_ / "show.scr", second);
  ASSERT_EQ(q.images.size(), 2u);
  EXPECT_EQ(Item(second, q, 0), Item(file, p, 1));
  EXPECT_EQ(Item(second, q, 1), Item(file, p, 0)) << "an already fitted picture is not fitted again";
}

TEST_F(Build, CancelledBuildLeavesTheOldSaverWhole) {
  WriteFile(dir_ / "show.scr", {'o', 'l', 'd'});
  // Taken with the old saver in place, so a leftover temporary file shows up as a difference.
  const auto before = Listing();
  for (const auto stage : {BuildProgress::Stage::Preparing, BuildProgress::Stage::Writing}) {
    std::atomic<bool> cancel{false};
    // The callback raises the flag at the first report of the stage under test, so the build is
    // stopped once while preparing and once while writing.
    EXPECT_THROW(BuildSaver(request_, [&](const BuildProgress& p) { if (p.stage == stage) cancel = true; }, &cancel),
                 BuildCancelled);
    EXPECT_EQ(ReadFile(dir_ / "show.scr"), (Bytes{'o', 'l', 'd'}));
    EXPECT_EQ(Listing(), before) << "no partial file";
  }
}

// A disk that fills up while the saver is written (a file size limit in a
// child): the old saver stays, nothing half-written is left.
TEST_F(Build, FailingDiskLeavesNothingHalfWritten) {
  WriteFile(dir_ / "show.scr", {'o', 'l', 'd'});
  const auto before = Listing();
  // The limit holds for a whole process, so it is set in a child and the test itself can go on
  // writing.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // By default this signal would kill the child; ignored, it lets the write fail with an error
    // that the build can report.
    std::signal(SIGXFSZ, SIG_IGN);
    // Above the player's 3000 bytes but far below the whole file, whose preview alone takes 54 +
    // 112 * 456 = 51126, so writing fails midway.
    rlimit limit{4000, 4000};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    // Stays 1 if the build succeeds. The child leaves by _exit, so it neither runs the rest of the
    // test nor flushes output buffers copied from the parent.
    int code = 1;
    try {
      BuildSaver(request_);
    } catch (const BuildError& e) {
      code = std::string(e.what()).find("partial") != std::string::npos ? 0 : 2;
    }
    ::_exit(code);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  // A child killed by a signal has no exit code to read, so that case fails here.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: built; 2: another failure";
  EXPECT_EQ(ReadFile(dir_ / "show.scr"), (Bytes{'o', 'l', 'd'}));
  EXPECT_EQ(Listing(), before);
}

TEST_F(Build, RefusalsNameTheFileAndWriteNothing) {
  WriteFile(dir_ / "notes.txt", {'x'});
  WriteFile(dir_ / "fake.webp", {'n', 'o', 'p', 'e'});
  // The header claims 3.6 billion pixels, 14.4 GB at four bytes each, with almost no data behind
  // it.
  WriteFile(dir_ / "bomb.png", PngHeaderOnly(60000, 60000));
  const auto before = Listing();
  for (const auto& [name, says] : {std::pair{"notes.txt", "the player shows no file of extension '.txt'"},
                                   std::pair{"fake.webp", "damaged WebP"}, std::pair{"bomb.png", "too large"},
                                   std::pair{"missing.jpg", "missing.jpg"}}) {
    BuildRequest r = request_;
    // The bad item comes after two good ones, so the build is refused although part of its list is
    // usable.
    r.items.push_back(Source::File((dir_ / name).string()));
    try {
      BuildSaver(r);
      ADD_FAILURE() << name << " was packed";
    } catch (const BuildError& e) {
      const std::string what = e.what();
      // Position 0: the message must begin with the full path, not merely contain it.
      EXPECT_EQ(what.find((dir_ / name).string()), 0u) << what;
      EXPECT_NE(what.find(says), std::string::npos) << what;
    }
    EXPECT_EQ(Listing(), before) << name;
  }
}

}  // namespace
