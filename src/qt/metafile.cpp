// The metafile module (metafile_module.h): libwmf and libemf2svg turn a
// metafile into SVG inside a child process, Qt SVG draws that SVG here.
//
// Both libraries parse what a saver's author put in, so they run where a
// fault of theirs can do no harm: a forked child with no file descriptors
// but the pipe back, no core dumps, a CPU limit, and a system-call filter
// that refuses writing or creating files, starting programs and networking.
// The parent waits a bounded time for a bounded answer and checks that the
// SVG refers to nothing outside itself before Qt SVG reads it.
//
// libwmf's own SVG output names the nearest of the 147 SVG colours instead
// of the metafile's colour, and its raster output leaves ellipses unfilled;
// so WMF pictures go through a device layer of ours, which libwmf calls with
// every shape already in device coordinates and writes SVG with the exact
// colours.
#include <QByteArray>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <emf2svg.h>
#include <libwmf/api.h>
#include <libwmf/ipa.h>
#include <libwmf/macro.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "imaging/limits.h"
#include "qt/confined.h"
#include "qt/metafile_module.h"

namespace gs::qt {
namespace {

// A metafile of a slideshow is a drawing of some kilobytes; far larger
// files are refused before any parsing.
constexpr std::size_t kMaxMetafileBytes = std::size_t{32} << 20;
constexpr int kScreenDpi = 96;

// The readers take little-endian bytes one at a time, so any offset will do: D7 CD gives 0xCDD7.
// They do not check the length; the caller makes sure that the bytes are there.
std::uint16_t Word(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}
// The same two bytes with a sign: FF FF gives -1.
std::int16_t SWord(std::span<const std::uint8_t> b, std::size_t at) { return static_cast<std::int16_t>(Word(b, at)); }
std::uint32_t DWord(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint32_t>(Word(b, at)) | (static_cast<std::uint32_t>(Word(b, at + 2)) << 16);
}
std::int32_t SDWord(std::span<const std::uint8_t> b, std::size_t at) { return static_cast<std::int32_t>(DWord(b, at)); }
// Writes the low byte first, so -2 becomes FE FF FF FF. The four bytes must already exist, as the
// vector is not grown.
void Put32(std::vector<std::uint8_t>& b, std::size_t at, std::int32_t v) {
  for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i));
}

// The one error type of the readers and of the drawing; Decode turns its text into the error
// string.
struct Failure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// What the header tells: the picture's size at 96 dpi and the rectangle
// of libwmf's device coordinates (or of the EMF's reference device) that
// this size shows.
struct Layout {
  int width = 0;
  int height = 0;
  // For a WMF this becomes the SVG's viewBox, with left and top staying 0; for an EMF it is
  // written into the header as the bounds.
  double left = 0, top = 0, right = 0, bottom = 0;
};

constexpr std::uint32_t kPlaceableKey = 0x9AC6CDD7u;
constexpr std::size_t kPlaceableSize = 22;
// Nine 16-bit words. A placeable file has its 22 bytes in front of these, so it needs at least 40.
constexpr std::size_t kWmfHeaderSize = 18;

// libwmf works in points for a placeable metafile (its units scaled by the
// header's units per inch) and in the metafile's own units otherwise.
Layout WmfLayout(std::span<const std::uint8_t> bytes) {
  Layout l;
  if (bytes.size() >= kPlaceableSize + kWmfHeaderSize && DWord(bytes, 0) == kPlaceableKey) {
    const int left = SWord(bytes, 6), top = SWord(bytes, 8), right = SWord(bytes, 10), bottom = SWord(bytes, 12);
    const int inch = Word(bytes, 14);
    // The units per inch divide everything below, so zero has to be refused here.
    if (inch == 0) throw Failure("damaged placeable metafile header");
    // The box may be given with its corners swapped, so only the distances count.
    const long long w = std::llabs(static_cast<long long>(right) - left), h = std::llabs(static_cast<long long>(bottom) - top);
    // Rounded to the nearest pixel by adding half the divisor. A box of 1440 by 720 units at 1440
    // to the inch gives 96 by 48 pixels here, and 72 by 36 points below.
    l.width = static_cast<int>((w * kScreenDpi + inch / 2) / inch);
    l.height = static_cast<int>((h * kScreenDpi + inch / 2) / inch);
    l.right = static_cast<double>(w) * 72.0 / inch;
    l.bottom = static_cast<double>(h) * 72.0 / inch;
    return l;
  }
  if (bytes.size() < kWmfHeaderSize) throw Failure("Windows metafile header cut short");
  const std::uint16_t type = Word(bytes, 0);
  // The header states its own length in words, and 9 words are the 18 bytes skipped before the
  // first record.
  if ((type != 1 && type != 2) || Word(bytes, 2) != 9) throw Failure("not a Windows metafile");
  // Without the placeable header the picture is the window its records
  // set up, one unit to the pixel.
  bool have_ext = false;
  int ex = 0, ey = 0;
  for (std::size_t at = kWmfHeaderSize; at + 6 <= bytes.size() && !have_ext;) {
    const std::uint32_t words = DWord(bytes, at);
    const std::uint16_t function = Word(bytes, at + 4);
    // A record counts its own words, three of them for size and function. A smaller count could
    // keep the walk from moving on, a larger one than the rest of the file would read past its
    // end, and function 0 closes the list.
    if (words < 3 || words > (bytes.size() - at) / 2 || function == 0) break;
    // Two parameters after the three leading words make five. The bytes 05 00 00 00 0C 02 C8 00 2C
    // 01 set a height of 200 and a width of 300. Only the first such record counts.
    if (function == 0x020C && words >= 5) {  // SETWINDOWEXT y, x
      ey = SWord(bytes, at + 6);
      ex = SWord(bytes, at + 8);
      have_ext = true;
    }
    at += static_cast<std::size_t>(words) * 2;
  }
  if (!have_ext || ex == 0 || ey == 0) throw Failure("a Windows metafile without the placeable header sets no window");
  // libwmf counts device coordinates from the window's origin.
  l.width = std::abs(ex);
  // An extent is negative when an axis runs backwards; the picture's size is the same, so -200
  // gives 200.
  l.height = std::abs(ey);
  l.right = l.width;
  l.bottom = l.height;
  return l;
}

