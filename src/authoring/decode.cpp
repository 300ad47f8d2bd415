// Reading every picture format an author brings into 8-bit RGBA with its
// colour profile and orientation. The size is always checked from the
// header before a decoder allocates the pixels.
#include <algorithm>
#include <bit>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include <jpeglib.h>
#include <jerror.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <png.h>

#include "authoring/prepare.h"
#include "authoring/raster.h"
#include "imaging/error.h"
#include "imaging/jpeg.h"
#include "imaging/picture.h"
#include "imaging/png.h"

#ifdef GS_HAVE_WEBP
#include <webp/decode.h>
#include <webp/demux.h>
#endif
#ifdef GS_HAVE_TIFF
#include <tiffio.h>
#endif
#ifdef GS_HAVE_HEIF
#include <libheif/heif.h>
#endif
#ifdef GS_HAVE_JXL
#include <jxl/decode.h>
#endif

namespace gs::authoring {

namespace {

// Every failure in the decoders ends here as a PictureError. Being noreturn, it lets callers leave
// out a return after it, as in the catch block of DecodeWithPlayer and the last cases of
// DecodeRaster.
[[noreturn]] void Fail(const std::string& what) { throw PictureError(what); }

// Takes 64-bit sizes so that unsigned 32-bit header fields arrive unchanged. The sides are tested
// before the product, so the multiplication runs just for sides already within kMaxSourceSide.
// Oversize gets its own exception type, so a caller can tell it from damage.
void CheckSize(const std::string& kind, std::int64_t width, std::int64_t height) {
  if (width <= 0 || height <= 0) Fail("damaged " + kind + ": it has no pixels");
  if (width > kMaxSourceSide || height > kMaxSourceSide || width * height > kMaxSourcePixels)
    throw PictureTooLarge(kind + " too large (" + std::to_string(width) + " x " + std::to_string(height) +
                          " pixels; at most " + std::to_string(kMaxSourcePixels / 1000000) + " megapixels)");
}

// Four bytes a pixel, zero-filled, rows without padding. The casts come before the multiplication
// so that it is done in size_t and not in int. Callers run CheckSize first.
std::vector<std::uint8_t> NewPixels(int width, int height) {
  return std::vector<std::uint8_t>(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
}

// Looks at the fourth byte of each pixel and stops at the first that is not 255. A picture that
// has an alpha channel but is opaque throughout therefore counts as having no transparency.
bool AnyTransparent(const Raster& r) {
  const std::size_t n = r.rgba.size();
  for (std::size_t i = 3; i < n; i += 4)
    if (r.rgba[i] != 255) return true;
  return false;
}

// ---- JPEG ---------------------------------------------------------------

// A progressive JPEG is read scan by scan into a buffer holding all 64
// coefficients of every block before any pixel comes out: 88 MB for a
// 5120 x 2880 photo without chroma subsampling. At a reduced scale the
// inverse DCT reads only some of them (at 3/8 the 3 x 3 lowest), so the
// buffer below keeps those and, of the others, only whether they are
// nonzero, which is all that the refinement scans need of them to parse
// their data. The library still sees whole blocks: the rows it asks for
// are unpacked into a window of full blocks, packed again when it moves
// on. Its memory manager is the documented way in: the coefficient
// controller asks it for these arrays and for every band of their rows.

// Which of the window's coefficients are those of the rows it holds: the
// first only (a scan of the first coefficients writes nothing else), the
// kept ones (all the pixels need), or all of them (what the other scans
// read and write).
enum class Valid { None, First, Kept, Whole };

struct PackedBlocks {
  JDIMENSION blocks_per_row = 0, rows = 0, max_access = 0;
  int kept = 64;                            // coefficients kept a block
  const std::uint8_t* positions = nullptr;  // their natural-order positions
  std::uint64_t kept_mask = ~0ull;
  JCOEF* values = nullptr;           // `kept` a block
  std::uint64_t* nonzero = nullptr;  // a block's others that are nonzero
  JBLOCKARRAY window = nullptr;
  JDIMENSION first = 0, count = 0;
  Valid valid = Valid::None;
  bool dirty = false;
};

struct CoefficientStore {
  // Per component, as libjpeg asks for the arrays in component order.
  std::uint8_t positions[MAX_COMPONENTS][DCTSIZE2] = {};
  int kept[MAX_COMPONENTS] = {};
  std::uint64_t kept_mask[MAX_COMPONENTS] = {};
  PackedBlocks* arrays[MAX_COMPONENTS] = {};
  int requested = 0;
  jvirt_barray_ptr (*request)(j_common_ptr, int, boolean, JDIMENSION, JDIMENSION, JDIMENSION) = nullptr;
  void (*realize)(j_common_ptr) = nullptr;
  JBLOCKARRAY (*access)(j_common_ptr, jvirt_barray_ptr, JDIMENSION, JDIMENSION, boolean) = nullptr;
};

struct JpegReader {
  jpeg_decompress_struct cinfo{};
  jpeg_error_mgr errors{};
  std::jmp_buf jump{};
  char message[JMSG_LENGTH_MAX] = {};
  bool created = false;
  CoefficientStore store;
  ~JpegReader() {
    if (created) jpeg_destroy_decompress(&cinfo);
  }
};

CoefficientStore& StoreOf(j_common_ptr cinfo) { return static_cast<JpegReader*>(cinfo->client_data)->store; }

// The rows (and, for the width, columns) of a block's coefficients that
// libjpeg-turbo's inverse DCT of each output size reads: its reduced
// transforms of 2 and 4 skip some rows, the others take the lowest ones.
std::uint8_t RowsRead(int size, std::uint8_t* rows) {
  static constexpr std::uint8_t kSkipping2[] = {0, 1, 3, 5, 7}, kSkipping4[] = {0, 1, 2, 3, 5, 6, 7};
  if (size == 2) return static_cast<std::uint8_t>(std::copy(std::begin(kSkipping2), std::end(kSkipping2), rows) - rows);
  if (size == 4) return static_cast<std::uint8_t>(std::copy(std::begin(kSkipping4), std::end(kSkipping4), rows) - rows);
  const int n = size >= 1 && size < DCTSIZE ? size : DCTSIZE;
  for (int i = 0; i < n; ++i) rows[i] = static_cast<std::uint8_t>(i);
  return static_cast<std::uint8_t>(n);
}

// Eight coefficients, 0 or 1, for each byte of a block's nonzero bits.
struct Ones {
  JCOEF c[256][8];
  constexpr Ones() : c() {
    for (int m = 0; m < 256; ++m)
      for (int k = 0; k < 8; ++k) c[m][k] = static_cast<JCOEF>(m >> k & 1);
  }
};
constexpr Ones kOnes;

void Unpack(PackedBlocks& a, Valid valid) {
  for (JDIMENSION r = 0; r < a.count; ++r) {
    const std::size_t at = static_cast<std::size_t>(a.first + r) * a.blocks_per_row;
    const JCOEF* v = a.values + at * static_cast<std::size_t>(a.kept);
    JBLOCKROW row = a.window[r];
    for (JDIMENSION b = 0; b < a.blocks_per_row; ++b, v += a.kept) {
      JCOEF* block = row[b];
      if (valid == Valid::First) {
        block[0] = v[0];
        continue;
      }
      // Any nonzero value serves for the others: only the kept ones reach
      // the pixels.
      if (valid == Valid::Whole)
        for (int k = 0; k < DCTSIZE2; k += 8)
          std::memcpy(block + k, kOnes.c[a.nonzero[at + b] >> k & 0xFF], sizeof kOnes.c[0]);
      for (int i = 0; i < a.kept; ++i) block[a.positions[i]] = v[i];
    }
  }
  a.valid = valid;
}

std::uint64_t NonzeroBits(const JCOEF* block) {
  std::uint64_t bits = 0;
#if defined(__SSE2__)
  for (int k = 0; k < DCTSIZE2; k += 8) {
    const __m128i eight = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + k));
    const __m128i zero = _mm_cmpeq_epi16(eight, _mm_setzero_si128());
    bits |= static_cast<std::uint64_t>(~_mm_movemask_epi8(_mm_packs_epi16(zero, zero)) & 0xFF) << k;
  }
#else
  for (int k = 0; k < DCTSIZE2; ++k) bits |= static_cast<std::uint64_t>(block[k] != 0) << k;
#endif
  return bits;
}

void Pack(PackedBlocks& a) {
  for (JDIMENSION r = 0; r < a.count; ++r) {
    const std::size_t at = static_cast<std::size_t>(a.first + r) * a.blocks_per_row;
    JCOEF* v = a.values + at * static_cast<std::size_t>(a.kept);
    JBLOCKROW row = a.window[r];
    for (JDIMENSION b = 0; b < a.blocks_per_row; ++b, v += a.kept) {
      const JCOEF* block = row[b];
      if (a.valid == Valid::First) {
        v[0] = block[0];
        continue;
      }
      for (int i = 0; i < a.kept; ++i) v[i] = block[a.positions[i]];
      if (a.valid == Valid::Whole) a.nonzero[at + b] = NonzeroBits(block) & ~a.kept_mask;
    }
  }
  a.dirty = false;
}

jvirt_barray_ptr RequestPacked(j_common_ptr cinfo, int pool, boolean pre_zero, JDIMENSION blocks_per_row,
                               JDIMENSION rows, JDIMENSION max_access) {
  CoefficientStore& s = StoreOf(cinfo);
  // Only the coefficient controller asks for block arrays while decoding,
  // one for each component; anything else gets the library's own.
  if (pool != JPOOL_IMAGE || s.requested >= reinterpret_cast<j_decompress_ptr>(cinfo)->num_components)
    return s.request(cinfo, pool, pre_zero, blocks_per_row, rows, max_access);
  auto* a = static_cast<PackedBlocks*>((*cinfo->mem->alloc_small)(cinfo, pool, sizeof(PackedBlocks)));
  new (a) PackedBlocks;
  a->blocks_per_row = blocks_per_row;
  a->rows = rows;
  a->max_access = max_access;
  a->kept = s.kept[s.requested];
  a->positions = s.positions[s.requested];
  a->kept_mask = s.kept_mask[s.requested];
  s.arrays[s.requested++] = a;
  return reinterpret_cast<jvirt_barray_ptr>(a);
}

void RealizePacked(j_common_ptr cinfo) {
  CoefficientStore& s = StoreOf(cinfo);
  s.realize(cinfo);
  for (int c = 0; c < s.requested; ++c) {
    PackedBlocks& a = *s.arrays[c];
    if (a.values) continue;
    const std::size_t blocks = static_cast<std::size_t>(a.rows) * a.blocks_per_row;
    a.values = static_cast<JCOEF*>(
        (*cinfo->mem->alloc_large)(cinfo, JPOOL_IMAGE, blocks * static_cast<std::size_t>(a.kept) * sizeof(JCOEF)));
    a.nonzero =
        static_cast<std::uint64_t*>((*cinfo->mem->alloc_large)(cinfo, JPOOL_IMAGE, blocks * sizeof(std::uint64_t)));
    std::memset(a.values, 0, blocks * static_cast<std::size_t>(a.kept) * sizeof(JCOEF));
    std::memset(a.nonzero, 0, blocks * sizeof(std::uint64_t));
    a.window = (*cinfo->mem->alloc_barray)(cinfo, JPOOL_IMAGE, a.blocks_per_row, a.max_access);
  }
}

JBLOCKARRAY AccessPacked(j_common_ptr cinfo, jvirt_barray_ptr array, JDIMENSION start, JDIMENSION rows,
                         boolean writable) {
  const CoefficientStore& s = StoreOf(cinfo);
  if (std::find(s.arrays, s.arrays + s.requested, reinterpret_cast<PackedBlocks*>(array)) == s.arrays + s.requested)
    return s.access(cinfo, array, start, rows, writable);
  auto& a = *reinterpret_cast<PackedBlocks*>(array);
  if (!a.values || rows > a.max_access || start >= a.rows || rows > a.rows - start) {
    ERREXIT(cinfo, JERR_BAD_VIRTUAL_ACCESS);
    return nullptr;
  }
  // Reading for the pixels needs the kept coefficients; a scan of the
  // first coefficients only those, and any other scan whole blocks.
  const auto& d = *reinterpret_cast<j_decompress_ptr>(cinfo);
  const Valid need = !writable ? Valid::Kept : d.Se == 0 ? Valid::First : Valid::Whole;
  if (start < a.first || start + rows > a.first + a.count || a.valid < need) {
    if (a.dirty) Pack(a);
    a.first = start;
    a.count = std::min(a.max_access, a.rows - start);
    Unpack(a, need);
  }
  if (writable) a.dirty = true;
  return a.window + (start - a.first);
}

// Installs the packed buffer where it saves memory: a progressive file read
// at a scale whose transforms read at most 36 of a block's coefficients.
// The output sizes are known once the scale is set.
void PackCoefficients(JpegReader& r) {
  jpeg_decompress_struct& cinfo = r.cinfo;
  if (!cinfo.progressive_mode) return;
  jpeg_calc_output_dimensions(&cinfo);
  CoefficientStore& s = r.store;
  int largest = 0;
  for (int c = 0; c < cinfo.num_components; ++c) {
    std::uint8_t rows[DCTSIZE], columns[DCTSIZE];
    const jpeg_component_info& comp = cinfo.comp_info[c];
#if JPEG_LIB_VERSION >= 70
    const int nr = RowsRead(comp.DCT_v_scaled_size, rows), nc = RowsRead(comp.DCT_h_scaled_size, columns);
#else
    const int nr = RowsRead(comp.DCT_scaled_size, rows), nc = RowsRead(comp.DCT_scaled_size, columns);
#endif
    s.kept[c] = 0;
    s.kept_mask[c] = 0;
    for (int i = 0; i < nr; ++i)
      for (int j = 0; j < nc; ++j) {
        const int at = rows[i] * DCTSIZE + columns[j];
        s.positions[c][s.kept[c]++] = static_cast<std::uint8_t>(at);
        s.kept_mask[c] |= std::uint64_t{1} << at;
      }
    largest = std::max(largest, s.kept[c]);
  }
  if (largest > 36) return;
  // Smoothing estimates missing coefficients of a file cut short from its
  // neighbours' others; a complete file is never smoothed.
  cinfo.do_block_smoothing = FALSE;
  s.request = cinfo.mem->request_virt_barray;
  s.realize = cinfo.mem->realize_virt_arrays;
  s.access = cinfo.mem->access_virt_barray;
  cinfo.mem->request_virt_barray = RequestPacked;
  cinfo.mem->realize_virt_arrays = RealizePacked;
  cinfo.mem->access_virt_barray = AccessPacked;
}

// The library's error_exit hook, which must not return. It formats the message while the error
// data is still there, then jumps to the setjmp in JpegRun, which returns false.
[[noreturn]] void JpegError(j_common_ptr cinfo) {
  auto* r = static_cast<JpegReader*>(cinfo->client_data);
  cinfo->err->format_message(cinfo, r->message);
  std::longjmp(r->jump, 1);
}

// A warning (data cut short, a corrupt scan) is damage too.
void JpegMessage(j_common_ptr cinfo, int level) {
  // The library passes -1 for a warning and 0 or more for trace messages; the latter are ignored.
  if (level < 0) JpegError(cinfo);
}

// Everything with a destructor lives outside this function's frame, so a
// jump back from the library skips none.
bool JpegRun(JpegReader& r, std::span<const std::uint8_t> bytes, bool header_only, int box_w, int box_h,
             Raster& out, std::vector<std::uint8_t>& row) {
  if (setjmp(r.jump)) return false;
  jpeg_create_decompress(&r.cinfo);
  r.created = true;
  jpeg_mem_src(&r.cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
  jpeg_save_markers(&r.cinfo, JPEG_APP0 + 2, 0xFFFF);
  jpeg_save_markers(&r.cinfo, JPEG_APP0 + 14, 0xFFFF);
  jpeg_read_header(&r.cinfo, TRUE);
  out.width = static_cast<int>(r.cinfo.image_width);
  out.height = static_cast<int>(r.cinfo.image_height);
  if (header_only) return true;
  CheckSize("JPEG", out.width, out.height);
  JOCTET* icc = nullptr;
  unsigned icc_size = 0;
  if (jpeg_read_icc_profile(&r.cinfo, &icc, &icc_size) && icc) {
    out.icc.assign(icc, icc + icc_size);
    std::free(icc);
  }
  const bool cmyk = r.cinfo.jpeg_color_space == JCS_CMYK || r.cinfo.jpeg_color_space == JCS_YCCK;
  r.cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
  if (box_w > 0 && box_h > 0) {
    // The box in stored terms, then the smallest eighth still covering the
    // picture fitted into it.
    const bool turned = out.orientation >= 5;
    int fw = 0, fh = 0;
    FitInside(out.width, out.height, turned ? box_h : box_w, turned ? box_w : box_h, fw, fh);
    for (unsigned num = 1; num <= 8; ++num) {
      const long sw = (static_cast<long>(out.width) * num + 7) / 8, sh = (static_cast<long>(out.height) * num + 7) / 8;
      if (sw >= fw && sh >= fh) {
        r.cinfo.scale_num = num;
        r.cinfo.scale_denom = 8;
        break;
      }
    }
  }
  PackCoefficients(r);
  jpeg_start_decompress(&r.cinfo);
  out.width = static_cast<int>(r.cinfo.output_width);
  out.height = static_cast<int>(r.cinfo.output_height);
  out.rgba = NewPixels(out.width, out.height);
  if (cmyk) {
    row.resize(static_cast<std::size_t>(out.width) * 4);
    // Photoshop writes CMYK inverted (0 is full ink) and says so with an
    // Adobe segment; the profile's numbers expect ink amounts.
    bool adobe = r.cinfo.saw_Adobe_marker;
    while (r.cinfo.output_scanline < r.cinfo.output_height) {
      const int y = static_cast<int>(r.cinfo.output_scanline);
      JSAMPROW rows[1] = {row.data()};
      jpeg_read_scanlines(&r.cinfo, rows, 1);
      std::uint8_t* to = out.Row(y);
      for (int x = 0; x < out.width; ++x) {
        std::uint8_t* p = row.data() + x * 4;
        if (adobe) {
          for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(255 - p[i]);
        }
        // Kept as ink amounts for the profile; made RGB below when there is none.
        std::memcpy(to + x * 4, p, 4);
      }
    }
    out.kind = "CMYK JPEG";
  } else {
    while (r.cinfo.output_scanline < r.cinfo.output_height) {
      JSAMPROW rows[1] = {out.Row(static_cast<int>(r.cinfo.output_scanline))};
      jpeg_read_scanlines(&r.cinfo, rows, 1);
    }
  }
  jpeg_finish_decompress(&r.cinfo);
  return true;
}

// The box is a hint for shrinking during decoding; 0 in either side means full size. The pixels
// come back as stored, with the orientation beside them for a later step to apply.
Raster DecodeJpegRaster(std::span<const std::uint8_t> bytes, int box_w, int box_h) {
  auto reader = std::make_unique<JpegReader>();
  reader->cinfo.err = jpeg_std_error(&reader->errors);
  reader->errors.error_exit = JpegError;
  reader->errors.emit_message = JpegMessage;
  // Lets the error hook find the reader again from the library's own struct.
  reader->cinfo.client_data = reader.get();
  Raster out;
  out.kind = "JPEG";
  // Must be set before JpegRun, which needs it to decide whether to swap the box.
  out.orientation = imaging::JpegOrientation(bytes);
  std::vector<std::uint8_t> row;
  if (!JpegRun(*reader, bytes, false, box_w, box_h, out, row))
    Fail(std::string("damaged JPEG: ") + reader->message);
  // Done outside JpegRun, so no jump can cross it. The kind is then set back, since the pixels are
  // RGB from here on.
  if (out.kind == "CMYK JPEG") CmykToRgb(out);
  out.kind = "JPEG";
  return out;
}

// ---- PNG ----------------------------------------------------------------

struct PngReader {
  png_structp png = nullptr;
  png_infop info = nullptr;
  std::span<const std::uint8_t> bytes;
  // Read position in `bytes`. It does not pass their end, so the subtraction in PngRead cannot
  // wrap.
  std::size_t at = 0;
  std::string message;
  ~PngReader() {
    if (png) png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
  }
};

void PngRead(png_structp png, png_bytep into, png_size_t size) {
  auto* r = static_cast<PngReader*>(png_get_io_ptr(png));
  // libpng expects exactly `size` bytes or an error. png_error does not return, so the copy below
  // is not reached for a short file.
  if (size > r->bytes.size() - r->at) png_error(png, "the file is cut short");
  std::memcpy(into, r->bytes.data() + r->at, size);
  r->at += size;
}

void PngFail(png_structp png, png_const_charp message) {
  // The text is copied into the reader before the jump, since the library's pointer need not stay
  // valid after it.
  static_cast<PngReader*>(png_get_error_ptr(png))->message = message;
  png_longjmp(png, 1);
}
// Unlike JPEG warnings, those of libpng do not make a picture damaged. They are dropped here and
// kept off stderr.
void PngWarn(png_structp, png_const_charp) {}

bool PngRun(PngReader& r, bool header_only, Raster& out, std::vector<png_bytep>& rows) {
  if (setjmp(png_jmpbuf(r.png))) return false;
  png_set_read_fn(r.png, &r, PngRead);
  png_set_user_limits(r.png, 0x7fffffff, 0x7fffffff);
  png_read_info(r.png, r.info);
  png_uint_32 w = 0, h = 0;
  int depth = 0, type = 0;
  png_get_IHDR(r.png, r.info, &w, &h, &depth, &type, nullptr, nullptr, nullptr);
  out.width = static_cast<int>(w);
  out.height = static_cast<int>(h);
  if (header_only) return true;
  CheckSize("PNG", w, h);
  png_charp name = nullptr;
  int compression = 0;
  png_bytep profile = nullptr;
  png_uint_32 profile_size = 0;
  int intent = 0;
  if (png_get_iCCP(r.png, r.info, &name, &compression, &profile, &profile_size) && profile) {
    out.icc.assign(profile, profile + profile_size);
  } else if (!png_get_sRGB(r.png, r.info, &intent)) {
    double gamma = 0;
    double c[8] = {};
    const bool has_gamma = png_get_gAMA(r.png, r.info, &gamma) != 0;
    const bool has_chrm = png_get_cHRM(r.png, r.info, &c[0], &c[1], &c[2], &c[3], &c[4], &c[5], &c[6], &c[7]) != 0;
    const bool srgb_gamma = !has_gamma || (gamma > 0.4500 && gamma < 0.4600);
    // Writers that leave the sRGB chunk out write its stand-ins instead,
    // gamma 45455 with sRGB's own chromaticities (as the PNG standard asks
    // of them): that pair is sRGB, not a picture in another space.
    static constexpr double kSrgbChromaticities[8] = {0.3127, 0.3290, 0.64, 0.33, 0.30, 0.60, 0.15, 0.06};
    const bool srgb_chrm = !has_chrm || std::equal(c, c + 8, kSrgbChromaticities,
                                                   [](double a, double b) { return std::abs(a - b) < 0.001; });
    if (has_gamma && gamma > 0 && !(srgb_gamma && srgb_chrm)) out.icc = RgbProfile(gamma, has_chrm ? c : nullptr);
  }
  png_set_expand(r.png);
  png_set_strip_16(r.png);
  png_set_gray_to_rgb(r.png);
  png_set_add_alpha(r.png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(r.png);
  png_read_update_info(r.png, r.info);
  out.rgba = NewPixels(out.width, out.height);
  rows.resize(static_cast<std::size_t>(out.height));
  for (int y = 0; y < out.height; ++y) rows[static_cast<std::size_t>(y)] = out.Row(y);
  png_read_image(r.png, rows.data());
  png_read_end(r.png, nullptr);
  return true;
}

Raster DecodePngRaster(std::span<const std::uint8_t> bytes, bool header_only = false) {
  if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) Fail("not a PNG file");
  try {
    imaging::CheckPngChunks(bytes);
  } catch (const imaging::DecodeError& e) {
    Fail(e.what());
  }
  auto reader = std::make_unique<PngReader>();
  reader->bytes = bytes;
  reader->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, reader.get(), PngFail, PngWarn);
  if (!reader->png) Fail("out of memory");
  reader->info = png_create_info_struct(reader->png);
  if (!reader->info) Fail("out of memory");
  Raster out;
  out.kind = "PNG";
  std::vector<png_bytep> rows;
  if (!PngRun(*reader, header_only, out, rows)) Fail("damaged PNG: " + reader->message);
  if (!header_only) out.alpha = AnyTransparent(out);
  return out;
}

// ---- the player's own kinds through its decoders --------------------------

Raster FromPicture(const imaging::Picture& p, const std::string& kind) {
  Raster out;
  out.kind = kind;
  out.width = p.Width();
  out.height = p.Height();
  out.rgba = NewPixels(out.width, out.height);
  for (int y = 0; y < out.height; ++y) {
    const gfx::Pixel* from = p.pixels.Row(y);
    std::uint8_t* to = out.Row(y);
    for (int x = 0; x < out.width; ++x) {
      // Goes through the channel accessors so that the byte order of gfx::Pixel does not matter
      // here.
      to[x * 4] = static_cast<std::uint8_t>(gfx::RedOf(from[x]));
      to[x * 4 + 1] = static_cast<std::uint8_t>(gfx::GreenOf(from[x]));
      to[x * 4 + 2] = static_cast<std::uint8_t>(gfx::BlueOf(from[x]));
      to[x * 4 + 3] = p.Alpha(x, y);
    }
  }
  // Opaque() spares the scan for pictures already known to have no transparency.
  out.alpha = !p.Opaque() && AnyTransparent(out);
  return out;
}

// Turns the player's DecodeError into the PictureError the other decoders throw, so callers handle
// one kind of failure.
Raster DecodeWithPlayer(std::span<const std::uint8_t> bytes, const char* ext, const std::string& kind) {
  try {
    return FromPicture(imaging::DecodePicture(ext, bytes), kind);
  } catch (const imaging::DecodeError& e) {
    Fail("damaged " + kind + ": " + e.what());
  }
}

// ---- WebP ---------------------------------------------------------------

#ifdef GS_HAVE_WEBP
struct WebpDemux {
  // The demuxer and its iterators point into the caller's bytes. The flags record which iterators
  // were filled, and these are released before the demuxer they came from.
  WebPDemuxer* d = nullptr;
  WebPIterator frame{};
  bool has_frame = false;
  WebPChunkIterator chunk{};
  bool has_chunk = false;
  ~WebpDemux() {
    if (has_chunk) WebPDemuxReleaseChunkIterator(&chunk);
    if (has_frame) WebPDemuxReleaseIterator(&frame);
    if (d) WebPDemuxDelete(d);
  }
};

Raster DecodeWebpRaster(std::span<const std::uint8_t> bytes, bool header_only) {
  Raster out;
  out.kind = "WebP";
  WebPData data{bytes.data(), bytes.size()};
  WebpDemux dm;
  dm.d = WebPDemux(&data);
  if (!dm.d) Fail("damaged WebP: not a WebP file, or cut short");
  // The canvas size, which is what the header-only path reports.
  out.width = static_cast<int>(WebPDemuxGetI(dm.d, WEBP_FF_CANVAS_WIDTH));
  out.height = static_cast<int>(WebPDemuxGetI(dm.d, WEBP_FF_CANVAS_HEIGHT));
  if (header_only) return out;
  CheckSize("WebP", out.width, out.height);
  // An animation gives its first frame.
  if (!WebPDemuxGetFrame(dm.d, 1, &dm.frame)) Fail("damaged WebP: no picture in it");
  // Set only after success, so the destructor does not release an iterator that was not filled.
  // Frames and chunks are numbered from 1.
  dm.has_frame = true;
  if (WebPDemuxGetChunk(dm.d, "ICCP", 1, &dm.chunk)) {
    dm.has_chunk = true;
    out.icc.assign(dm.chunk.chunk.bytes, dm.chunk.chunk.bytes + dm.chunk.chunk.size);
  }
  int w = 0, h = 0;
  if (!WebPGetInfo(dm.frame.fragment.bytes, dm.frame.fragment.size, &w, &h)) Fail("damaged WebP: unreadable frame");
  // The frame's bitstream carries a size of its own, which may differ from the canvas, so it is
  // checked again before it sizes the buffer.
  CheckSize("WebP", w, h);
  out.width = w;
  out.height = h;
  out.rgba = NewPixels(w, h);
  // The last argument is the row stride, w * 4, which matches the unpadded rows of NewPixels.
  if (!WebPDecodeRGBAInto(dm.frame.fragment.bytes, dm.frame.fragment.size, out.rgba.data(), out.rgba.size(), w * 4))
    Fail("damaged WebP: the picture data cannot be decoded");
  out.alpha = dm.frame.has_alpha && AnyTransparent(out);
  return out;
}
#endif

// ---- TIFF ---------------------------------------------------------------

#ifdef GS_HAVE_TIFF
struct TiffMemory {
  // Stands in for a file: the callbacks below get this object as their handle, and the error
  // handler stores its message in it.
  std::span<const std::uint8_t> bytes;
  toff_t at = 0;
  std::string message;
};

tsize_t TiffRead(thandle_t h, tdata_t into, tsize_t size) {
  auto* m = static_cast<TiffMemory*>(h);
  // Seeking past the end is allowed, so the position may lie beyond the bytes. That reads as
  // nothing, and it keeps the subtraction below from wrapping.
  if (size <= 0 || m->at >= m->bytes.size()) return 0;
  // Less than the size of the bytes, so it fits a size_t also where toff_t
  // is wider (32-bit Windows).
  const auto left = static_cast<std::size_t>(m->bytes.size() - m->at);
  const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(size), left);
  std::memcpy(into, m->bytes.data() + m->at, n);
  m->at += n;
  return static_cast<tsize_t>(n);
}
tsize_t TiffWrite(thandle_t, tdata_t, tsize_t) { return 0; }
toff_t TiffSeek(thandle_t h, toff_t offset, int whence) {
  auto* m = static_cast<TiffMemory*>(h);
  // SEEK_SET falls to the last case and counts from 0. The new position is not limited here;
  // TiffRead deals with one past the end.
  toff_t base = whence == SEEK_CUR ? m->at : whence == SEEK_END ? m->bytes.size() : 0;
  m->at = base + offset;
  return m->at;
}
int TiffClose(thandle_t) { return 0; }
toff_t TiffSize(thandle_t h) { return static_cast<TiffMemory*>(h)->bytes.size(); }
// 0 says mapping is not available, so the library reads through TiffRead.
int TiffMap(thandle_t, tdata_t*, toff_t*) { return 0; }
void TiffUnmap(thandle_t, tdata_t, toff_t) {}

