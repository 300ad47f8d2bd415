#include "imaging/jpeg.h"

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
  // Four bytes B, G, R, X per pixel: the memory order of gfx::Pixel.
  cinfo.out_color_space = JCS_EXT_BGRX;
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
  state.out.Resize(width, height);
  std::memcpy(state.out.Row(0), state.first_row.data(), state.first_row.size() * sizeof(gfx::Pixel));
  while (cinfo.output_scanline < cinfo.output_height) {
    row = reinterpret_cast<JSAMPROW>(state.out.Row(static_cast<int>(cinfo.output_scanline)));
    if (jpeg_read_scanlines(&cinfo, &row, 1) != 1) {
      state.failure = "the JPEG data is cut short";
      return true;
    }
  }
  jpeg_finish_decompress(&cinfo);
  return true;
}

}  // namespace

gfx::Bitmap DecodeJpeg(std::span<const std::uint8_t> bytes) {
  if (bytes.size() > ULONG_MAX) throw DecodeError("the JPEG file is too large");
  JpegState state;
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
  return std::move(state.out);
}

}  // namespace gs::imaging
