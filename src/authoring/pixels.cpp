// Shrinking, turning, colour conversion and encoding of prepared pictures.
#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>

#include <jpeglib.h>
#include <png.h>
#ifdef GS_HAVE_LCMS
#include <lcms2.h>
#endif

#include "authoring/prepare.h"
#include "authoring/raster.h"

namespace gs::authoring {

namespace {

// One output pixel's share of the input along an axis: the input pixels
// from `first` on, each with the part of it the output pixel covers.
struct Taps {
  std::vector<int> first;
  std::vector<int> count;
  std::vector<float> weight;  // count[i] entries for output i, summing to 1
  // Where output i's entries begin in `weight`; needed because the counts can differ from one
  // output to the next.
  std::vector<std::size_t> at;
};

// Cuts the input axis into `out` equal spans and weights each input pixel by its overlap with the
// span. For 5 to 2 the scale is 2.5: output 0 takes pixels 0, 1, 2 with weights 0.4, 0.4, 0.2, and
// output 1 takes pixels 2, 3, 4 with 0.2, 0.4, 0.4. `out` must be above 0.
Taps AreaTaps(int in, int out) {
  Taps t;
  const double scale = static_cast<double>(in) / out;
  for (int o = 0; o < out; ++o) {
    const double from = o * scale, to = (o + 1) * scale;
    const int i0 = static_cast<int>(std::floor(from));
    // Rounding can put the last span's end a hair above `in`, which ceil would turn into one pixel
    // too many; min keeps the index inside the row.
    const int i1 = std::min(in, static_cast<int>(std::ceil(to)));
    t.first.push_back(i0);
    t.count.push_back(i1 - i0);
    t.at.push_back(t.weight.size());
    for (int i = i0; i < i1; ++i) {
      const double covered = std::min<double>(i + 1, to) - std::max<double>(i, from);
      t.weight.push_back(static_cast<float>(covered / scale));
    }
  }
  return t;
}

// CMYK to RGB by the textbook formula, in place, for pictures without a
// usable profile.
void PlainCmykToRgb(std::vector<std::uint8_t>& cmyk) {
  // Four bytes a pixel, so the buffer's size must be a multiple of 4.
  for (std::size_t i = 0; i < cmyk.size(); i += 4) {
    std::uint8_t* p = cmyk.data() + i;
    // K is read before the loop and its byte overwritten after it, since the same byte becomes the
    // alpha.
    const unsigned k = 255u - p[3];
    // Adding 127 rounds to the nearest value: ink 55 under K 155 has k = 100, and (200 * 100 +
    // 127) / 255 gives 78.
    for (int c = 0; c < 3; ++c) p[c] = static_cast<std::uint8_t>(((255u - p[c]) * k + 127) / 255);
    p[3] = 255;
  }
}

}  // namespace

// Averages by area in two passes: each input row is reduced along x into hrow, then the rows an
// output row covers are summed by weight into acc. Floats are kept until the end, so rounding to
// bytes happens once.
Raster Shrink(Raster in, int width, int height) {
  if (width == in.width && height == in.height) return in;
  Raster out;
  out.width = width;
  out.height = height;
  out.alpha = in.alpha;
  out.icc = in.icc;
  out.orientation = in.orientation;
  out.kind = in.kind;
  out.rgba.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  const Taps tx = AreaTaps(in.width, width), ty = AreaTaps(in.height, height);
  const std::size_t row_floats = static_cast<std::size_t>(width) * 4;
  std::vector<float> hrow(row_floats), acc(row_floats);
  // The input row now held in hrow, -1 for none. Output rows that meet inside an input row both
  // need it: going from 5 rows to 2, row 2 ends the first and starts the second, and is reduced
  // once.
  int cached = -1;
  // One input row reduced along x; with alpha, colours are weighted by
  // their opacity so that transparent pixels lend no colour.
  auto reduce = [&](int y) {
    const std::uint8_t* src = in.Row(y);
    for (int o = 0; o < width; ++o) {
      float r = 0, g = 0, b = 0, a = 0;
      const float* w = tx.weight.data() + tx.at[static_cast<std::size_t>(o)];
      const std::uint8_t* p = src + static_cast<std::size_t>(tx.first[static_cast<std::size_t>(o)]) * 4;
      const int n = tx.count[static_cast<std::size_t>(o)];
      if (in.alpha) {
        for (int k = 0; k < n; ++k, p += 4) {
          // From here on r, g and b hold colour times alpha, and `a` the averaged alpha; the
          // output loop divides the one by the other.
          const float wa = w[k] * p[3];
          r += wa * p[0];
          g += wa * p[1];
          b += wa * p[2];
          a += wa;
        }
      } else {
        for (int k = 0; k < n; ++k, p += 4) {
          r += w[k] * p[0];
          g += w[k] * p[1];
          b += w[k] * p[2];
        }
        a = 255;
      }
      float* h = hrow.data() + static_cast<std::size_t>(o) * 4;
      h[0] = r;
      h[1] = g;
      h[2] = b;
      h[3] = a;
    }
  };
  for (int y = 0; y < height; ++y) {
    std::fill(acc.begin(), acc.end(), 0.0f);
    const float* w = ty.weight.data() + ty.at[static_cast<std::size_t>(y)];
    const int first = ty.first[static_cast<std::size_t>(y)], n = ty.count[static_cast<std::size_t>(y)];
    for (int k = 0; k < n; ++k) {
      if (cached != first + k) {
        reduce(first + k);
        cached = first + k;
      }
      const float wk = w[k];
      for (std::size_t i = 0; i < row_floats; ++i) acc[i] += wk * hrow[i];
    }
    std::uint8_t* to = out.Row(y);
    for (int x = 0; x < width; ++x) {
      const float* a = acc.data() + static_cast<std::size_t>(x) * 4;
      if (in.alpha) {
        const float alpha = a[3];
        // Undoes the weighting by alpha. An opaque pixel of red 200 averaged with a fully
        // transparent one gives a sum of 25500 and an alpha of 127.5, hence red 200 again at alpha
        // 128. Where all is transparent the factor is 0, which gives black and avoids a division
        // by zero.
        const float unweight = alpha > 0 ? 1.0f / alpha : 0.0f;
        for (int c = 0; c < 3; ++c)
          to[x * 4 + c] = static_cast<std::uint8_t>(std::clamp(a[c] * unweight + 0.5f, 0.0f, 255.0f));
        to[x * 4 + 3] = static_cast<std::uint8_t>(std::clamp(alpha + 0.5f, 0.0f, 255.0f));
      } else {
        // Adding 0.5 makes the cast round to nearest; the clamp catches sums that rounding or the
        // 0.5 carries past 255.
        for (int c = 0; c < 3; ++c) to[x * 4 + c] = static_cast<std::uint8_t>(std::clamp(a[c] + 0.5f, 0.0f, 255.0f));
        to[x * 4 + 3] = 255;
      }
    }
  }
  return out;
}

// Each pixel of the result is read from a start pixel of the source and
// steps along it as the result's x and y grow.
Raster Upright(Raster in) {
  // Signed, because the steps below can be negative.
  const std::ptrdiff_t w = in.width, h = in.height;
  struct Walk {
    // x0, y0 is the source pixel that lands at the result's top left; xdx, ydx move it for one
    // step right in the result, xdy, ydy for one step down.
    std::ptrdiff_t x0, y0, xdx, ydx, xdy, ydy;
  };
  Walk k{};
  switch (in.orientation) {
    case 2: k = {w - 1, 0, -1, 0, 0, 1}; break;
    case 3: k = {w - 1, h - 1, -1, 0, 0, -1}; break;
    case 4: k = {0, h - 1, 1, 0, 0, -1}; break;
    case 5: k = {0, 0, 0, 1, 1, 0}; break;
    // For a source 3 wide and 2 high, the result is 2 wide and 3 high. Its top row reads source
    // pixels (0, 1) and (0, 0), the left column from the bottom up, and the next row does the same
    // for column 1.
    case 6: k = {0, h - 1, 0, -1, 1, 0}; break;
    case 7: k = {w - 1, h - 1, 0, -1, -1, 0}; break;
    case 8: k = {w - 1, 0, 0, 1, -1, 0}; break;
    // Orientation 1 and values outside 1 to 8 leave the pixels alone, and the field is set to 1.
    default: in.orientation = 1; return in;
  }
  // Orientations 5 to 8 exchange rows and columns, so width and height swap.
  const bool turned = in.orientation >= 5;
  Raster out;
  out.width = static_cast<int>(turned ? h : w);
  out.height = static_cast<int>(turned ? w : h);
  out.alpha = in.alpha;
  out.icc = std::move(in.icc);
  out.kind = in.kind;
  out.rgba.resize(in.rgba.size());
  // Whole pixels of four bytes, moved as one.
  const std::uint8_t* src = in.rgba.data();
  // Byte offsets in the source for one step right and one step down in the result. With
  // orientation 6 and width 3, step_x is -12, one source row up, and step_y is 4, one pixel right.
  const std::ptrdiff_t step_x = (k.xdx + k.ydx * w) * 4, step_y = (k.xdy + k.ydy * w) * 4;
  for (int y = 0; y < out.height; ++y) {
    const std::uint8_t* from = src + (k.x0 + k.y0 * w) * 4 + step_y * y;
    std::uint8_t* to = out.Row(y);
    for (int x = 0; x < out.width; ++x, from += step_x, to += 4) std::memcpy(to, from, 4);
  }
  return out;
}

#ifdef GS_HAVE_LCMS

// ---- colour ---------------------------------------------------------------

namespace {

// Little CMS handles are plain void pointers, so a unique_ptr with this deleter can own one and
// close it on each early return.
struct ProfileCloser {
  void operator()(void* p) const {
    if (p) cmsCloseProfile(p);
  }
};
using Profile = std::unique_ptr<void, ProfileCloser>;
struct TransformCloser {
  void operator()(void* t) const {
    if (t) cmsDeleteTransform(t);
  }
};
using Transform = std::unique_ptr<void, TransformCloser>;

// Little CMS reports errors through one global handler; a profile it
// cannot read is simply not used, so its complaints are silenced once.
void Quiet() {
  static std::once_flag once;
  std::call_once(once, [] { cmsSetLogErrorHandler([](cmsContext, cmsUInt32Number, const char*) {}); });
}

// Null when Little CMS cannot read the bytes; the callers test for that before they use the
// profile.
Profile Open(std::span<const std::uint8_t> icc) {
  Quiet();
  return Profile(cmsOpenProfileFromMem(icc.data(), static_cast<cmsUInt32Number>(icc.size())));
}

}  // namespace

// Goes by the profile's English description, not by its curves or primaries. A description that
// mentions scRGB is turned down even if sRGB stands in it too.
bool IsSrgbProfile(std::span<const std::uint8_t> icc) {
  Profile p = Open(icc);
  if (!p) return false;
  if (cmsGetColorSpace(p.get()) != cmsSigRgbData) return false;
  char name[256] = {};
  cmsGetProfileInfoASCII(p.get(), cmsInfoDescription, "en", "US", name, sizeof name);
  const std::string description = name;
  return description.find("sRGB") != std::string::npos && description.find("scRGB") == std::string::npos;
}

// `c` is null or eight numbers: x and y of white, red, green and blue in turn. Null picks the sRGB
// primaries with their white point, and a gamma of 0 or less the sRGB curve. `gamma` is the
// encoding exponent, so the curve takes its inverse: 0.45455 becomes about 2.2. Failure gives an
// empty vector.
std::vector<std::uint8_t> RgbProfile(double gamma, const double* c) {
  Quiet();
  cmsCIExyY white{0.3127, 0.3290, 1.0};
  cmsCIExyYTRIPLE primaries{{0.64, 0.33, 1.0}, {0.30, 0.60, 1.0}, {0.15, 0.06, 1.0}};
  if (c) {
    white = {c[0], c[1], 1.0};
    primaries = {{c[2], c[3], 1.0}, {c[4], c[5], 1.0}, {c[6], c[7], 1.0}};
  }
  // IEC 61966-2-1: Y = ((X + 0.055) / 1.055)^2.4 above 0.04045, X / 12.92 below.
  static constexpr double kSrgbCurve[5] = {2.4, 1.0 / 1.055, 0.055 / 1.055, 1.0 / 12.92, 0.04045};
  std::unique_ptr<cmsToneCurve, void (*)(cmsToneCurve*)> curve(
      gamma > 0 ? cmsBuildGamma(nullptr, 1.0 / gamma) : cmsBuildParametricToneCurve(nullptr, 4, kSrgbCurve),
      cmsFreeToneCurve);
  if (!curve) return {};
  // The three channels share one curve, which is freed once, by its unique_ptr.
  cmsToneCurve* curves[3] = {curve.get(), curve.get(), curve.get()};
  Profile p(cmsCreateRGBProfile(&white, &primaries, curves));
  if (!p) return {};
  cmsUInt32Number size = 0;
  // With a null buffer the call just reports the size needed; the second call writes the bytes.
  if (!cmsSaveProfileToMem(p.get(), nullptr, &size) || size == 0) return {};
  std::vector<std::uint8_t> bytes(size);
  if (!cmsSaveProfileToMem(p.get(), bytes.data(), &size)) return {};
  return bytes;
}

// Converts the pixels in place and returns true when the transform was run. False means the pixel
// values are untouched, though the profile is gone in that case too.
bool ToSrgb(Raster& raster) {
  if (raster.icc.empty()) return false;
  Profile from = Open(raster.icc);
  // The opened profile works on its own copy of the bytes, so the vector can be emptied while
  // `from` is still needed.
  raster.icc.clear();
  if (!from || cmsGetColorSpace(from.get()) != cmsSigRgbData) return false;
  char name[256] = {};
  cmsGetProfileInfoASCII(from.get(), cmsInfoDescription, "en", "US", name, sizeof name);
  if (std::string(name).find("sRGB") != std::string::npos) return false;
  Profile to(cmsCreate_sRGBProfile());
  // The transform computes three colour channels; the flag makes it carry the fourth byte, alpha,
  // through unchanged.
  Transform t(cmsCreateTransform(from.get(), TYPE_RGBA_8, to.get(), TYPE_RGBA_8, INTENT_PERCEPTUAL,
                                 cmsFLAGS_COPY_ALPHA));
  if (!t) return false;
  const std::size_t pixels = raster.rgba.size() / 4;
  // In slices, so that the work stays in cache.
  constexpr std::size_t kSlice = 1 << 16;
  // The last slice takes what is left: 100000 pixels go as 65536 and 34464.
  for (std::size_t at = 0; at < pixels; at += kSlice) {
    const auto n = static_cast<cmsUInt32Number>(std::min(kSlice, pixels - at));
    // Source and target may be the same memory because both formats take four bytes a pixel.
    cmsDoTransform(t.get(), raster.rgba.data() + at * 4, raster.rgba.data() + at * 4, n);
  }
  return true;
}

// On entry the rgba buffer holds C, M, Y, K; on return R, G, B and 255. The embedded profile is
// used if it opens, is a CMYK one and yields a transform; in other cases the plain formula steps
// in. The profile is dropped either way, as it described the ink values that are now gone.
void CmykToRgb(Raster& raster) {
  bool done = false;
  if (!raster.icc.empty()) {
    Profile from = Open(raster.icc);
    if (from && cmsGetColorSpace(from.get()) == cmsSigCmykData) {
      Profile to(cmsCreate_sRGBProfile());
      Transform t(cmsCreateTransform(from.get(), TYPE_CMYK_8, to.get(), TYPE_RGBA_8, INTENT_PERCEPTUAL, 0));
      if (t) {
        std::vector<std::uint8_t> rgba(raster.rgba.size());
        const std::size_t pixels = raster.rgba.size() / 4;
        constexpr std::size_t kSlice = 1 << 16;
        for (std::size_t at = 0; at < pixels; at += kSlice) {
          const auto n = static_cast<cmsUInt32Number>(std::min(kSlice, pixels - at));
          cmsDoTransform(t.get(), raster.rgba.data() + at * 4, rgba.data() + at * 4, n);
        }
        // Without the copy flag the transform leaves the fourth byte as the vector set it, 0,
        // which would make the picture transparent.
        for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
        raster.rgba = std::move(rgba);
        done = true;
      }
    }
  }
  if (!done) PlainCmykToRgb(raster.rgba);
  raster.icc.clear();
  raster.alpha = false;
}

#else  // no Little CMS in this build

// Without a colour library the numbers stay as they are, as every viewer
// without colour management shows them; CMYK still becomes RGB.
bool IsSrgbProfile(std::span<const std::uint8_t>) { return false; }
// Empty is also what the Little CMS variant returns on failure, so callers can treat both builds
// alike.
std::vector<std::uint8_t> RgbProfile(double, const double*) { return {}; }
// Keeps the contract of the other variant: the profile is dropped, and false says that no pixel
// changed.
bool ToSrgb(Raster& raster) {
  raster.icc.clear();
  return false;
}
void CmykToRgb(Raster& raster) {
  PlainCmykToRgb(raster.rgba);
  raster.icc.clear();
  raster.alpha = false;
}

#endif

// ---- encoders -------------------------------------------------------------

namespace {

// Holds what must outlive a longjmp out of JpegEncode, so that the destructor can release it after
// success and failure alike. `created` records that there is a compressor to destroy. The buffer
// is allocated by libjpeg with malloc, hence free.
struct JpegWriter {
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr errors{};
  std::jmp_buf jump{};
  char message[JMSG_LENGTH_MAX] = {};
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  bool created = false;
  ~JpegWriter() {
    if (created) jpeg_destroy_compress(&cinfo);
    std::free(buffer);
  }
};

// libjpeg requires that its error handler does not return. The text is formatted before the jump,
// while the error state is at hand, and client_data must point to the JpegWriter.
[[noreturn]] void WriterError(j_common_ptr cinfo) {
  auto* w = static_cast<JpegWriter*>(cinfo->client_data);
  cinfo->err->format_message(cinfo, w->message);
  std::longjmp(w->jump, 1);
}

bool JpegEncode(JpegWriter& w, const Raster& r, int quality, const std::string& comment) {
  // WriterError's longjmp comes back here with 1. Create no object with a destructor further down
  // in this function, since the jump would skip its destruction.
  if (setjmp(w.jump)) return false;
  // This call clears the struct but keeps err and client_data, which EncodeJpeg has set before.
  jpeg_create_compress(&w.cinfo);
  w.created = true;
  jpeg_mem_dest(&w.cinfo, &w.buffer, &w.size);
  w.cinfo.image_width = static_cast<JDIMENSION>(r.width);
  w.cinfo.image_height = static_cast<JDIMENSION>(r.height);
  w.cinfo.input_components = 4;
  // Reads four bytes a pixel and ignores the fourth, so alpha is dropped, not blended. The
  // constant is an extension of libjpeg-turbo.
  w.cinfo.in_color_space = JCS_EXT_RGBX;
  // The defaults depend on the input colour space, so that is set before; they also reset the
  // quality tables, so the quality is set after.
  jpeg_set_defaults(&w.cinfo);
  jpeg_set_quality(&w.cinfo, quality, TRUE);
  jpeg_start_compress(&w.cinfo, TRUE);
  // Extra markers have to come after the start of compression and before the first scanline. One
  // marker holds at most 65533 bytes; a longer comment ends in WriterError.
  jpeg_write_marker(&w.cinfo, JPEG_COM, reinterpret_cast<const JOCTET*>(comment.data()),
                    static_cast<unsigned>(comment.size()));
  while (w.cinfo.next_scanline < w.cinfo.image_height) {
    JSAMPROW row[1] = {const_cast<JSAMPROW>(r.Row(static_cast<int>(w.cinfo.next_scanline)))};
    jpeg_write_scanlines(&w.cinfo, row, 1);
  }
  // Flushes the remaining data; `buffer` and `size` describe the finished file from here on.
  jpeg_finish_compress(&w.cinfo);
  return true;
}

// Owns the libpng structs and the output, again outside the function that longjmp leaves. The info
// struct may be missing if its creation failed, so it is passed on just when present.
struct PngWriter {
  png_structp png = nullptr;
  png_infop info = nullptr;
  std::vector<std::uint8_t> bytes;
  std::string message;
  ~PngWriter() {
    if (png) png_destroy_write_struct(&png, info ? &info : nullptr);
  }
};

void PngWrite(png_structp png, png_bytep data, png_size_t size) {
  auto* w = static_cast<PngWriter*>(png_get_io_ptr(png));
  w->bytes.insert(w->bytes.end(), data, data + size);
}
// Nothing is buffered, but the function must be there: given null, libpng falls back to its own
// flush, which takes the io pointer for a FILE.
void PngFlush(png_structp) {}
// libpng does not allow its error function to return, so the message is saved and control jumps to
// PngEncode's setjmp.
void PngWriteFail(png_structp png, png_const_charp message) {
  static_cast<PngWriter*>(png_get_error_ptr(png))->message = message;
  png_longjmp(png, 1);
}

// `rows` belongs to the caller because a longjmp would skip the destructor of a vector created
// here.
bool PngEncode(PngWriter& w, const Raster& r, const std::string& comment, std::vector<png_bytep>& rows) {
  if (setjmp(png_jmpbuf(w.png))) return false;
  png_set_write_fn(w.png, &w, PngWrite, PngFlush);
  png_set_IHDR(w.png, w.info, static_cast<png_uint_32>(r.width), static_cast<png_uint_32>(r.height), 8,
               PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_text text{};
  text.compression = PNG_TEXT_COMPRESSION_NONE;
  text.key = const_cast<png_charp>("Comment");
  text.text = const_cast<png_charp>(comment.c_str());
  // Set before png_write_info, so that the comment is written ahead of the pixels.
  png_set_text(w.png, w.info, &text, 1);
  png_write_info(w.png, w.info);
  rows.resize(static_cast<std::size_t>(r.height));
  for (int y = 0; y < r.height; ++y) rows[static_cast<std::size_t>(y)] = const_cast<png_bytep>(r.Row(y));
  // Takes pointers to all rows at once; they point into the raster, so no pixels are copied.
  png_write_image(w.png, rows.data());
  png_write_end(w.png, nullptr);
  return true;
}

}  // namespace

std::vector<std::uint8_t> EncodeJpeg(const Raster& raster, int quality, const std::string& comment) {
  auto w = std::make_unique<JpegWriter>();
  // The error handler and client_data must be in place before JpegEncode, since creating the
  // compressor can already report an error.
  w->cinfo.err = jpeg_std_error(&w->errors);
  w->errors.error_exit = WriterError;
  w->cinfo.client_data = w.get();
  if (!JpegEncode(*w, raster, quality, comment)) throw PictureError(std::string("cannot write JPEG: ") + w->message);
  return std::vector<std::uint8_t>(w->buffer, w->buffer + w->size);
}

std::vector<std::uint8_t> EncodePng(const Raster& raster, const std::string& comment) {
  auto w = std::make_unique<PngWriter>();
  w->png = png_create_write_struct(PNG_LIBPNG_VER_STRING, w.get(), PngWriteFail, nullptr);
  if (!w->png) throw PictureError("out of memory");
  w->info = png_create_info_struct(w->png);
  if (!w->info) throw PictureError("out of memory");
  std::vector<png_bytep> rows;
  if (!PngEncode(*w, raster, comment, rows)) throw PictureError("cannot write PNG: " + w->message);
  // `bytes` is a member, not a local variable, so without the move it would be copied.
  return std::move(w->bytes);
}

}  // namespace gs::authoring
