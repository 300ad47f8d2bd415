#pragma once
// The still picture of the preview inside the Display Properties monitor.
#include <string>

#include "platform/files.h"
#include "platform/platform.h"

namespace gs::slideshow {

// Reads the header of `program`, copies the stored preview bitmap out to
// TempFolder + "SSIMG.BMP", stretches it over the whole of `image` and
// removes the copy again. Nothing is drawn when the file carries no payload
// or no preview picture, or when the picture cannot be read.
void LoadPreviewImage(platform::FileSystem& files, const std::string& program,
                      platform::ImageControl& image);

}  // namespace gs::slideshow