int TiffErrorHandler(TIFF*, void* user, const char*, const char* format, va_list args) {
  auto* m = static_cast<TiffMemory*>(user);
  char text[256];
  std::vsnprintf(text, sizeof text, format, args);
  // Keeps the first error, which is nearest to the cause; later ones tend to follow from it.
  // Returning 1 stops the library from calling its global handler too.
  if (m->message.empty()) m->message = text;
  return 1;
}
int TiffWarningHandler(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct TiffCloser {
  void operator()(TIFF* t) const { TIFFClose(t); }
};
struct OptionsFree {
  void operator()(TIFFOpenOptions* o) const { TIFFOpenOptionsFree(o); }
};

Raster DecodeTiffRaster(std::span<const std::uint8_t> bytes, bool header_only) {
  Raster out;
  out.kind = "TIFF";
  // Declared before `tif`, so it is destroyed after it: TIFFClose still calls back with this
  // handle.
  TiffMemory memory{bytes, 0, {}};
  std::unique_ptr<TIFFOpenOptions, OptionsFree> options(TIFFOpenOptionsAlloc());
  TIFFOpenOptionsSetErrorHandlerExtR(options.get(), TiffErrorHandler, &memory);
  TIFFOpenOptionsSetWarningHandlerExtR(options.get(), TiffWarningHandler, &memory);
  // The library's own buffers (strips, tiles) stay within the pixel bound.
  TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), static_cast<tmsize_t>(kMaxSourcePixels * 4));
  std::unique_ptr<TIFF, TiffCloser> tif(TIFFClientOpenExt("memory", "rm", &memory, TiffRead, TiffWrite, TiffSeek,
                                                          TiffClose, TiffSize, TiffMap, TiffUnmap, options.get()));
  if (!tif) Fail("damaged TIFF: " + (memory.message.empty() ? std::string("not a TIFF file") : memory.message));
  std::uint32_t w = 0, h = 0;
  TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &w);
  TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &h);
  std::uint16_t orientation = 1;
  TIFFGetFieldDefaulted(tif.get(), TIFFTAG_ORIENTATION, &orientation);
  // Capped so that the conversion to int cannot go negative: 4000000000 becomes 2147483647.
  // CheckSize below gets the uncapped values.
  out.width = static_cast<int>(std::min<std::uint32_t>(w, 0x7fffffff));
  out.height = static_cast<int>(std::min<std::uint32_t>(h, 0x7fffffff));
  // Values outside 1 to 8 are not defined and are taken as upright.
  out.orientation = orientation >= 1 && orientation <= 8 ? orientation : 1;
  if (header_only) return out;
  CheckSize("TIFF", w, h);
  std::uint32_t icc_size = 0;
  void* icc = nullptr;
  // The profile's memory belongs to the open TIFF, so it is copied while `tif` is alive.
  if (TIFFGetField(tif.get(), TIFFTAG_ICCPROFILE, &icc_size, &icc) && icc && icc_size > 0)
    out.icc.assign(static_cast<std::uint8_t*>(icc), static_cast<std::uint8_t*>(icc) + icc_size);
  char why[1024] = {};
  if (!TIFFRGBAImageOK(tif.get(), why)) Fail(std::string("TIFF of a kind that cannot be read: ") + why);
  TIFFRGBAImage image{};
  // The 0 tells the library to carry on after a read error, so success alone proves little; the
  // check after TIFFRGBAImageGet looks at the stored message too.
  if (!TIFFRGBAImageBegin(&image, tif.get(), 0, why)) Fail(std::string("damaged TIFF: ") + why);
  // The rows as stored; the orientation is applied with the others' later.
  image.req_orientation = image.orientation;
  out.rgba = NewPixels(out.width, out.height);
  // The library packs each pixel into a 32-bit word with red in the lowest byte, which on a
  // little-endian machine lies in memory as R, G, B, A.
  const int ok = TIFFRGBAImageGet(&image, reinterpret_cast<std::uint32_t*>(out.rgba.data()), w, h);
  TIFFRGBAImageEnd(&image);
  if (!ok || !memory.message.empty())
    Fail("damaged TIFF: " + (memory.message.empty() ? std::string("the picture data cannot be read") : memory.message));
  // The library gives rows bottom to top for its default orientation.
  if (image.req_orientation == ORIENTATION_TOPLEFT || image.req_orientation == ORIENTATION_TOPRIGHT ||
      image.req_orientation == ORIENTATION_LEFTTOP || image.req_orientation == ORIENTATION_RIGHTTOP) {
    // already top-down
  }
  // CMYK TIFFs come through the library's plain formula; a CMYK profile
  // does not describe the RGB result.
  std::uint16_t photometric = 0;
  TIFFGetFieldDefaulted(tif.get(), TIFFTAG_PHOTOMETRIC, &photometric);
  if (photometric == PHOTOMETRIC_SEPARATED) out.icc.clear();
  out.alpha = AnyTransparent(out);
  return out;
}
#endif

