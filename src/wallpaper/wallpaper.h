#pragma once
// Making a picture the desktop wallpaper.
#include <string>

#include "platform/files.h"
#include "platform/platform.h"
#include "platform/registry.h"

namespace gs::wallpaper {

// WindowsFolder + "\Screen Saver Wallpaper.bmp" (with the platform's
// separator).
std::string WallpaperFile(const std::string& windows_folder);

// Turns the picture file `picture` into the wallpaper file `target`: a
// bitmap file is copied byte for byte, any other picture is decoded and
// written as a bitmap of its own size. Errors reach the caller.
void WriteWallpaperFile(platform::FileSystem& files, const std::string& picture,
                        const std::string& target, const imaging::MetafileHook& metafiles = {});

// Writes the five desktop values under "Control Panel\Desktop" (centred, or
// stretched when `stretched`) and tells the system to take them up.
void WriteWallpaperSettings(platform::Registry& registry, platform::Shell& shell, const std::string& path,
                            bool stretched);

}  // namespace gs::wallpaper
