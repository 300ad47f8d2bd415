/*
 * Reads a picture file whole into memory before decoding it by extension, and passes drawing on to
 * the imaging code, which does the scaling and takes its arguments in another order.
 */
#include "slideshow/picture.h"


namespace gs::slideshow {

imaging::Picture LoadPictureFile(platform::FileSystem& files, const std::string& path,
                                 const imaging::MetafileHook& metafiles, imaging::ShownSize shown) {
  const std::string ext = platform::FileExtension(path);
  const std::vector<std::uint8_t> bytes = platform::ReadWholeFile(files, path);
  return imaging::DecodePicture(ext, bytes, metafiles, shown);
}

void DrawPicture(gfx::Canvas& canvas, const imaging::Picture& picture, const gfx::Rect& dest) {
  imaging::DrawPicture(canvas, dest, picture);
}

}  // namespace gs::slideshow