// ---- HEIF and AVIF --------------------------------------------------------

#ifdef GS_HAVE_HEIF
struct HeifHolder {
  // Each pointer is filled as decoding proceeds, and the destructor frees what exists, the context
  // last, since the handle came from it.
  heif_context* ctx = nullptr;
  heif_image_handle* handle = nullptr;
  heif_image* image = nullptr;
  heif_decoding_options* options = nullptr;
  ~HeifHolder() {
    if (options) heif_decoding_options_free(options);
    if (image) heif_image_release(image);
    if (handle) heif_image_handle_release(handle);
    if (ctx) heif_context_free(ctx);
  }
};

// Phones and AVIF encoders name the colour space with code points (ITU-T
// H.273) instead of a profile: primaries other than sRGB's (Display P3 on
// phones) become a profile with the sRGB curve. Of the curves, the sRGB one
// and the video ones (BT.709, BT.601, BT.2020, which viewers show with the
// sRGB curve as well) are taken; PQ and HLG are high dynamic range, which
// an 8-bit sRGB picture cannot hold, and stay as decoded.
std::vector<std::uint8_t> NclxProfile(const heif_image_handle* handle) {
  heif_color_profile_nclx* nclx = nullptr;
  // No colour description, or one that cannot be read, gives an empty profile and is not an error.
  if (heif_image_handle_get_nclx_color_profile(handle, &nclx).code != heif_error_Ok || !nclx) return {};
  std::unique_ptr<heif_color_profile_nclx, void (*)(heif_color_profile_nclx*)> held(nclx, heif_nclx_color_profile_free);
  const int primaries = nclx->color_primaries;
  const int curve = nclx->transfer_characteristics;
  const bool srgb_primaries = primaries == heif_color_primaries_ITU_R_BT_709_5 ||
                              primaries == heif_color_primaries_unspecified;
  const bool srgb_like_curve = curve == heif_transfer_characteristic_IEC_61966_2_1 ||
                               curve == heif_transfer_characteristic_ITU_R_BT_709_5 ||
                               curve == heif_transfer_characteristic_ITU_R_BT_601_6 ||
                               curve == heif_transfer_characteristic_ITU_R_BT_2020_2_10bit ||
                               curve == heif_transfer_characteristic_ITU_R_BT_2020_2_12bit ||
                               curve == heif_transfer_characteristic_unspecified;
  // An empty result means no conversion: the primaries are sRGB's or not stated, or the curve is
  // one not taken here.
  if (srgb_primaries || !srgb_like_curve) return {};
  // White, red, green, blue, each as x and y: the same order the PNG reader passes from cHRM.
  // Gamma 0 asks RgbProfile for the sRGB curve in place of a power curve.
  const double c[8] = {nclx->color_primary_white_x, nclx->color_primary_white_y, nclx->color_primary_red_x,
                       nclx->color_primary_red_y,   nclx->color_primary_green_x, nclx->color_primary_green_y,
                       nclx->color_primary_blue_x,  nclx->color_primary_blue_y};
  return RgbProfile(0, c);
}

