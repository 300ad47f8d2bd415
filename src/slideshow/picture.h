#pragma once
// Loading a picture file by its extension, and drawing it fitted.
#include <string>

#include "gfx/canvas.h"
#include "imaging/picture.h"
#include "platform/files.h"

namespace gs::slideshow {

// The decoder is chosen by the file's extension, without regard to case.
// Throws when the file cannot be read, the extension has no decoder or the
// contents are damaged.
// With a `shown` size, a large photo may be decoded smaller (never below
// that size); its natural size stays what fitting is worked out from.
imaging::Picture LoadPictureFile(platform::FileSystem& files, const std::string& path,
                                 const imaging::MetafileHook& metafiles = {}, imaging::ShownSize shown = {});

// Draws `picture` into `dest`, scaled when the sizes differ; transparent
// parts let what is below show through.
void DrawPicture(gfx::Canvas& canvas, const imaging::Picture& picture, const gfx::Rect& dest);

}  // namespace gs::slideshow
