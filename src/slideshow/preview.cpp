/*
 * Finds the preview bitmap stored in a saver program, copies it to a temporary file, decodes it
 * and stretches it over an image control, which is left undrawn when the payload or the picture
 * cannot be read.
 */
#include "slideshow/preview.h"

#include <exception>

#include "gfx/canvas.h"
#include "imaging/bmp.h"
#include "payload/byte_io.h"
#include "payload/extract.h"
#include "payload/reader.h"

namespace gs::slideshow {

void LoadPreviewImage(platform::FileSystem& files, const std::string& program,
                      platform::ImageControl& image) {
  payload::TempFiles temp(files);
  try {
    payload::PayloadHeader header;
    {
      payload::FileSource source(files.OpenRead(program));
      header = payload::ReadHeader(source);
    }
    // Nothing has been extracted yet, so returning here leaves no temporary copy to retry.
    if (header.PreviewSize <= 0) return;
    const payload::Layout layout = payload::MakeLayout(header);
    gfx::Bitmap picture;
    {
      // The picture is in memory once the copy goes.
      const auto copy = payload::TempCopy::Extract(temp, program, files.TempFolder() + payload::kPreviewTempName,
                                                   static_cast<std::int32_t>(layout.payload_start),
                                                   header.PreviewSize);
      picture = imaging::DecodeBmp(platform::ReadWholeFile(files, copy.Path()));
    }
    gfx::Bitmap& screen = image.Picture();
    gfx::Canvas(screen).StretchCopy({0, 0, image.Width(), image.Height()}, picture, picture.Bounds());
    image.Invalidate({0, 0, image.Width(), image.Height()});
  } catch (const std::exception&) {
    // No payload, no preview or a damaged one: the window stays black.
  }
  // Reached after a caught failure too, because `temp` is declared outside the try block and
  // outlives it.
  temp.RetryLeftovers();
}

}  // namespace gs::slideshow