Raster DecodeHeifRaster(std::span<const std::uint8_t> bytes, bool header_only) {
  Raster out;
  // The main brand ends at byte 12 of the file, so shorter input is not examined and goes by HEIF
  // until the library refuses it.
  out.kind = bytes.size() >= 12 && heif_main_brand(bytes.data(), 12) == heif_avif ? "AVIF" : "HEIF";
  HeifHolder h;
  h.ctx = heif_context_alloc();
  if (!h.ctx) Fail("out of memory");
  heif_context_set_maximum_image_size_limit(h.ctx, static_cast<int>(kMaxSourceSide));
  // The context refers to the caller's bytes without copying them, so they must stay in place
  // until the holder is destroyed.
  heif_error e = heif_context_read_from_memory_without_copy(h.ctx, bytes.data(), bytes.size(), nullptr);
  if (e.code != heif_error_Ok) Fail("damaged " + out.kind + ": " + e.message);
  e = heif_context_get_primary_image_handle(h.ctx, &h.handle);
  if (e.code != heif_error_Ok) Fail("damaged " + out.kind + ": " + e.message);
  // Rotation and mirroring are applied by the decoder; the size is the
  // upright one.
  out.width = heif_image_handle_get_width(h.handle);
  out.height = heif_image_handle_get_height(h.handle);
  if (header_only) return out;
  CheckSize("HEIF", out.width, out.height);
  const heif_color_profile_type profile = heif_image_handle_get_color_profile_type(h.handle);
  if (profile == heif_color_profile_type_prof || profile == heif_color_profile_type_rICC) {
    out.icc.resize(heif_image_handle_get_raw_color_profile_size(h.handle));
    // A profile that cannot be read is dropped and the picture is still decoded.
    if (!out.icc.empty() && heif_image_handle_get_raw_color_profile(h.handle, out.icc.data()).code != heif_error_Ok)
      out.icc.clear();
  } else if (profile == heif_color_profile_type_nclx) {
    out.icc = NclxProfile(h.handle);
  }
  h.options = heif_decoding_options_alloc();
  e = heif_decode_image(h.handle, &h.image, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, h.options);
  if (e.code != heif_error_Ok) Fail("damaged " + out.kind + ": " + e.message);
  const int w = heif_image_get_width(h.image, heif_channel_interleaved);
  const int hh = heif_image_get_height(h.image, heif_channel_interleaved);
  // The decoded image is measured again, since the copy below must follow its real size and not
  // the one announced by the handle.
  CheckSize("HEIF", w, hh);
  int stride = 0;
  const std::uint8_t* data = heif_image_get_plane_readonly(h.image, heif_channel_interleaved, &stride);
  if (!data) Fail("damaged HEIF: no picture data");
  out.width = w;
  out.height = hh;
  out.rgba = NewPixels(w, hh);
  for (int y = 0; y < hh; ++y)
    std::memcpy(out.Row(y), data + static_cast<std::ptrdiff_t>(y) * stride, static_cast<std::size_t>(w) * 4);
  out.alpha = heif_image_handle_has_alpha_channel(h.handle) && AnyTransparent(out);
  return out;
}
#endif