// Reaches to the end of the last field read below, the four bytes at offset 84.
constexpr std::size_t kEmfHeaderSize = 88;

Layout EmfLayout(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < kEmfHeaderSize || DWord(bytes, 0) != 1 || DWord(bytes, 40) != 0x464D4520u)
    throw Failure("not an enhanced metafile");
  const std::uint32_t size = DWord(bytes, 4);
  // The header record's own length must cover the fields read here and must lie within the file.
  if (size < kEmfHeaderSize || size > bytes.size()) throw Failure("damaged enhanced metafile header");
  // The frame, in hundredths of a millimetre, is the picture; it takes the
  // size it has on a 96 dpi screen.
  const long long fl = SDWord(bytes, 24), ft = SDWord(bytes, 28), fr = SDWord(bytes, 32), fb = SDWord(bytes, 36);
  // The difference of two 32-bit values can need 33 bits, hence the wider type.
  const long long fw = fr - fl, fh = fb - ft;
  Layout l;
  // An inch is 2540 hundredths of a millimetre, and 1270 is half of that for rounding. A frame
  // 10160 wide is four inches, so 384 pixels.
  l.width = static_cast<int>((fw * kScreenDpi + 1270) / 2540);
  l.height = static_cast<int>((fh * kScreenDpi + 1270) / 2540);
  // The frame in pixels of the reference device, which the records use.
  const long long dev_w = SDWord(bytes, 72), dev_h = SDWord(bytes, 76), mm_w = SDWord(bytes, 80), mm_h = SDWord(bytes, 84);
  // The millimetres are divisors below, and a device without pixels would shrink the frame to
  // nothing.
  if (dev_w <= 0 || dev_h <= 0 || mm_w <= 0 || mm_h <= 0) throw Failure("damaged enhanced metafile header");
  // The reference device's pixels need not be 96 to the inch. With 1600 pixels over 400 mm, a
  // frame edge at 10160 lies at 406.4, though the picture is 384 pixels wide.
  l.left = static_cast<double>(fl) * static_cast<double>(dev_w) / (static_cast<double>(mm_w) * 100.0);
  l.top = static_cast<double>(ft) * static_cast<double>(dev_h) / (static_cast<double>(mm_h) * 100.0);
  l.right = static_cast<double>(fr) * static_cast<double>(dev_w) / (static_cast<double>(mm_w) * 100.0);
  l.bottom = static_cast<double>(fb) * static_cast<double>(dev_h) / (static_cast<double>(mm_h) * 100.0);
  // EmfToSvg rounds these edges into signed 32-bit fields, so each has to fit one.
  for (const double v : {l.left, l.top, l.right, l.bottom})
    if (!(std::fabs(v) < 2147483647.0)) throw Failure("damaged enhanced metafile header");
  if (l.width <= 0 || l.height <= 0) {
    // No frame: the bounds, in device pixels, inclusive.
    l.left = SDWord(bytes, 8);
    l.top = SDWord(bytes, 12);
    // The last pixel belongs to the bounds: 0 to 99 is a width of 100, so the right and bottom
    // edges move out by one.
    l.right = SDWord(bytes, 16) + 1.0;
    l.bottom = SDWord(bytes, 20) + 1.0;
    l.width = static_cast<int>(l.right - l.left);
    l.height = static_cast<int>(l.bottom - l.top);
  }
  return l;
}

