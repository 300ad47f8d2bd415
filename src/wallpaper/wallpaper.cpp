#include "wallpaper/wallpaper.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "imaging/bmp.h"
#include "slideshow/picture.h"

namespace gs::wallpaper {

std::string WallpaperFile(const std::string& windows_folder) {
  return (std::filesystem::path(windows_folder) / "Screen Saver Wallpaper.bmp").string();
}

void WriteWallpaperFile(platform::FileSystem& files, const std::string& picture,
                        const std::string& target, const imaging::MetafileHook& metafiles) {
  std::string ext = std::filesystem::path(picture).extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (ext == ".bmp") {
    // The copy's result is not looked at: the desktop values are written
    // either way.
    try {
      platform::CopyFile(files, picture, target);
    } catch (const platform::FileError&) {
    }
    return;
  }
  const imaging::Picture decoded = slideshow::LoadPictureFile(files, picture, metafiles);
  gfx::Bitmap bitmap(decoded.Width(), decoded.Height());
  gfx::Canvas canvas(bitmap);
  slideshow::DrawPicture(canvas, decoded, bitmap.Bounds());
  const std::vector<std::uint8_t> bytes = imaging::EncodeBmp24(bitmap);
  auto out = files.CreateReplacing(target);
  out->Write(bytes);
  out->Close();
}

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
