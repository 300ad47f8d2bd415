#include "imaging/jpeg.h"

#include <algorithm>
#include <bit>
#include <csetjmp>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// jpeglib.h needs FILE and size_t declared before it.
#include <jpeglib.h>

#include "imaging/error.h"
#include "imaging/limits.h"

namespace gs::imaging {

namespace {

static_assert(std::endian::native == std::endian::little,
              "JCS_EXT_BGRX matches gfx::Pixel only on little-endian machines");

// The library reports errors through callbacks that must not return; they
// jump back to Run(). Everything with a destructor lives in this state, not
// in Run()'s frame, so the jump skips no destructor.
struct JpegState {
  jpeg_decompress_struct cinfo{};
  jpeg_error_mgr errors{};
  jpeg_progress_mgr progress{};
  std::jmp_buf jump{};
  char message[JMSG_LENGTH_MAX] = {};
  std::string failure;  // set by Run() for problems found outside the library
  gfx::Bitmap out;
  std::vector<gfx::Pixel> first_row;
  ShownSize shown;
  ShownSize natural;  // before any reduction, as stored
  bool created = false;

  ~JpegState() {
    if (created) jpeg_destroy_decompress(&cinfo);
  }
};

// Progressive files may hold any number of scans, each re-reading the whole
// coefficient buffer; real files have about ten.
constexpr int kMaxScans = 500;
// Memory the library may take for its own buffers (the coefficients of a
// progressive file); beyond it the file is refused.
constexpr long kMaxLibraryMemory = 512L * 1024 * 1024;

JpegState& StateOf(j_common_ptr cinfo) {
  return *static_cast<JpegState*>(cinfo->client_data);
}

[[noreturn]] void OnError(j_common_ptr cinfo) {
  JpegState& state = StateOf(cinfo);
  cinfo->err->format_message(cinfo, state.message);
  std::longjmp(state.jump, 1);
}

// Warnings mean damaged data (a file cut short is padded by the library
// with a warning); trace messages (level > 0) are ignored.
void OnMessage(j_common_ptr cinfo, int level) {
  if (level < 0) OnError(cinfo);
}

void OnProgress(j_common_ptr cinfo) {
  const auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
  if (d->input_scan_number > kMaxScans) {
    JpegState& state = StateOf(cinfo);
    std::snprintf(state.message, sizeof state.message, "the JPEG file has too many scans");
    std::longjmp(state.jump, 1);
  }
}

// Four-colour files come out as C, M, Y, K bytes; they become R, G, B, 0 in
// place. Files with Adobe's marker store the inks inverted (255 is no ink),
// as Adobe's programs write them; others store the amount of ink.
void CmykToRgb(gfx::Pixel* row, int width, bool inverted) {
  auto* bytes = reinterpret_cast<std::uint8_t*>(row);
  for (int x = 0; x < width; ++x, bytes += 4) {
    unsigned c = bytes[0], m = bytes[1], y = bytes[2], k = bytes[3];
    if (!inverted) c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
    // Now 255 means no ink: each channel is what its ink and the black leave.
    row[x] = gfx::Rgb((c * k + 127) / 255, (m * k + 127) / 255, (y * k + 127) / 255);
  }
}

// Picks the library's smallest scale, in eighths, that still covers the
// shown size; the full size when none does. Eighths rather than only the
// halvings: a 6000 x 4000 photo for a 1620 x 1080 box is kept at 2250 x 1500
// (3/8) instead of 3000 x 2000, under half the memory.
void ChooseScale(jpeg_decompress_struct& cinfo, ShownSize shown) {
  if (shown.width <= 0 || shown.height <= 0) return;
  cinfo.scale_denom = 8;
  for (unsigned eighths = 1; eighths < 8; ++eighths) {
    cinfo.scale_num = eighths;
    jpeg_calc_output_dimensions(&cinfo);
    if (cinfo.output_width >= static_cast<unsigned>(shown.width) &&
        cinfo.output_height >= static_cast<unsigned>(shown.height))
      return;
  }
  cinfo.scale_num = 1;
  cinfo.scale_denom = 1;
}

// Returns false when the library failed (its message is in state.message).
bool Run(JpegState& state, std::span<const std::uint8_t> bytes) {
  if (setjmp(state.jump) != 0) return false;
  jpeg_decompress_struct& cinfo = state.cinfo;
  jpeg_create_decompress(&cinfo);  // keeps err and client_data
  state.created = true;
  cinfo.mem->max_memory_to_use = kMaxLibraryMemory;
  state.progress.progress_monitor = OnProgress;
  cinfo.progress = &state.progress;
  jpeg_mem_src(&cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&cinfo, TRUE);
  if (cinfo.image_width == 0 || cinfo.image_height == 0 || cinfo.image_width > kMaxSide ||
      cinfo.image_height > kMaxSide ||
      std::int64_t{cinfo.image_width} * cinfo.image_height > kMaxPixels) {
    state.failure = "the JPEG picture's size is out of range";
    return true;
  }
  // Every coded block takes at least one bit (its DC difference), and each
  // component is coded whole or not at all, so the data after the header
  // must hold a bit for every block of the smallest component before the
  // picture's buffer (or, progressive, the library's coefficients) is made.
  // Huffman-coded data never takes less; arithmetic-coded data can, for a
  // picture of one flat colour, which is refused with the bombs.
  std::uint64_t least_blocks = UINT64_MAX;
  for (int c = 0; c < cinfo.num_components; ++c)
    least_blocks = std::min<std::uint64_t>(
        least_blocks, std::uint64_t{cinfo.comp_info[c].width_in_blocks} * cinfo.comp_info[c].height_in_blocks);
  if (cinfo.src->bytes_in_buffer < (least_blocks + 7) / 8) {
    state.failure = "the JPEG data is too short for its size (" + std::to_string(cinfo.image_width) + " x " +
                    std::to_string(cinfo.image_height) + " from " + std::to_string(cinfo.src->bytes_in_buffer) +
                    " bytes)";
    return true;
  }
  // Four bytes B, G, R, X per pixel: the memory order of gfx::Pixel. The
  // library turns YCCK into CMYK but not CMYK into RGB, which is left to
  // CmykToRgb.
  const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
  cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRX;
  const bool inverted = cmyk && cinfo.saw_Adobe_marker;
  state.natural = {static_cast<int>(cinfo.image_width), static_cast<int>(cinfo.image_height)};
  ChooseScale(cinfo, state.shown);
  jpeg_start_decompress(&cinfo);
  const int width = static_cast<int>(cinfo.output_width), height = static_cast<int>(cinfo.output_height);
  if (static_cast<std::int64_t>(width) * height > kMaxPixels || cinfo.output_components != 4) {
    state.failure = "unexpected JPEG output size";
    return true;
  }
  // The first row is decoded before the picture's buffer is made, so a
  // file that claims a huge size but holds no data fails cheaply.
  state.first_row.resize(static_cast<std::size_t>(width));
  JSAMPROW row = reinterpret_cast<JSAMPROW>(state.first_row.data());
  if (jpeg_read_scanlines(&cinfo, &row, 1) != 1) {
    state.failure = "the JPEG data is cut short";
    return true;
  }
  if (cmyk) CmykToRgb(state.first_row.data(), width, inverted);
  state.out.Resize(width, height);
  std::memcpy(state.out.Row(0), state.first_row.data(), state.first_row.size() * sizeof(gfx::Pixel));
  while (cinfo.output_scanline < cinfo.output_height) {
    const int y = static_cast<int>(cinfo.output_scanline);
    row = reinterpret_cast<JSAMPROW>(state.out.Row(y));
    if (jpeg_read_scanlines(&cinfo, &row, 1) != 1) {
      state.failure = "the JPEG data is cut short";
      return true;
    }
    if (cmyk) CmykToRgb(state.out.Row(y), width, inverted);
  }
  jpeg_finish_decompress(&cinfo);
  return true;
}

std::uint32_t Read(std::span<const std::uint8_t> b, std::size_t at, int n, bool big_endian) {
  std::uint32_t v = 0;
  for (int i = 0; i < n; ++i) {
    const std::uint32_t byte = b[at + static_cast<std::size_t>(big_endian ? i : n - 1 - i)];
    v = v << 8 | byte;
  }
  return v;
}

// The orientation tag (0x0112) of the first image directory of the TIFF
// structure inside an EXIF block. Offsets come from the file, so every one
// is checked against the block before use.
int TiffOrientation(std::span<const std::uint8_t> tiff) {
  if (tiff.size() < 8) return 1;
  bool big_endian;
  if (tiff[0] == 'I' && tiff[1] == 'I') {
    big_endian = false;
  } else if (tiff[0] == 'M' && tiff[1] == 'M') {
    big_endian = true;
  } else {
    return 1;
  }
  if (Read(tiff, 2, 2, big_endian) != 42) return 1;
  const std::uint64_t size = tiff.size();
  const std::uint64_t directory = Read(tiff, 4, 4, big_endian);
  if (directory + 2 > size) return 1;
  const std::uint64_t entries = Read(tiff, static_cast<std::size_t>(directory), 2, big_endian);
  for (std::uint64_t i = 0; i < entries; ++i) {
    const std::uint64_t entry = directory + 2 + 12 * i;
    if (entry + 12 > size) return 1;
    const auto at = static_cast<std::size_t>(entry);
    if (Read(tiff, at, 2, big_endian) != 0x0112) continue;
    // One SHORT, held in the first two bytes of the value field.
    if (Read(tiff, at + 2, 2, big_endian) != 3 || Read(tiff, at + 4, 4, big_endian) != 1) return 1;
    const std::uint32_t value = Read(tiff, at + 8, 2, big_endian);
    return value >= 1 && value <= 8 ? static_cast<int>(value) : 1;
  }
  return 1;
}

// The stored picture turned for showing: each pixel of the result is read
// from a start pixel of the source and steps along it as the result's x
// and y grow.
gfx::Bitmap Orient(const gfx::Bitmap& in, int orientation) {
  const std::ptrdiff_t w = in.Width(), h = in.Height();
  // Start (column, row) and the source steps for x + 1 and y + 1.
  struct Walk {
    std::ptrdiff_t x0, y0, xdx, ydx, xdy, ydy;
  };
  Walk k{};
  switch (orientation) {
    case 2: k = {w - 1, 0, -1, 0, 0, 1}; break;
    case 3: k = {w - 1, h - 1, -1, 0, 0, -1}; break;
    case 4: k = {0, h - 1, 1, 0, 0, -1}; break;
    case 5: k = {0, 0, 0, 1, 1, 0}; break;
    case 6: k = {0, h - 1, 0, -1, 1, 0}; break;
    case 7: k = {w - 1, h - 1, 0, -1, -1, 0}; break;
    case 8: k = {w - 1, 0, 0, 1, -1, 0}; break;
    default: return in;
  }
  const bool turned = orientation >= 5;
  gfx::Bitmap out(static_cast<int>(turned ? h : w), static_cast<int>(turned ? w : h));
  const gfx::Pixel* base = in.Data();
  const std::ptrdiff_t step_x = k.xdx + k.ydx * w, step_y = k.xdy + k.ydy * w;
  for (int y = 0; y < out.Height(); ++y) {
    const gfx::Pixel* from = base + k.x0 + k.y0 * w + step_y * y;
    gfx::Pixel* to = out.Row(y);
    for (int x = 0; x < out.Width(); ++x, from += step_x) to[x] = *from;
  }
  return out;
}

}  // namespace

int JpegOrientation(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8) return 1;
  std::size_t at = 2;
  // Marker segments up to the first scan; the EXIF block comes before it.
  while (at + 4 <= bytes.size()) {
    if (bytes[at] != 0xFF) return 1;
    const std::uint8_t marker = bytes[at + 1];
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    if (marker == 0xDA || marker == 0xD9) return 1;
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // no length
      at += 2;
      continue;
    }
    const std::size_t length = std::size_t{bytes[at + 2]} << 8 | bytes[at + 3];
    if (length < 2 || length > bytes.size() - at - 2) return 1;
    const std::span<const std::uint8_t> segment = bytes.subspan(at + 4, length - 2);
    static constexpr std::uint8_t kExif[6] = {'E', 'x', 'i', 'f', 0, 0};
    if (marker == 0xE1 && segment.size() >= 6 && std::memcmp(segment.data(), kExif, 6) == 0)
      return TiffOrientation(segment.subspan(6));
    at += 2 + length;
  }
  return 1;
}