// ---------------------------------------------------------------------------
// The WMF device layer: SVG in libwmf's device coordinates, the viewBox
// being the picture's rectangle.

struct SvgDevice {
  // The elements in the order libwmf calls for them, which is also the order in which they paint
  // over each other.
  std::string out;
  double pixel = 1;  // one pixel of the picture, in device units
  // True while a clip group is open in `out` and still needs its closing tag.
  bool clipped = false;
  // Only counts up, so that each clip path of the picture has an id of its own.
  int clips = 0;
};

// Valid only between the two places in WmfToSvg that set and clear device_data; the drawing
// functions below depend on it.
SvgDevice& Device(wmfAPI* api) { return *static_cast<SvgDevice*>(api->device_data); }

// SVG has no way to write infinity or NaN, so these become 0; other values keep three decimals,
// 1.23456 as 1.235.
void Num(std::string& out, double v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.3f", std::isfinite(v) ? v : 0.0);
  out += buffer;
}
// Red 255, green 128 and blue 0 give #ff8000: seven characters, which with the closing zero fill
// the buffer exactly.
void Colour(std::string& out, const wmfRGB* c) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "#%02x%02x%02x", c->r, c->g, c->b);
  out += buffer;
}
void Point(std::string& out, const wmfD_Coord& p) {
  Num(out, p.x);
  out += ',';
  Num(out, p.y);
}

