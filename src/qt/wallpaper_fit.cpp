/*
 * Reads the two desktop values into one fit, then expresses that fit as GNOME's word or Plasma's
 * number. The values are compared as exact strings, so an empty or unknown one ends up centred.
 */
#include "qt/wallpaper_fit.h"

namespace gs::qt {

WallpaperFit FitFromDesktopValues(const std::string& style, const std::string& tile) {
  if (tile == "1") return WallpaperFit::Tiled;
  if (style == "2") return WallpaperFit::Stretched;
  return WallpaperFit::Centred;
}

const char* GnomePictureOptions(WallpaperFit fit) {
  switch (fit) {
    case WallpaperFit::Stretched: return "stretched";
    case WallpaperFit::Tiled: return "wallpaper";
    case WallpaperFit::Centred: break;
  }
  return "centered";
}

int PlasmaFillMode(WallpaperFit fit) {
  switch (fit) {
    case WallpaperFit::Stretched: return 0;
    case WallpaperFit::Tiled: return 3;
    case WallpaperFit::Centred: break;
  }
  return 6;
}

// The config group is selected before the write, since writeConfig stores into the desktop's
// current group.
std::string PlasmaFillModeScript(WallpaperFit fit) {
  return "var all = desktops(); for (var i = 0; i < all.length; ++i) { var d = all[i]; "
         "d.currentConfigGroup = ['Wallpaper', 'org.kde.image', 'General']; d.writeConfig('FillMode', " +
         std::to_string(PlasmaFillMode(fit)) + "); }";
}

}  // namespace gs::qt
