// Pictures whose headers claim more pixels than their data can make: each is
// refused before its buffer is made, while the smallest real encoding of a
// picture of that size still decodes. Every allocation through operator new
// in this program is watched (allocation_probe.h), so a test sees the
// largest one a decode made.
#include <gtest/gtest.h>

#include <string>

#include "imaging/allocation_probe.h"
#include "imaging/builders.h"
#include "imaging/test_support.h"

namespace gs::imaging::test {
namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;

// The largest single allocation while `decode` runs.
template <typename F>
std::size_t LargestAllocationIn(F&& decode) {
  ResetLargestAllocation();
  decode();
  return LargestAllocation();
}

// Refused as a picture whose data is too short, with no allocation of a
// mebibyte or more.
void ExpectRefusedCheaply(const std::string& extension, const Bytes& bytes) {
  std::string message;
  const std::size_t largest = LargestAllocationIn([&] {
    try {
      DecodePicture(extension, bytes);
    } catch (const DecodeError& e) {
      message = e.what();
    }
  });
  EXPECT_NE(message.find("too short for its size"), std::string::npos) << message;
  EXPECT_LT(largest, kMiB);
}

Bytes Rle8(std::int32_t width, std::int32_t height, Bytes bits) {
  return BmpFile({.width = width, .height = height, .bpp = 8, .compression = 1, .colours_used = 2,
                  .palette = {0x000000, 0xFFFFFF}, .bits = std::move(bits)});
}

// One end-of-line mark per row: the fewest bytes a run-length bitmap has.
Bytes EndsOfLine(int rows) {
  Bytes bits;
  for (int i = 0; i < rows; ++i) bits.insert(bits.end(), {0, 0});
  return bits;
}

TEST(MemoryBound, RunLengthBitmapNeedsAMarkPerRow) {
  // 16384 x 16384 from one end-of-bitmap mark: a gigabyte asked by 2 bytes.
  ExpectRefusedCheaply("bmp", Rle8(16384, 16384, {0, 1}));
  for (const unsigned compression : {1u, 2u}) {
    // The limit: 4 rows from 8 bytes decode, 5 rows from them do not.
    Dib dib{.width = 16384, .height = 4, .bpp = compression == 1 ? 8u : 4u, .compression = compression,
            .colours_used = 2, .palette = {0x000000, 0xFFFFFF}, .bits = EndsOfLine(4)};
    const Picture p = DecodePicture("bmp", BmpFile(dib));
    EXPECT_EQ(p.Width(), 16384);
    EXPECT_EQ(p.Height(), 4);
    EXPECT_EQ(p.At(16383, 3), 0u);
    dib.height = 5;
    ExpectRefusedCheaply("bmp", BmpFile(dib));
  }
}

TEST(MemoryBound, RunLengthRowsStillDecodeInFull) {
  // 300 x 2: each row a run of 255 white and one of 45 black.
  Bytes bits;
  for (int row = 0; row < 2; ++row) bits.insert(bits.end(), {255, 1, 45, 0, 0, 0});
  const Picture p = DecodePicture("bmp", Rle8(300, 2, bits));
  EXPECT_EQ(p.At(254, 0), 0xFFFFFFu);
  EXPECT_EQ(p.At(255, 1), 0x000000u);
}

TEST(MemoryBound, GifScreenTakesNoMemoryAroundItsFrame) {
  // A 16384 x 16384 screen around a single red pixel at (100, 200).
  GifFrame dot{.left = 100, .top = 200, .width = 1, .height = 1, .indexes = {1}};
  const Bytes bytes = GifFile(16384, 16384, {0x000000, 0xFF0000}, {dot});
  Picture p;
  EXPECT_LT(LargestAllocationIn([&] { p = DecodePicture("gif", bytes); }), kMiB);
  EXPECT_EQ(p.Width(), 16384);
  EXPECT_EQ(p.Height(), 16384);
  EXPECT_EQ(p.At(100, 200), 0xFF0000u);
  EXPECT_EQ(p.Alpha(100, 200), 255);
  EXPECT_EQ(p.Alpha(101, 200), 0);
  EXPECT_EQ(p.Alpha(16383, 16383), 0);
  EXPECT_FALSE(p.Opaque());
}

TEST(MemoryBound, GifFrameNeedsDataForItsPixels) {
  // One pixel's data under a 16384 x 16384 frame.
  GifFrame huge{.width = 16384, .height = 16384, .indexes = {0}};
  ExpectRefusedCheaply("gif", GifFile(16384, 16384, {0x000000, 0xFFFFFF}, {huge}));

  // 2000 x 1000 of one colour in the fewest bytes LZW allows decodes; the
  // same data under a frame of 16384 rows is refused.
  GifFrame flat{.width = 2000, .height = 1000, .data = GifRunData(2000 * 1000)};
  ASSERT_LT(flat.data.size(), 4000u);
  const Picture p = DecodePicture("gif", GifFile(2000, 1000, {0x123456, 0xFFFFFF}, {flat}));
  ASSERT_EQ(p.Width(), 2000);
  ASSERT_EQ(p.Height(), 1000);
  EXPECT_TRUE(p.Opaque());
  for (const auto& [x, y] : {std::pair{0, 0}, {1999, 0}, {1000, 500}, {0, 999}, {1999, 999}})
    EXPECT_EQ(p.At(x, y), 0x123456u) << x << "," << y;
  flat.height = 16384;
  ExpectRefusedCheaply("gif", GifFile(2000, 16384, {0x123456, 0xFFFFFF}, {flat}));
}

// The file with the stated height of its first SOF0 frame replaced.
Bytes WithJpegHeight(Bytes jpeg, unsigned height) {
  for (std::size_t i = 0; i + 7 < jpeg.size(); ++i)
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
      jpeg[i + 5] = static_cast<std::uint8_t>(height >> 8);
      jpeg[i + 6] = static_cast<std::uint8_t>(height);
      return jpeg;
    }
  ADD_FAILURE() << "no SOF0 marker";
  return jpeg;
}