// Text of the metafile (Windows-1252) as XML character data.
void Text(std::string& out, const char* s) {
  // Indexed by the byte less 0x80. A 0 marks a byte without a character, which is dropped below;
  // bytes from 0xA0 up are their own code points.
  static const char16_t kHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                     0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                     0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                     0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
  // A null string writes nothing, the same as an empty one.
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(s); p && *p; ++p) {
    unsigned c = *p;
    if (c >= 0x80 && c < 0xA0) c = kHigh[c - 0x80];
    // Control characters other than the tab are left out, since most of them would make the XML
    // invalid.
    if (c == 0 || (c < 0x20 && c != '\t')) continue;
    // Quotes are escaped as well because Text also fills an attribute, the font family, and
    // because CheckSelfContained counts on text having no bare quotes.
    if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else if (c == '&') out += "&amp;";
    else if (c == '"') out += "&quot;";
    else if (c == '\'') out += "&apos;";
    else if (c < 0x80) out += static_cast<char>(c);
    else if (c < 0x800) out += static_cast<char>(0xC0 | (c >> 6)), out += static_cast<char>(0x80 | (c & 0x3F));
    else
      out += static_cast<char>(0xE0 | (c >> 12)), out += static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
          out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Writes declarations that each end in a semicolon, so that the caller can add the stroke right
// after them.
void FillStyle(const wmfDC* dc, std::string& out) {
  const wmfBrush* brush = dc->brush;
  // Hatches and patterns are drawn in the brush's colour.
  if (brush == nullptr || WMF_BRUSH_STYLE(brush) == BS_NULL || WMF_BRUSH_STYLE(brush) == BS_PATTERN) {
    out += "fill:none;";
    return;
  }
  out += "fill:";
  Colour(out, &brush->lbColor);
  // The rule matters where an outline crosses itself: a five-pointed star drawn in one line has
  // its middle filled under nonzero and empty under evenodd.
  out += dc->polyfillmode == WINDING ? ";fill-rule:nonzero;" : ";fill-rule:evenodd;";
}

// The pen's scaled width and height are averaged, so 3 and 5 give 4, and the result is raised to
// one pixel if it is thinner.
void StrokeStyle(wmfAPI* api, const wmfDC* dc, std::string& out) {
  const wmfPen* pen = dc->pen;
  if (pen == nullptr || WMF_PEN_STYLE(pen) == PS_NULL) {
    out += "stroke:none;";
    return;
  }
  // A pen of width 0 draws one pixel whatever the scale.
  const double width = std::max((pen->width + pen->height) / 2, Device(api).pixel);
  out += "stroke:";
  Colour(out, &pen->lopnColor);
  out += ";stroke-width:";
  Num(out, width);
  // Dashes grow with the pen: at width 2 a dash is 12 long with a gap of 4, and a dot is 2 with a
  // gap of 2. The other styles are drawn solid.
  switch (WMF_PEN_STYLE(pen)) {
    case PS_DASH: out += ";stroke-dasharray:" + std::to_string(width * 6) + "," + std::to_string(width * 2); break;
    case PS_DOT: out += ";stroke-dasharray:" + std::to_string(width) + "," + std::to_string(width); break;
    default: break;
  }
  out += WMF_PEN_ENDCAP(pen) == PS_ENDCAP_FLAT ? ";stroke-linecap:butt;" : ";stroke-linecap:round;";
}

// `element` is the tag's name with its attributes, without the brackets. Open figures pass false
// for `fill`, since SVG would otherwise fill them in black by default.
void Shape(wmfAPI* api, const wmfDC* dc, const std::string& element, bool fill) {
  std::string& out = Device(api).out;
  out += '<';
  out += element;
  out += " style=\"";
  if (fill) FillStyle(dc, out);
  else out += "fill:none;";
  StrokeStyle(api, dc, out);
  out += "\"/>\n";
}

// The corners may come in either order, while SVG takes no negative size: (10, 20) and (4, 5) give
// x 4, y 5, width 6, height 15. The caller adds the brackets.
std::string Rect(double x0, double y0, double x1, double y1) {
  std::string e = "rect x=\"";
  Num(e, std::min(x0, x1));
  e += "\" y=\"";
  Num(e, std::min(y0, y1));
  e += "\" width=\"";
  Num(e, std::fabs(x1 - x0));
  e += "\" height=\"";
  Num(e, std::fabs(y1 - y0));
  e += '"';
  return e;
}

// Opening, closing and beginning need no work, because WmfToSvg sets up the device and writes the
// SVG's outer element itself.
void DeviceNothing(wmfAPI*) {}

// Clearing the flag lets this run twice without a second closing tag: it is a callback of libwmf,
// and WmfToSvg calls it again after playing.
void DeviceEnd(wmfAPI* api) {
  SvgDevice& d = Device(api);
  if (d.clipped) d.out += "</g>\n";
  d.clipped = false;
}

// One point of the metafile can cover more or less than one pixel of the picture, so it is a
// filled rectangle of the size libwmf gives.
void DrawPixel(wmfAPI* api, wmfDrawPixel_t* p) {
  std::string& out = Device(api).out;
  out += '<' + Rect(p->pt.x, p->pt.y, p->pt.x + p->pixel_width, p->pt.y + p->pixel_height) + " style=\"fill:";
  Colour(out, &p->color);
  out += "\"/>\n";
}

// Arcs run counter-clockwise on screen from `start` to `end`, which libwmf
// gives relative to the ellipse's centre.
void DrawArcKind(wmfAPI* api, wmfDrawArc_t* a, int kind) {
  const double cx = (a->TL.x + a->BR.x) / 2, cy = (a->TL.y + a->BR.y) / 2;
  const double rx = std::fabs(a->BR.x - a->TL.x) / 2, ry = std::fabs(a->BR.y - a->TL.y) / 2;
  // A flat ellipse has nothing to draw, and its zero radius would be a divisor below.
  if (rx <= 0 || ry <= 0) return;
  // The given points set directions and need not lie on the curve. Dividing by the radii makes the
  // ellipse a unit circle, where atan2 finds the angle; with radii 10 and 5 the point (20, 0)
  // moves to (10, 0) from the centre.
  auto on_ellipse = [&](const wmfD_Coord& p) {
    const double angle = std::atan2(p.y / ry, p.x / rx);
    return wmfD_Coord{static_cast<float>(cx + rx * std::cos(angle)), static_cast<float>(cy + ry * std::sin(angle))};
  };
  const wmfD_Coord s = on_ellipse(a->start), e = on_ellipse(a->end);
  // Device y grows downwards, so it is negated to make counter-clockwise angles positive. From the
  // right to the top is a quarter turn; from the top to the right is minus a quarter, which the
  // next line makes three quarters.
  double sweep = std::atan2(-(e.y - cy) / ry, (e.x - cx) / rx) - std::atan2(-(s.y - cy) / ry, (s.x - cx) / rx);
  if (sweep <= 0) sweep += 2 * M_PI;
  std::string d = "path d=\"M";
  if (kind == 1) {  // pie
    Point(d, wmfD_Coord{static_cast<float>(cx), static_cast<float>(cy)});
    d += " L";
  }
  Point(d, s);
  d += " A";
  Num(d, rx);
  d += ',';
  Num(d, ry);
  // The middle flag asks for the longer arc, needed beyond half a turn. The last one, always 0,
  // makes SVG run counter-clockwise on screen.
  d += sweep > M_PI ? " 0 1 0 " : " 0 0 0 ";
  Point(d, e);
  // The closing line leads back to the centre for a pie and straight to the start for a chord.
  if (kind != 0) d += " Z";
  d += '"';
  Shape(api, a->dc, d, kind != 0);
}
// Kind 0 is the open arc, which is not filled; 1 and 2 are closed and take the brush.
void DrawArc(wmfAPI* api, wmfDrawArc_t* a) { DrawArcKind(api, a, 0); }
void DrawPie(wmfAPI* api, wmfDrawArc_t* a) { DrawArcKind(api, a, 1); }
void DrawChord(wmfAPI* api, wmfDrawArc_t* a) { DrawArcKind(api, a, 2); }

// A whole ellipse comes in the same structure as an arc, but only its two corners are used.
void DrawEllipse(wmfAPI* api, wmfDrawArc_t* a) {
  std::string e = "ellipse cx=\"";
  Num(e, (a->TL.x + a->BR.x) / 2);
  e += "\" cy=\"";
  Num(e, (a->TL.y + a->BR.y) / 2);
  e += "\" rx=\"";
  Num(e, std::fabs(a->BR.x - a->TL.x) / 2);
  e += "\" ry=\"";
  Num(e, std::fabs(a->BR.y - a->TL.y) / 2);
  e += '"';
  Shape(api, a->dc, e, true);
}

void DrawLine(wmfAPI* api, wmfDrawLine_t* l) {
  std::string e = "path d=\"M";
  Point(e, l->from);
  e += " L";
  Point(e, l->to);
  e += '"';
  Shape(api, l->dc, e, false);
}

// Two closed points give "M1.000,2.000 L3.000,4.000 Z". No points give an empty string, without a
// stray Z.
std::string Points(const wmfD_Coord* pt, unsigned count, bool close) {
  std::string d;
  for (unsigned i = 0; i < count; ++i) {
    d += i == 0 ? "M" : " L";
    Point(d, pt[i]);
  }
  if (close && count > 0) d += " Z";
  return d;
}

// A single point makes no line. The path stays open and is never filled.
void PolyLine(wmfAPI* api, wmfPolyLine_t* p) {
  if (p->count < 2) return;
  Shape(api, p->dc, "path d=\"" + Points(p->pt, p->count, false) + '"', false);
}

void DrawPolygon(wmfAPI* api, wmfPolyLine_t* p) {
  if (p->count < 2) return;
  Shape(api, p->dc, "path d=\"" + Points(p->pt, p->count, true) + '"', true);
}

void DrawPolyPolygon(wmfAPI* api, wmfPolyPoly_t* p) {
  // All the polygons go into one path, so the fill rule works across them: under evenodd, a square
  // inside another leaves a hole. Separate elements would paint over each other instead.
  std::string d;
  for (unsigned i = 0; i < p->npoly; ++i)
    if (p->pt[i] != nullptr && p->count[i] >= 2) d += Points(p->pt[i], p->count[i], true) + ' ';
  if (!d.empty()) Shape(api, p->dc, "path d=\"" + d + '"', true);
}

void DrawRectangle(wmfAPI* api, wmfDrawRectangle_t* r) {
  std::string e = Rect(r->TL.x, r->TL.y, r->BR.x, r->BR.y);
  // libwmf gives the full size of the corner ellipse and SVG wants its radii, so 20 becomes 10. If
  // either is zero, the corners stay square.
  if (r->width > 0 && r->height > 0) {
    e += " rx=\"";
    Num(e, r->width / 2);
    e += "\" ry=\"";
    Num(e, r->height / 2);
    e += '"';
  }
  Shape(api, r->dc, e, true);
}

void RopDraw(wmfAPI* api, wmfROP_Draw_t* r) {
  std::string& out = Device(api).out;
  // Black, white and the plain brush need nothing of what lies beneath. Other raster operations
  // combine with it, which a filled rectangle cannot do, so they are left out.
  const char* colour = r->ROP == BLACKNESS ? "#000000" : r->ROP == WHITENESS ? "#ffffff" : nullptr;
  if (colour == nullptr && r->ROP != PATCOPY) return;
  out += '<' + Rect(r->TL.x, r->TL.y, r->BR.x, r->BR.y) + " style=\"";
  if (colour) out += std::string("fill:") + colour + ";stroke:none;";
  else FillStyle(r->dc, out), out += "stroke:none;";
  out += "\"/>\n";
}

// Reading and freeing bitmaps is left to libwmf's own helpers; only the drawing of them differs
// here.
void BmpRead(wmfAPI* api, wmfBMP_Read_t* r) { wmf_ipa_bmp_read(api, r); }
void BmpFree(wmfAPI* api, wmfBMP* b) { wmf_ipa_bmp_free(api, b); }

void BmpDraw(wmfAPI* api, wmfBMP_Draw_t* b) {
  if (b->bmp.data == nullptr || b->crop.w == 0 || b->crop.h == 0) return;
  wmfStream* png = wmf_stream_create(api, nullptr);
  if (png == nullptr) return;
  wmf_ipa_bmp_b64(api, b, png);
  char* data = nullptr;
  unsigned long length = 0;
  // The encoded text is handed over when the stream is destroyed, so it is read only after this
  // call, and wmf_free has to release it.
  wmf_stream_destroy(api, png, &data, &length);
  if (data == nullptr || length == 0) return;
  std::string& out = Device(api).out;
  out += "<image x=\"";
  Num(out, b->pt.x);
  out += "\" y=\"";
  Num(out, b->pt.y);
  out += "\" width=\"";
  // The crop is in bitmap pixels: 100 of them at 0.75 units each are drawn 75 wide.
  Num(out, b->crop.w * b->pixel_width);
  out += "\" height=\"";
  Num(out, b->crop.h * b->pixel_height);
  out += "\" preserveAspectRatio=\"none\" xlink:href=\"data:image/png;base64,";
  // Only characters of the base64 alphabet pass, so line breaks are dropped and no quote can end
  // the attribute early.
  for (unsigned long i = 0; i < length; ++i)
    if (std::isalnum(static_cast<unsigned char>(data[i])) || data[i] == '+' || data[i] == '/' || data[i] == '=')
      out += data[i];
  out += "\"/>\n";
  wmf_free(api, data);
}

void DrawText(wmfAPI* api, wmfDrawText_t* t) {
  if (t->str == nullptr || t->dc == nullptr) return;
  std::string& out = Device(api).out;
  const wmfFont* font = t->dc->font;
  // The text sits at the origin, is turned there and then moved, so it turns about its own anchor
  // point.
  out += "<text x=\"0\" y=\"0\" transform=\"translate(";
  Point(out, t->pt);
  out += ") rotate(";
  // The escapement counts tenths of a degree counter-clockwise, and SVG turns clockwise: 900
  // becomes -90.
  Num(out, font ? -static_cast<double>(font->lfEscapement) / 10 : 0.0);
  out += ")\" style=\"font-size:";
  Num(out, t->font_height);
  out += "px;fill:";
  Colour(out, &t->dc->textcolor);
  if (font) {
    if (font->lfWeight >= 600) out += ";font-weight:bold";
    if (font->lfItalic) out += ";font-style:italic";
  }
  out += '"';
  // The face name comes from the metafile, so it goes through Text like the words themselves.
  if (font && font->lfFaceName) {
    out += " font-family=\"";
    Text(out, font->lfFaceName);
    out += '"';
  }
  out += '>';
  Text(out, t->str);
  out += "</text>\n";
}

void UserData(wmfAPI*, wmfUserData_t*) {}
// A flood fill stops at colours already on a surface, and this device has only a list of shapes,
// so nothing is drawn.
void Flood(wmfAPI*, wmfFlood_t*) {}

void RegionPaint(wmfAPI* api, wmfPolyRectangle_t* r) {
  std::string& out = Device(api).out;
  for (unsigned i = 0; i < r->count; ++i) {
    out += '<' + Rect(r->TL[i].x, r->TL[i].y, r->BR[i].x, r->BR[i].y) + " style=\"";
    FillStyle(r->dc, out);
    out += "stroke:none;\"/>\n";
  }
}

void RegionFrame(wmfAPI* api, wmfPolyRectangle_t* r) {
  std::string& out = Device(api).out;
  // A region's frame is drawn in the brush's colour, not the pen's, so without a brush there is no
  // frame.
  if (r->dc->brush == nullptr) return;
  for (unsigned i = 0; i < r->count; ++i) {
    out += '<' + Rect(r->TL[i].x, r->TL[i].y, r->BR[i].x, r->BR[i].y) + " style=\"fill:none;stroke:";
    Colour(out, &r->dc->brush->lbColor);
    out += ";stroke-width:";
    // SVG has a single stroke width for all four sides, so the larger of the two is taken.
    Num(out, std::max(r->width, r->height));
    out += "\"/>\n";
  }
}

void RegionClip(wmfAPI* api, wmfPolyRectangle_t* r) {
  SvgDevice& d = Device(api);
  // At most one clip group is open at a time: a new region replaces the old one and is not nested
  // in it. An empty region only closes the group, and later shapes are unclipped.
  if (d.clipped) d.out += "</g>\n";
  d.clipped = r->count > 0;
  if (!d.clipped) return;
  const std::string id = "c" + std::to_string(++d.clips);
  d.out += "<clipPath id=\"" + id + "\">";
  // The rectangles of one clip path add up, so a shape shows wherever any of them covers it.
  for (unsigned i = 0; i < r->count; ++i) d.out += '<' + Rect(r->TL[i].x, r->TL[i].y, r->BR[i].x, r->BR[i].y) + "/>";
  d.out += "</clipPath>\n<g clip-path=\"url(#" + id + ")\">\n";
}

// Runs inside wmf_api_create, before device_data is set, so it may only fill the table and must
// not use the device.
void SvgFunction(wmfAPI* api) {
  auto* fr = static_cast<wmfFunctionReference*>(api->function_reference);
  fr->device_open = DeviceNothing;
  fr->device_close = DeviceNothing;
  fr->device_begin = DeviceNothing;
  fr->device_end = DeviceEnd;
  fr->flood_interior = Flood;
  fr->flood_exterior = Flood;
  fr->draw_pixel = DrawPixel;
  fr->draw_pie = DrawPie;
  fr->draw_chord = DrawChord;
  fr->draw_arc = DrawArc;
  fr->draw_ellipse = DrawEllipse;
  fr->draw_line = DrawLine;
  fr->poly_line = PolyLine;
  fr->draw_polygon = DrawPolygon;
  fr->draw_polypolygon = DrawPolyPolygon;
  fr->draw_rectangle = DrawRectangle;
  fr->rop_draw = RopDraw;
  fr->bmp_draw = BmpDraw;
  fr->bmp_read = BmpRead;
  fr->bmp_free = BmpFree;
  fr->draw_text = DrawText;
  fr->udata_init = UserData;
  fr->udata_copy = UserData;
  fr->udata_set = UserData;
  fr->udata_free = UserData;
  fr->region_frame = RegionFrame;
  fr->region_paint = RegionPaint;
  fr->region_clip = RegionClip;
}

std::string WmfToSvg(std::span<const std::uint8_t> bytes, const Layout& l, int width) {
  SvgDevice device;
  // Device units per output pixel: 72 points shown 96 pixels wide give 0.75, the thinnest line
  // StrokeStyle then draws.
  device.pixel = (l.right - l.left) / width;
  wmfAPI_Options options{};
  options.function = SvgFunction;
  wmfAPI* api = nullptr;
  if (wmf_api_create(&api, WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL | WMF_OPT_NO_ERROR | WMF_OPT_NO_DEBUG,
                     &options) != wmf_E_None) {
    // The library can leave a partly made object behind when it fails, which still has to be
    // destroyed.
    if (api) wmf_api_destroy(api);
    throw Failure("the metafile library does not start");
  }
  // Set before the file is opened and played, as the callbacks reach the device through it.
  api->device_data = &device;
  // libwmf wants a buffer it may write to, and this one has to last until wmf_mem_close.
  std::vector<unsigned char> copy(bytes.begin(), bytes.end());
  wmf_error_t error = wmf_mem_open(api, copy.data(), static_cast<long>(copy.size()));
  wmfD_Rect bbox{};
  // The scan finds the bounding box that wmf_play takes. The viewBox below comes from the layout
  // instead, so the picture keeps the size its header gives.
  if (error == wmf_E_None) error = wmf_scan(api, 0, &bbox);
  if (error == wmf_E_None) error = wmf_play(api, 0, &bbox);
  // Closes a clip group that is still open if playing stopped early.
  DeviceEnd(api);
  api->device_data = nullptr;
  wmf_mem_close(api);
  wmf_api_destroy(api);
  // Thrown only after the library has been closed and destroyed, so that a damaged file leaves
  // nothing behind.
  if (error != wmf_E_None) throw Failure("damaged Windows metafile");
  std::string svg =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
      "preserveAspectRatio=\"none\" viewBox=\"";
  // Origin and size, not two corners: a picture of 72 by 36 points gives "0.000 0.000 72.000
  // 36.000".
  Num(svg, l.left);
  svg += ' ';
  Num(svg, l.top);
  svg += ' ';
  Num(svg, l.right - l.left);
  svg += ' ';
  Num(svg, l.bottom - l.top);
  svg += "\">\n" + device.out + "</svg>\n";
  return svg;
}

// libemf2svg maps the drawn bounds to the image; the bounds are set to the
// frame so that the picture keeps its margins, as on Windows.
std::string EmfToSvg(std::span<const std::uint8_t> bytes, const Layout& l, int width, int height) {
  std::vector<std::uint8_t> copy(bytes.begin(), bytes.end());
  // Offsets 8 to 20 hold the header's bounds, which are whole numbers, so an edge at 406.4 is
  // written as 406. The caller's bytes are const, hence the copy.
  Put32(copy, 8, static_cast<std::int32_t>(std::lround(l.left)));
  Put32(copy, 12, static_cast<std::int32_t>(std::lround(l.top)));
  Put32(copy, 16, static_cast<std::int32_t>(std::lround(l.right)));
  Put32(copy, 20, static_cast<std::int32_t>(std::lround(l.bottom)));
  char empty[] = "";
  generatorOptions options{};
  options.nameSpace = empty;
  options.svgDelimiter = true;
  options.imgWidth = width;
  options.imgHeight = height;
  char* out = nullptr;
  size_t length = 0;
  const int ok = emf2svg(reinterpret_cast<char*>(copy.data()), copy.size(), &out, &length, &options);
  // Copied before the library's buffer is freed; freeing a null pointer does nothing.
  std::string svg = out != nullptr ? std::string(out, length) : std::string();
  std::free(out);
  if (!ok || svg.empty()) throw Failure("damaged enhanced metafile");
  return svg;
}

// Qt SVG would fetch a picture that a reference names from the disk; the
// readers only ever embed theirs.
void CheckSelfContained(const std::string& svg) {
  // An entity could stand for text that the search below would not see, so any declaration of one
  // is refused.
  if (svg.find("<!ENTITY") != std::string::npos) throw Failure("the metafile's drawing declares entities");
  // An attribute: href, the equals sign and a quote; text has its quotes
  // escaped (or is refused along with the rare drawing that writes this).
  for (std::size_t at = svg.find("href"); at != std::string::npos; at = svg.find("href", at + 4)) {
    std::size_t v = at + 4;
    while (v < svg.size() && svg[v] == ' ') ++v;
    if (v >= svg.size() || svg[v] != '=') continue;
    ++v;
    while (v < svg.size() && svg[v] == ' ') ++v;
    if (v >= svg.size() || (svg[v] != '"' && svg[v] != '\'')) continue;
    ++v;
    // Embedded data and references within the drawing pass, such as the "#c1" of an element in it;
    // a file name does not. `v` is at most the string's length here, so compare does not throw.
    if (svg.compare(v, 5, "data:") != 0 && svg.compare(v, 1, "#") != 0)
      throw Failure("the metafile's drawing refers to other files");
  }
}

void Render(const std::string& svg, MetafileImage& out) {
  // fromRawData does not copy, so `svg` has to outlive the renderer, as the caller's string does.
  QSvgRenderer renderer(QByteArray::fromRawData(svg.data(), static_cast<qsizetype>(svg.size())));
  if (!renderer.isValid()) throw Failure("the metafile's drawing cannot be read");
  // The drawing is stretched to the asked size even when its proportions differ.
  renderer.setAspectRatioMode(Qt::IgnoreAspectRatio);
  QImage image(out.width, out.height, QImage::Format_ARGB32_Premultiplied);
  if (image.isNull()) throw Failure("not enough memory for the metafile picture");
  // A new QImage holds undefined pixels, and what the drawing leaves bare must stay transparent.
  image.fill(Qt::transparent);
  {
    // The block ends the painter before the image is converted below.
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(0, 0, out.width, out.height));
  }
  // Painting uses premultiplied alpha; the result is handed out with plain alpha.
  image = image.convertToFormat(QImage::Format_ARGB32);
  out.argb.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height));
  // Copied row by row, because QImage decides where each of its rows starts. At a width of 100,
  // row 2 goes to element 200.
  for (int y = 0; y < out.height; ++y)
    std::memcpy(out.argb.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(out.width),
                image.constScanLine(y), static_cast<std::size_t>(out.width) * 4);
}

