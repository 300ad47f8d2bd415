#pragma once
// Small metafiles written record by record, so that what they show is known
// exactly: a 96 x 64 picture at 96 dpi with a blue band over its upper 48
// rows, a red square and a green ellipse on the band, and its lower 16 rows
// left unpainted (transparent).
#include <cstdint>
#include <string>
#include <vector>

namespace gs::qt::fixtures {

inline constexpr int kWidth = 96;
inline constexpr int kHeight = 64;
inline constexpr int kBandBottom = 48;
struct Box {
  int left, top, right, bottom;
};
inline constexpr Box kBand{0, 0, kWidth, kBandBottom};
inline constexpr Box kSquare{8, 8, 40, 40};
inline constexpr Box kEllipse{48, 8, 88, 40};  // centre 68,24; radii 20 and 16
// 0xRRGGBB, as gfx::Pixel holds them.
inline constexpr std::uint32_t kBandColour = 0x204080;
inline constexpr std::uint32_t kSquareColour = 0xE03010;
inline constexpr std::uint32_t kEllipseColour = 0x10C040;

namespace detail {

inline void Put16(std::vector<std::uint8_t>& b, int v) {
  b.push_back(static_cast<std::uint8_t>(v & 0xFF));
  b.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}
inline void Put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
  Put16(b, static_cast<int>(v & 0xFFFF));
  Put16(b, static_cast<int>(v >> 16));
}
// A COLORREF: red in the low byte.
inline std::uint32_t ColorRef(std::uint32_t rgb) {
  return ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
}
inline void Set32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

// One WMF record: size in 16-bit words, function, parameters.
inline void WmfRecord(std::vector<std::uint8_t>& b, int function, const std::vector<int>& words) {
  Put32(b, static_cast<std::uint32_t>(3 + words.size()));
  Put16(b, function);
  for (int w : words) Put16(b, w);
}
inline void WmfSolidBrush(std::vector<std::uint8_t>& b, std::uint32_t rgb) {
  const std::uint32_t c = ColorRef(rgb);
  // META_CREATEBRUSHINDIRECT: style BS_SOLID, colour, hatch.
  WmfRecord(b, 0x02FC, {0, static_cast<int>(c & 0xFFFF), static_cast<int>(c >> 16), 0});
}
// Rectangle and ellipse records take bottom, right, top, left.
inline void WmfShape(std::vector<std::uint8_t>& b, int function, const Box& r) {
  WmfRecord(b, function, {r.bottom, r.right, r.top, r.left});
}

inline void EmfRecord(std::vector<std::uint8_t>& b, std::uint32_t type, const std::vector<std::uint32_t>& values) {
  Put32(b, type);
  Put32(b, static_cast<std::uint32_t>(8 + 4 * values.size()));
  for (std::uint32_t v : values) Put32(b, v);
}

}  // namespace detail