TEST(MemoryBound, JpegNeedsABitPerBlock) {
  // 8192 x 8 grey: 1024 blocks in two bits each, as a real encoder writes
  // a flat picture. Stated as 16384 rows it would take 512 MiB.
  const Bytes wide = DataFile("flat_wide.jpg");
  EXPECT_EQ(DecodePicture("jpg", wide).Height(), 8);
  ExpectRefusedCheaply("jpg", WithJpegHeight(wide, 16384));
  // Progressive: 16384 blocks in about two bits each.
  const Picture p = DecodePicture("jpg", DataFile("flat_progressive.jpg"));
  EXPECT_EQ(p.Width(), 1024);
  EXPECT_EQ(p.At(1023, 1023), 0x808080u);
}

std::uint32_t Crc32(const std::uint8_t* data, std::size_t n) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < n; ++i) {
    crc ^= data[i];
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

Bytes WithPngHeight(Bytes png, std::uint32_t height) {
  for (int i = 0; i < 4; ++i) png[20 + i] = static_cast<std::uint8_t>(height >> (24 - 8 * i));
  const std::uint32_t crc = Crc32(png.data() + 12, 17);
  for (int i = 0; i < 4; ++i) png[29 + i] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
  return png;
}

TEST(MemoryBound, PngNeedsDataDeflateCanExpand) {
  // 16384 x 256 black at one bit a pixel, deflated at zlib's best: within
  // a few per cent of deflate's 1032 to 1, and it decodes.
  const Bytes flat = DataFile("flat_deflate.png");
  const Picture p = DecodePicture("png", flat);
  EXPECT_EQ(p.Width(), 16384);
  EXPECT_EQ(p.Height(), 256);
  EXPECT_EQ(p.At(16383, 255), 0u);
  // Its first row decodes, so the stated 16384 rows (1 GiB) must be
  // refused from the length alone.
  ExpectRefusedCheaply("png", WithPngHeight(flat, 16384));
}

TEST(MemoryBound, SeedBombsAreRefusedOrSmall) {
  for (const char* name : {"bomb_rle8.bmp", "bomb_frame.gif", "bomb_wide.jpg", "bomb_flat.png"}) {
    SCOPED_TRACE(name);
    const std::string file(name);
    ExpectRefusedCheaply(file.substr(file.rfind('.') + 1), DataFile(name));
  }
  Picture screen;
  EXPECT_LT(LargestAllocationIn([&] { screen = DecodePicture("gif", DataFile("bomb_screen.gif")); }), kMiB);
  EXPECT_EQ(screen.Width(), 16384);
}

}  // namespace
}  // namespace gs::imaging::test
