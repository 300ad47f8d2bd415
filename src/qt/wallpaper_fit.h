#pragma once
// How the desktop places the wallpaper, from the values the core writes
// under "Control Panel\Desktop", in the words of the Linux desktops' own
// settings. Plain C++, so the mapping is tested without a desktop.
#include <string>

namespace gs::qt {

enum class WallpaperFit { Centred, Stretched, Tiled };

// "TileWallpaper" "1" tiles whatever the style; "WallpaperStyle" "2"
// stretches; anything else centres, as Windows does.
WallpaperFit FitFromDesktopValues(const std::string& style, const std::string& tile);

// GNOME's org.gnome.desktop.background picture-options.
const char* GnomePictureOptions(WallpaperFit fit);

// Plasma's FillMode of its image wallpaper (Qt Quick's Image.fillMode:
// Stretch 0, Tile 3, Pad 6).
int PlasmaFillMode(WallpaperFit fit);

// The script plasmashell runs to give every desktop that fill mode; it
// holds nothing but the number.
std::string PlasmaFillModeScript(WallpaperFit fit);

}  // namespace gs::qt
