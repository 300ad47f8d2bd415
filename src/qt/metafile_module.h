#pragma once
// Metafile pictures ("wmf", "emf") are drawn by a module of their own,
// glimmerset-metafile.so, loaded at the first metafile shown: libwmf,
// libemf2svg and Qt SVG with what they pull in stay out of every show
// without metafiles.
//
// The module parses each file in a child process that can neither write
// files nor start programs and hands back SVG, which Qt SVG draws here.
//
// This header is the whole contract between the player and the module.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "imaging/picture.h"

namespace gs::qt {

// Changed with every change to this header, so that a module left from
// another build is refused rather than called.
inline constexpr int kMetafileModuleContract = 1;

// A metafile drawn: `width` x `height` pixels, 0xAARRGGBB row by row, not
// premultiplied; alpha 0 where the metafile left the picture unpainted.
// The natural size is the metafile's own at 96 dpi.
struct MetafileImage {
  int width = 0;
  int height = 0;
  int natural_width = 0;
  int natural_height = 0;
  std::vector<std::uint32_t> argb;
};

// The table the module hands out.
struct MetafileModule {
  int contract;  // kMetafileModuleContract of the module's build
  // Draws the metafile `bytes` of the kind `extension` ("wmf" or "emf") at
  // `shown` (its natural size when a side is not positive). False, with
  // the reason in `error`, for a damaged, oversized or unknown metafile.
  // Never throws.
  bool (*decode)(std::string_view extension, std::span<const std::uint8_t> bytes, imaging::ShownSize shown,
                 MetafileImage& image, std::string& error);
};

// The module's one exported function, which returns its table.
using MetafileModuleEntry = const MetafileModule* (*)();
inline constexpr const char* kMetafileModuleEntry = "glimmerset_metafile_module";
inline constexpr const char* kMetafileModuleFile = "glimmerset-metafile.so";

}  // namespace gs::qt