gfx::Bitmap DecodeJpeg(std::span<const std::uint8_t> bytes, ShownSize shown, ShownSize* natural) {
  if (bytes.size() > ULONG_MAX) throw DecodeError("the JPEG file is too large");
  const int orientation = JpegOrientation(bytes);
  JpegState state;
  // The shown size is that of the turned picture.
  state.shown = orientation >= 5 ? ShownSize{shown.height, shown.width} : shown;
  state.cinfo.err = jpeg_std_error(&state.errors);
  state.errors.error_exit = OnError;
  state.errors.emit_message = OnMessage;
  state.cinfo.client_data = &state;
  if (!Run(state, bytes)) throw DecodeError(std::string("damaged JPEG file: ") + state.message);
  if (!state.failure.empty()) throw DecodeError(state.failure);
  // The library fills the fourth byte; a Pixel keeps it 0.
  gfx::Pixel* p = state.out.Data();
  const std::size_t n = static_cast<std::size_t>(state.out.Width()) * static_cast<std::size_t>(state.out.Height());
  for (std::size_t i = 0; i < n; ++i) p[i] &= 0x00FFFFFFu;
  if (natural != nullptr)
    *natural = orientation >= 5 ? ShownSize{state.natural.height, state.natural.width} : state.natural;
  if (orientation != 1) return Orient(state.out, orientation);
  return std::move(state.out);
}

}  // namespace gs::imaging