// A Windows metafile in window units of one pixel; `placeable` puts the
// 22-byte header with its bounding box (96 units to the inch) in front.
// With an `origin` every coordinate, the window's and the box's too, is
// moved by it: the same picture.
inline std::vector<std::uint8_t> MakeWmf(bool placeable, int origin_x = 0, int origin_y = 0) {
  using namespace detail;
  auto moved = [&](Box b) { return Box{b.left + origin_x, b.top + origin_y, b.right + origin_x, b.bottom + origin_y}; };
  std::vector<std::uint8_t> records;
  WmfRecord(records, 0x020B, {origin_y, origin_x});  // SETWINDOWORG y, x
  WmfRecord(records, 0x020C, {kHeight, kWidth});     // SETWINDOWEXT y, x
  WmfRecord(records, 0x02FA, {5, 0, 0, 0, 0});       // CREATEPENINDIRECT PS_NULL: object 0
  WmfRecord(records, 0x012D, {0});                   // SELECTOBJECT 0
  const std::vector<std::pair<std::uint32_t, std::pair<int, Box>>> shapes = {
      {kBandColour, {0x041B, kBand}}, {kSquareColour, {0x041B, kSquare}}, {kEllipseColour, {0x0418, kEllipse}}};
  for (const auto& [colour, shape] : shapes) {
    WmfSolidBrush(records, colour);                  // object 1
    WmfRecord(records, 0x012D, {1});
    WmfShape(records, shape.first, moved(shape.second));  // RECTANGLE or ELLIPSE
    WmfRecord(records, 0x01F0, {1});                 // DELETEOBJECT 1
  }
  WmfRecord(records, 0x0000, {});                    // EOF

  std::vector<std::uint8_t> b;
  if (placeable) {
    std::vector<int> words = {0xCDD7, 0x9AC6, 0, origin_x, origin_y, origin_x + kWidth, origin_y + kHeight, 96, 0, 0};
    int checksum = 0;
    for (int w : words) {
      Put16(b, w);
      checksum ^= w;
    }
    Put16(b, checksum);
  }
  const std::size_t total_words = (18 + records.size()) / 2;
  Put16(b, 1);       // in memory
  Put16(b, 9);       // header words
  Put16(b, 0x0300);  // version
  Put32(b, static_cast<std::uint32_t>(total_words));
  Put16(b, 2);       // objects
  Put32(b, 8);       // largest record, in words
  Put16(b, 0);
  b.insert(b.end(), records.begin(), records.end());
  return b;
}

// An enhanced metafile drawn in device pixels, its frame 96 x 64 pixels
// at 96 dpi (hundredths of a millimetre).
inline std::vector<std::uint8_t> MakeEmf() {
  using namespace detail;
  std::vector<std::uint8_t> b;
  const std::uint32_t frame_w = (kWidth * 2540 + 48) / 96, frame_h = (kHeight * 2540 + 48) / 96;
  // EMR_HEADER: bounds, frame, " EMF", version, bytes and records (set
  // below), handles, description, palette, reference device of 960 x 640
  // pixels on 254 x 169 mm, pixel format, OpenGL, micrometres.
  EmfRecord(b, 1, {0, 0, kWidth - 1, kHeight - 1, 0, 0, frame_w, frame_h, 0x464D4520, 0x10000, 0, 0, 2, 0, 0, 0,
                   960, 640, 254, 169, 0, 0, 0, 254000, 169000});
  EmfRecord(b, 37, {0x80000008u});  // SELECTOBJECT NULL_PEN
  const std::vector<std::pair<std::uint32_t, std::pair<std::uint32_t, Box>>> shapes = {
      {kBandColour, {43, kBand}}, {kSquareColour, {43, kSquare}}, {kEllipseColour, {42, kEllipse}}};
  for (const auto& [colour, shape] : shapes) {
    EmfRecord(b, 39, {1, 0, ColorRef(colour), 0});  // CREATEBRUSHINDIRECT 1: solid
    EmfRecord(b, 37, {1});                          // SELECTOBJECT 1
    const Box& r = shape.second;                    // RECTANGLE or ELLIPSE
    EmfRecord(b, shape.first, {static_cast<std::uint32_t>(r.left), static_cast<std::uint32_t>(r.top),
                               static_cast<std::uint32_t>(r.right), static_cast<std::uint32_t>(r.bottom)});
    EmfRecord(b, 40, {1});  // DELETEOBJECT 1
  }
  EmfRecord(b, 14, {0, 16, 20});  // EOF
  Set32(b, 48, static_cast<std::uint32_t>(b.size()));
  std::uint32_t records = 0;
  for (std::size_t at = 0; at + 8 <= b.size(); ++records)
    at += static_cast<std::size_t>(b[at + 4] | (b[at + 5] << 8) | (b[at + 6] << 16) | (b[at + 7] << 24));
  Set32(b, 52, records);
  return b;
}

}  // namespace gs::qt::fixtures