// ---- JPEG XL --------------------------------------------------------------

#ifdef GS_HAVE_JXL
struct JxlHolder {
  JxlDecoder* d = nullptr;
  ~JxlHolder() {
    if (d) JxlDecoderDestroy(d);
  }
};

// The decoder runs as a loop of events: basic info first, then colour, then the request for a
// buffer, then the full image. Each branch relies on what the earlier ones put into `out`.
Raster DecodeJxlRaster(std::span<const std::uint8_t> bytes, bool header_only) {
  Raster out;
  out.kind = "JPEG XL";
  JxlHolder h;
  h.d = JxlDecoderCreate(nullptr);
  if (!h.d) Fail("out of memory");
  JxlDecoderSubscribeEvents(h.d, JXL_DEC_BASIC_INFO | JXL_DEC_COLOR_ENCODING | JXL_DEC_FULL_IMAGE);
  JxlDecoderSetInput(h.d, bytes.data(), bytes.size());
  JxlDecoderCloseInput(h.d);
  // Four 8-bit channels and alignment 0, so rows have no padding and the library's buffer size
  // must equal that of NewPixels.
  const JxlPixelFormat format{4, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
  bool have_image = false;
  for (;;) {
    const JxlDecoderStatus status = JxlDecoderProcessInput(h.d);
    if (status == JXL_DEC_ERROR) Fail("damaged JPEG XL: the file cannot be decoded");
    // All bytes were handed over at once, so a wish for more means the file ends too early.
    if (status == JXL_DEC_NEED_MORE_INPUT) Fail("damaged JPEG XL: the file is cut short");
    if (status == JXL_DEC_BASIC_INFO) {
      JxlBasicInfo info{};
      if (JxlDecoderGetBasicInfo(h.d, &info) != JXL_DEC_SUCCESS) Fail("damaged JPEG XL: no header");
      // The decoder turns the picture upright; the size is the upright one.
      const bool turned = info.orientation >= JXL_ORIENT_TRANSPOSE;
      out.width = static_cast<int>(std::min<std::uint32_t>(turned ? info.ysize : info.xsize, 0x7fffffff));
      out.height = static_cast<int>(std::min<std::uint32_t>(turned ? info.xsize : info.ysize, 0x7fffffff));
      if (header_only) return out;
      CheckSize("JPEG XL", out.width, out.height);
      out.alpha = info.alpha_bits > 0;
    } else if (status == JXL_DEC_COLOR_ENCODING) {
      std::size_t size = 0;
      // Asks for the profile of the pixels as they are delivered, which may differ from that of
      // the original picture.
      if (JxlDecoderGetICCProfileSize(h.d, nullptr, JXL_COLOR_PROFILE_TARGET_DATA, &size) == JXL_DEC_SUCCESS &&
          size > 0) {
        out.icc.resize(size);
        if (JxlDecoderGetColorAsICCProfile(h.d, nullptr, JXL_COLOR_PROFILE_TARGET_DATA, out.icc.data(), size) !=
            JXL_DEC_SUCCESS)
          out.icc.clear();
        // An sRGB profile is dropped here, so the raster looks like one that came without a
        // profile.
        if (!out.icc.empty() && IsSrgbProfile(out.icc)) out.icc.clear();
      }
    } else if (status == JXL_DEC_NEED_IMAGE_OUT_BUFFER) {
      std::size_t size = 0;
      if (JxlDecoderImageOutBufferSize(h.d, &format, &size) != JXL_DEC_SUCCESS) Fail("damaged JPEG XL");
      out.rgba = NewPixels(out.width, out.height);
      // The decoder will fill `size` bytes, so a buffer of another size is refused before it is
      // handed over.
      if (size != out.rgba.size()) Fail("damaged JPEG XL: the picture data does not match its size");
      if (JxlDecoderSetImageOutBuffer(h.d, &format, out.rgba.data(), out.rgba.size()) != JXL_DEC_SUCCESS)
        Fail("damaged JPEG XL");
    } else if (status == JXL_DEC_FULL_IMAGE) {
      have_image = true;
      // Stops at the first complete image, so an animation gives its first frame.
      break;
    } else if (status == JXL_DEC_SUCCESS) {
      // The end of the file; reached without a full image, it leads to the failure below.
      break;
    }
  }
  if (!have_image) Fail("damaged JPEG XL: no picture in it");
  // Until here `alpha` meant that the file has an alpha channel; now it means that some pixel uses
  // it.
  out.alpha = out.alpha && AnyTransparent(out);
  return out;
}
#endif

// Reached through the default cases when the format is known by its extension but its library was
// not compiled in.
[[noreturn]] void NotInThisBuild(const std::string& kind) {
  Fail(kind + " pictures cannot be read by " + kThisBuild + "; convert the picture to JPEG or PNG first");
}

}  // namespace

