// Runs the built glimmerset binary and reads the bitmap files it writes with
// a reader of its own, as an independent viewer would.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/tool_test.h"

namespace {

namespace fs = std::filesystem;

// Channels are ints rather than bytes, so a failed comparison prints numbers and not characters.
struct Rgb {
  int r, g, b;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// GoogleTest finds this operator through the argument's namespace and uses it to print colours in
// failure messages.
std::ostream& operator<<(std::ostream& os, const Rgb& c) {
  return os << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

// Reads a little-endian number by starting at its last byte and shifting the earlier ones in
// below: 20 03 00 00 gives 0x320, which is 800. An offset past the end throws through at() instead
// of reading beyond the buffer.
std::uint32_t Le(const std::vector<std::uint8_t>& b, std::size_t at, int bytes) {
  std::uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | b.at(at + static_cast<std::size_t>(i));
  return v;
}

// A 24-bit bottom-up Windows bitmap file, read into top-down rows.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<Rgb> pixels;
  // Row 0 is the top row, since ReadBmp24 has already turned the rows over. A coordinate whose
  // index lies past the end of the pixels throws.
  Rgb At(int x, int y) const { return pixels.at(static_cast<std::size_t>(y * width + x)); }
};

// Checks each header field against the file's real length while reading. The checks do not stop
// the test, so a broken file returns a picture with few or no pixels; callers assert the size
// before they look at pixels.
Picture ReadBmp24(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<std::uint8_t> b((std::istreambuf_iterator<char>(in)), {});
  Picture p;
  EXPECT_GE(b.size(), 54u);
  if (b.size() < 54) return p;
  EXPECT_EQ(b[0], 'B');
  EXPECT_EQ(b[1], 'M');
  EXPECT_EQ(Le(b, 2, 4), b.size()) << "file size field";
  const std::uint32_t offset = Le(b, 10, 4);
  EXPECT_EQ(Le(b, 14, 4), 40u) << "info header size";
  p.width = static_cast<int>(Le(b, 18, 4));
  p.height = static_cast<int>(Le(b, 22, 4));  // positive: bottom-up
  EXPECT_GT(p.height, 0);
  EXPECT_EQ(Le(b, 26, 2), 1u) << "planes";
  EXPECT_EQ(Le(b, 28, 2), 24u) << "bits per pixel";
  EXPECT_EQ(Le(b, 30, 4), 0u) << "compression";
  // Rows are padded to a multiple of four bytes. A width of 61 needs 183 bytes and takes 184; a
  // width of 4 needs 12 and gets no padding.
  const std::size_t stride = (static_cast<std::size_t>(p.width) * 3 + 3) & ~std::size_t{3};
  EXPECT_EQ(b.size(), offset + stride * static_cast<std::size_t>(p.height));
  // The checks above only record failures, so this return is what keeps the loops from reading
  // past the end.
  if (p.width <= 0 || p.height <= 0 || b.size() < offset + stride * p.height) return p;
  for (int y = 0; y < p.height; ++y) {
    // The file stores the bottom row first. With a height of 3, y = 0 reads stored row 2 and y = 2
    // reads stored row 0.
    const std::size_t row = offset + stride * static_cast<std::size_t>(p.height - 1 - y);
    for (int x = 0; x < p.width; ++x) {
      const std::size_t at = row + static_cast<std::size_t>(x) * 3;
      // The file holds blue, green, red; the order is turned round here.
      p.pixels.push_back({b[at + 2], b[at + 1], b[at]});
    }
  }
  return p;
}

class GradientVerb : public gs::tools_test::ToolTest {
 protected:
  // Runs "glimmerset gradient <args>"; returns the exit status, stderr in err_.
  int Run(const std::vector<std::string>& args) {
    std::string command = "gradient";
    // Each argument is put in single quotes so that the shell leaves a leading # alone; an
    // argument must not contain a single quote itself.
    for (const std::string& a : args) command += " '" + a + "'";
    const gs::tools_test::ToolRun r = Glimmerset(command);
    err_ = r.err;
    return r.status;
  }

