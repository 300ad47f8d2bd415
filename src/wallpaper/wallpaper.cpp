/*
 * Makes a picture the desktop wallpaper in two separate stages, first a file and then the settings
 * that point to it. The install function tries the Windows folder and falls back to the user's
 * data folder, and hands back the path it used, which the caller passes on to the settings
 * function. Both attempts go through the same writer, which builds the file under a temporary name
 * and renames it at the end. No state is kept between calls.
 */
#include "wallpaper/wallpaper.h"

#include <algorithm>
#include <cctype>

#include "imaging/bmp.h"
#include "slideshow/picture.h"

namespace gs::wallpaper {

std::string WallpaperFile(const std::string& windows_folder) {
  return platform::JoinPath(windows_folder, "Screen Saver Wallpaper.bmp");
}

void WriteWallpaperFile(platform::FileSystem& files, const std::string& picture,
                        const std::string& target, const imaging::MetafileHook& metafiles) {
  // Lower-cased so that "PHOTO.BMP" also takes the copying path; the choice rests on the name
  // alone, not on the file's contents.
  std::string ext = platform::FileExtension(picture);
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  std::vector<std::uint8_t> bytes;
  if (ext != ".bmp") {
    const imaging::Picture decoded = slideshow::LoadPictureFile(files, picture, metafiles);
    gfx::Bitmap bitmap(decoded.Width(), decoded.Height());
    gfx::Canvas canvas(bitmap);
    slideshow::DrawPicture(canvas, decoded, bitmap.Bounds());
    bytes = imaging::EncodeBmp24(bitmap);
  }
  const std::string partial = target + ".part";
  try {
    if (ext == ".bmp") {
      platform::CopyFile(files, picture, partial);
    } else {
      auto out = files.CreateReplacing(partial);
      out->Write(bytes);
      out->Close();
    }
    files.Rename(partial, target);
  } catch (...) {
    // A failed clean-up is swallowed here so that the rethrow below still reports the error that
    // stopped the write.
    try {
      files.DeleteIfExists(partial);
    } catch (const std::exception&) {
    }
    throw;
  }
}

std::string InstallWallpaperFile(platform::FileSystem& files, const std::string& picture,
                                 const imaging::MetafileHook& metafiles) {
  try {
    const std::string target = WallpaperFile(files.WindowsFolder());
    WriteWallpaperFile(files, picture, target, metafiles);
    return target;
  } catch (const std::exception&) {
    const std::string target = WallpaperFile(files.UserDataFolder());
    WriteWallpaperFile(files, picture, target, metafiles);
    return target;
  }
}

// The key lives in an inner block, so it is released before the shell is asked to apply the
// values.
void WriteWallpaperSettings(platform::Registry& registry, platform::Shell& shell, const std::string& path,
                            bool stretched) {
  {
    auto key = registry.OpenCurrentUser("Control Panel\\Desktop", true);
    if (!key) throw platform::RegistryError("cannot open Control Panel\\Desktop");
    key->WriteString("Wallpaper", path);
    key->WriteString("TileWallpaper", "0");
    key->WriteString("WallpaperStyle", stretched ? "2" : "0");
    key->WriteString("WallpaperOriginX", "0");
    key->WriteString("WallpaperOriginY", "0");
  }
  shell.ApplyDesktopWallpaper();
}

}  // namespace gs::wallpaper