// Goes by the extension alone and does not look at the contents. One leading dot is dropped and A
// to Z are lowered without regard to the locale, so ".JPG" becomes "jpg" and gives Jpeg. An empty
// extension gives Unknown.
Format FormatOf(const std::string& ext_in) {
  std::string ext = ext_in;
  if (!ext.empty() && ext[0] == '.') ext.erase(0, 1);
  for (char& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  if (ext == "bmp") return Format::Bmp;
  if (ext == "ico") return Format::Ico;
  if (ext == "gif") return Format::Gif;
  if (ext == "jpg" || ext == "jpeg") return Format::Jpeg;
  if (ext == "png") return Format::Png;
  if (ext == "wmf" || ext == "emf") return Format::Metafile;
  if (ext == "heic" || ext == "heif" || ext == "avif" || ext == "hif") return Format::Heif;
  if (ext == "webp") return Format::Webp;
  if (ext == "tif" || ext == "tiff") return Format::Tiff;
  if (ext == "jxl") return Format::Jxl;
  return Format::Unknown;
}

// The broad name by extension. A decoder may know better: ReadPictureHeader prefers the raster's
// own kind, such as AVIF for a file listed under HEIF.
std::string KindOf(Format format) {
  switch (format) {
    case Format::Bmp: return "BMP";
    case Format::Ico: return "ICO";
    case Format::Gif: return "GIF";
    case Format::Jpeg: return "JPEG";
    case Format::Png: return "PNG";
    case Format::Metafile: return "metafile";
    case Format::Heif: return "HEIF";
    case Format::Webp: return "WebP";
    case Format::Tiff: return "TIFF";
    case Format::Jxl: return "JPEG XL";
    case Format::Unknown: break;
  }
  return "";
}

// Shrinks to fit and keeps the proportions; it does not enlarge. A box side of 0 or less means no
// limit, and the size comes back unchanged.
void FitInside(int width, int height, int box_width, int box_height, int& out_width, int& out_height) {
  out_width = width;
  out_height = height;
  if (box_width <= 0 || box_height <= 0 || (width <= box_width && height <= box_height)) return;
  // The side that limits first fills the box; the other is rounded to the
  // nearest pixel, at least one.
  if (static_cast<std::int64_t>(width) * box_height >= static_cast<std::int64_t>(height) * box_width) {
    out_width = box_width;
    // Doubling both parts and adding `width` rounds to nearest in whole numbers. 1000 x 333 in 500
    // x 500: (333000 + 1000) / 2000 = 167, for an exact 166.5.
    out_height = static_cast<int>((static_cast<std::int64_t>(height) * box_width * 2 + width) / (2 * std::int64_t{width}));
  } else {
    out_height = box_height;
    out_width = static_cast<int>((static_cast<std::int64_t>(width) * box_height * 2 + height) / (2 * std::int64_t{height}));
  }
  // A very long, thin picture could round to 0 on its short side.
  if (out_width < 1) out_width = 1;
  if (out_height < 1) out_height = 1;
}

// Gives the size without decoding pixels where the format allows it. Width and height are as
// stored for JPEG and TIFF, with the orientation beside them; HEIF and JPEG XL already report the
// upright size.
PictureHeader ReadPictureHeader(std::span<const std::uint8_t> bytes, Format format) {
  PictureHeader header;
  header.kind = KindOf(format);
  Raster r;
  switch (format) {
    case Format::Jpeg: {
      auto reader = std::make_unique<JpegReader>();
      reader->cinfo.err = jpeg_std_error(&reader->errors);
      reader->errors.error_exit = JpegError;
      reader->errors.emit_message = JpegMessage;
      reader->cinfo.client_data = reader.get();
      std::vector<std::uint8_t> row;
      if (!JpegRun(*reader, bytes, true, 0, 0, r, row)) Fail(std::string("damaged JPEG: ") + reader->message);
      // Set after the run, unlike in DecodeJpegRaster, because without a box JpegRun does not need
      // it.
      r.orientation = imaging::JpegOrientation(bytes);
      break;
    }
    case Format::Png: r = DecodePngRaster(bytes, true); break;
#ifdef GS_HAVE_WEBP
    case Format::Webp: r = DecodeWebpRaster(bytes, true); break;
#endif
#ifdef GS_HAVE_TIFF
    case Format::Tiff: r = DecodeTiffRaster(bytes, true); break;
#endif
#ifdef GS_HAVE_HEIF
    case Format::Heif: r = DecodeHeifRaster(bytes, true); break;
#endif
#ifdef GS_HAVE_JXL
    case Format::Jxl: r = DecodeJxlRaster(bytes, true); break;
#endif
    case Format::Bmp:
    case Format::Ico:
    case Format::Gif: {
      // The player's decoders check their sizes themselves; these kinds are
      // read whole.
      const Raster full = DecodeRaster(bytes, format);
      r.width = full.width;
      r.height = full.height;
      break;
    }
    case Format::Metafile: Fail("a metafile has no pixels to prepare");
    case Format::Unknown: Fail("not a picture");
    default: NotInThisBuild(header.kind);
  }
  // BMP, ICO and GIF copy just the size into `r`, so its kind is empty there and the name from
  // KindOf stays.
  if (!r.kind.empty()) header.kind = r.kind;
  // The header-only paths return before their own size check, so this one covers them all.
  CheckSize(header.kind, r.width, r.height);
  header.width = r.width;
  header.height = r.height;
  header.orientation = r.orientation;
  return header;
}

// The box matters to JPEG alone, which may come back reduced but still covering the fitted size;
// the other kinds come back at full size. Callers must therefore use the raster's own width and
// height.
Raster DecodeRaster(std::span<const std::uint8_t> bytes, Format format, int box_width, int box_height) {
  switch (format) {
    case Format::Jpeg: return DecodeJpegRaster(bytes, box_width, box_height);
    case Format::Png: return DecodePngRaster(bytes);
    case Format::Bmp: return DecodeWithPlayer(bytes, "bmp", "BMP");
    case Format::Ico: return DecodeWithPlayer(bytes, "ico", "ICO");
    case Format::Gif: return DecodeWithPlayer(bytes, "gif", "GIF");
#ifdef GS_HAVE_WEBP
    case Format::Webp: return DecodeWebpRaster(bytes, false);
#endif
#ifdef GS_HAVE_TIFF
    case Format::Tiff: return DecodeTiffRaster(bytes, false);
#endif
#ifdef GS_HAVE_HEIF
    case Format::Heif: return DecodeHeifRaster(bytes, false);
#endif
#ifdef GS_HAVE_JXL
    case Format::Jxl: return DecodeJxlRaster(bytes, false);
#endif
    case Format::Metafile: Fail("a metafile has no pixels to prepare");
    case Format::Unknown: Fail("not a picture");
    // Formats whose case was left out by the preprocessor land here.
    default: NotInThisBuild(KindOf(format));
  }
}

}  // namespace gs::authoring