  Picture Make(const std::string& style, const std::string& from, const std::string& to,
               const std::string& size) {
    // The name depends on the style alone, so a second call with the same style in one test
    // replaces the first file. The picture has been read into memory by then.
    const fs::path out = dir_ / ("style" + style + ".bmp");
    EXPECT_EQ(Run({"--style", style, "--from", from, "--to", to, "--size", size, "-o", out.string()}),
              0)
        << err_;
    return ReadBmp24(out);
  }

  std::string err_;
};

TEST_F(GradientVerb, HorizontalBandsAtWidth800) {
  // Band i spans MulDiv(i, 800, 256) to MulDiv(i + 1, 800, 256): 0-3, 3-6,
  // 6-9, 9-13, ..., 797-800. From (10, 200, 0) to (20, 100, 255) band 3 is
  // (10, 200 - 1.18 -> 199, 3), band 4 (10, 200 - 1.57 -> 198, 4).
  const Picture p = Make("0", "0AC800", "1464FF", "800x3");
  ASSERT_EQ(p.width, 800);
  ASSERT_EQ(p.height, 3);
  // The columns sit on both sides of band edges: 2 and 3 around the first, 12 and 13 between bands
  // 3 and 4, 796 and 797 before the last band. An edge that is off by one pixel fails here.
  const struct {
    int x;
    Rgb expected;
  } cases[] = {{0, {10, 200, 0}},  {2, {10, 200, 0}},  {3, {10, 200, 1}},  {12, {10, 199, 3}},
               {13, {10, 198, 4}}, {796, {20, 100, 254}}, {797, {20, 100, 255}}, {799, {20, 100, 255}}};
  for (const auto& c : cases)
    for (int y = 0; y < 3; ++y) EXPECT_EQ(p.At(c.x, y), c.expected) << "x = " << c.x;
}

TEST_F(GradientVerb, RowsRunFromTheTopOfThePicture) {
  // Two clearly different end colours show the direction: a picture written upside down would have
  // blue at the top.
  const Picture p = Make("1", "FF0000", "0000FF", "4x600");
  ASSERT_EQ(p.height, 600);
  EXPECT_EQ(p.At(0, 0), (Rgb{255, 0, 0}));
  EXPECT_EQ(p.At(3, 599), (Rgb{0, 0, 255}));
}

TEST_F(GradientVerb, MirroredRowsEndWithColourTwoInTheMiddle) {
  // H = 600: rows 299 and 300 end with colour 2; a channel falling by 2 over
  // h = 4 rows (H = 8) rounds -0.5 to -1.
  const Picture p = Make("4", "102030", "C0D0E0", "5x600");
  ASSERT_EQ(p.height, 600);
  EXPECT_EQ(p.At(2, 0), (Rgb{16, 32, 48}));
  EXPECT_EQ(p.At(2, 299), (Rgb{192, 208, 224}));
  EXPECT_EQ(p.At(2, 300), (Rgb{192, 208, 224}));
  EXPECT_EQ(p.At(2, 599), (Rgb{16, 32, 48}));
  // Red rises from 100 to 102 and green falls from 100 to 98. In row 1 both are half a step off
  // and must move away from the start, to 101 and 99; plain truncation would leave both at 100.
  // Blue is equal at both ends and stays 100.
  const Picture halves = Make("4", "646464", "666264", "1x8");
  ASSERT_EQ(halves.height, 8);
  EXPECT_EQ(halves.At(0, 1), (Rgb{101, 99, 100}));
}

TEST_F(GradientVerb, EqualColoursGiveAUniformPictureInEveryStyle) {
  for (int style = 0; style <= 12; ++style) {
    // One colour is given with a # and capitals, the other without and in small letters; both
    // spellings must mean the same. The odd size makes rows need padding and gives the mirrored
    // styles a middle row.
    const Picture p = Make(std::to_string(style), "#3A7B1C", "3a7b1c", "61x37");
    ASSERT_EQ(p.pixels.size(), 61u * 37u) << "style " << style;
    // Counting first gives one message per style instead of up to 2257, one for each pixel.
    int wrong = 0;
    for (const Rgb& c : p.pixels) wrong += c == Rgb{0x3A, 0x7B, 0x1C} ? 0 : 1;
    EXPECT_EQ(wrong, 0) << "style " << style;
  }
}

TEST_F(GradientVerb, BadArgumentsNameTheArgumentShowTheUsageAndWriteNothing) {
  const std::string out = "picture.bmp";
  // Each case spoils or leaves out one thing in an otherwise complete command, so the named
  // argument is the only cause of the refusal.
  const struct {
    std::vector<std::string> args;
    std::string named;
  } cases[] = {
      {{"--from", "000000", "--to", "FFFFFF", "--size", "8x8", "-o", out}, "--style"},
      {{"--style", "13", "--from", "000000", "--to", "FFFFFF", "--size", "8x8", "-o", out}, "--style"},
      {{"--style", "-1", "--from", "000000", "--to", "FFFFFF", "--size", "8x8", "-o", out}, "--style"},
      {{"--style", "two", "--from", "000000", "--to", "FFFFFF", "--size", "8x8", "-o", out}, "--style"},
      {{"--style", "1", "--from", "00000G", "--to", "FFFFFF", "--size", "8x8", "-o", out}, "--from"},
      {{"--style", "1", "--from", "000000", "--to", "FFFFF", "--size", "8x8", "-o", out}, "--to"},
      {{"--style", "1", "--from", "000000", "--to", "FFFFFF", "--size", "0x8", "-o", out}, "--size"},
      {{"--style", "1", "--from", "000000", "--to", "FFFFFF", "--size", "800", "-o", out}, "--size"},
      {{"--style", "1", "--from", "000000", "--to", "FFFFFF", "--size", "16000x16000", "-o", out},
       "--size"},
      {{"--style", "1", "--from", "000000", "--to", "FFFFFF", "--size", "8x8"}, "-o"},
      {{"--style", "1", "--from", "000000", "--to", "FFFFFF", "--size", "8x8", "-o", out, "--dither",
        "1"},
       "--dither"},
      {{"--style", "1", "--from", "000000", "--to", "FFFFFF", "--size", "8x8", "-o", out, "extra"},
       "extra"},
      {{"--style", "1", "--style", "2", "--from", "000000", "--to", "FFFFFF", "--size", "8x8", "-o",
        out},
       "--style"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = c.args;
    // The short name in the table is swapped for a path in the test's folder, where the check
    // below looks for it.
    for (std::string& a : args)
      if (a == out) a = (dir_ / out).string();
    EXPECT_EQ(Run(args), 2) << c.named;
    // Only the first line is searched, because the usage text that follows mentions the options
    // anyway and would make this check pass for the wrong reason.
    const std::string first_line = err_.substr(0, err_.find('\n'));
    EXPECT_NE(first_line.find(c.named), std::string::npos) << err_;
    EXPECT_NE(err_.find("usage: glimmerset gradient --style N"), std::string::npos) << err_;
    EXPECT_FALSE(fs::exists(dir_ / out)) << c.named;
  }
}

TEST_F(GradientVerb, AnUnwritableOutputFailsWithStatusOne) {
  const fs::path out = dir_ / "missing" / "picture.bmp";
  // The arguments are valid but the folder does not exist. A failure while writing gives status 1,
  // apart from the 2 used for a bad command line.
  EXPECT_EQ(Run({"--style", "0", "--from", "000000", "--to", "FFFFFF", "--size", "8x8", "-o",
                 out.string()}),
            1);
  EXPECT_FALSE(err_.empty());
  EXPECT_FALSE(fs::exists(out));
}

}  // namespace