bool Decode(std::string_view extension, std::span<const std::uint8_t> bytes, imaging::ShownSize shown,
            MetafileImage& image, std::string& error) {
  // No exception derived from std::exception leaves here: the player gets false and the text in
  // `error`. The image may be partly filled by then.
  try {
    if (bytes.size() > kMaxMetafileBytes) throw Failure("metafile too large");
    const bool wmf = extension == "wmf";
    if (!wmf && extension != "emf") throw Failure("not a metafile extension: " + std::string(extension));
    const Layout layout = wmf ? WmfLayout(bytes) : EmfLayout(bytes);
    try {
      imaging::CheckPictureSize(layout.width, layout.height, "the metafile");
    } catch (const imaging::DecodeError& e) {
      throw Failure(e.what());
    }
    // Both sides must be given: 800 by 0 counts as no size, and the picture is drawn at its
    // natural one.
    const bool at_shown = shown.width > 0 && shown.height > 0;
    const int width = at_shown ? shown.width : layout.width;
    const int height = at_shown ? shown.height : layout.height;
    try {
      // The shown size comes from the caller and not from the header, so it has to pass the limits
      // on its own.
      imaging::CheckPictureSize(width, height, "the metafile");
    } catch (const imaging::DecodeError& e) {
      throw Failure(e.what());
    }
    // The layout is worked out beforehand, and only the SVG text comes back from the confined run.
    const std::string svg = RunConfined([&] {
      return wmf ? WmfToSvg(bytes, layout, width) : EmfToSvg(bytes, layout, width, height);
    });
    CheckSelfContained(svg);
    // Render takes its size from these fields, so they are set first. The natural size stays the
    // header's even when the picture is drawn at another.
    image.width = width;
    image.height = height;
    image.natural_width = layout.width;
    image.natural_height = layout.height;
    Render(svg, image);
    return true;
  } catch (const std::exception& e) {
    error = e.what();
  }
  return false;
}

constexpr MetafileModule kModule{kMetafileModuleContract, &Decode};

}  // namespace
}  // namespace gs::qt

// C linkage keeps the name unmangled, so that it can be looked up by its plain text. The table is
// static and lasts as long as the module is loaded.
extern "C" __attribute__((visibility("default"))) const gs::qt::MetafileModule* glimmerset_metafile_module() {
  return &gs::qt::kModule;
}
