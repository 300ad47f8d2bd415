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
// written as a bitmap of its own size. The file is written whole under a
// name of its own beside `target` and then takes its place, so a failed or
// partial write never replaces a good file. Errors reach the caller.
void WriteWallpaperFile(platform::FileSystem& files, const std::string& picture,
                        const std::string& target, const imaging::MetafileHook& metafiles = {});

// Writes the wallpaper file into the Windows folder where this user may,
// else into the user's own data folder (ordinary users cannot write the
// Windows folder on current systems), and returns where it went. Throws
// when neither works.
std::string InstallWallpaperFile(platform::FileSystem& files, const std::string& picture,
                                 const imaging::MetafileHook& metafiles = {});

// Writes the five desktop values under "Control Panel\Desktop" (centred, or
// stretched when `stretched`) and tells the system to take them up.
void WriteWallpaperSettings(platform::Registry& registry, platform::Shell& shell, const std::string& path,
                            bool stretched);

}  // namespace gs::wallpaper
