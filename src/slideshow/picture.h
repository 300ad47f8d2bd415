#pragma once
// Loading a picture file by its extension, and drawing it fitted.
#include <string>

#include "gfx/bitmap.h"
#include "gfx/canvas.h"

namespace gs::slideshow {

// The decoder is chosen by the file's extension, without regard to case.
// Throws (imaging::DecodeError or std::runtime_error) when the extension has
// no decoder or the contents are damaged.
gfx::Bitmap LoadPictureFile(const std::string& path);

// Draws `picture` into `dest`: a same-size copy when the sizes agree, a
// scaled copy otherwise.
void DrawPicture(gfx::Canvas& canvas, const gfx::Bitmap& picture, const gfx::Rect& dest);

}  // namespace gs::slideshow
