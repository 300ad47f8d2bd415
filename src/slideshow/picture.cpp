#include "slideshow/picture.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "imaging/bmp.h"

namespace gs::slideshow {

gfx::Bitmap LoadPictureFile(const std::string& path) {
  std::string ext = std::filesystem::path(path).extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (ext == ".bmp") return imaging::ReadBmpFile(path);
  throw imaging::DecodeError("no decoder for the picture " + path);
}

void DrawPicture(gfx::Canvas& canvas, const gfx::Bitmap& picture, const gfx::Rect& dest) {
  if (dest.Width() == picture.Width() && dest.Height() == picture.Height()) {
    canvas.Copy(dest.left, dest.top, picture, picture.Bounds());
  } else {
    canvas.StretchCopy(dest, picture, picture.Bounds());
  }
}

}  // namespace gs::slideshow
