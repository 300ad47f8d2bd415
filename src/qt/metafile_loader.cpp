/*
 * Decodes metafile pictures through a separately loaded module. The hook hands each request to one
 * shared ModuleMetafiles, which loads the module on first need, calls its decode function and has
 * the drawn ARGB pixels split into colour and alpha. A failed load is remembered, so later
 * requests fail at once with the same reason.
 */
#include "qt/metafile_loader.h"

#include <cstdio>
#include <optional>

#include "imaging/error.h"
#include "qt/media_loader.h"
#include "qt/qt_platform.h"

namespace gs::qt {

const MetafileModule* LoadMetafileModule(const std::vector<std::string>& folders, std::string& why) {
  const std::optional<OpenedModule> opened = OpenModule(folders, kMetafileModuleFile, kMetafileModuleEntry, why);
  if (!opened) return nullptr;
  const MetafileModule* module =
      opened->entry != nullptr ? reinterpret_cast<MetafileModuleEntry>(opened->entry)() : nullptr;
  // The contract number is compared before decode is read, since the rest of the table has a known
  // layout only when the numbers agree.
  if (module == nullptr || module->contract != kMetafileModuleContract || module->decode == nullptr) {
    why = opened->path + " is not this player's metafile module";
    return nullptr;
  }
  return module;
}

imaging::Picture PictureFromImage(MetafileImage&& image) {
  // The loop below writes one pixel per argb element, so this equality keeps it inside the resized
  // buffer. Widening before multiplying avoids int overflow, as with 50000 x 50000.
  if (image.width <= 0 || image.height <= 0 ||
      image.argb.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height))
    throw imaging::DecodeError("the metafile picture does not match its size");
  imaging::Picture picture;
  picture.pixels.Resize(image.width, image.height);
  picture.alpha.resize(image.argb.size());
  bool opaque = true;
  for (std::size_t i = 0; i < image.argb.size(); ++i) {
    const std::uint32_t c = image.argb[i];
    // 0x80FF0000 gives alpha 128 and pixel 0xFF0000.
    picture.alpha[i] = static_cast<std::uint8_t>(c >> 24);
    picture.pixels.Data()[i] = c & 0xFFFFFFu;
    opaque = opaque && picture.alpha[i] == 255;
  }
  // An empty alpha plane marks a fully opaque picture.
  if (opaque) picture.alpha.clear();
  picture.natural_width = image.natural_width;
  picture.natural_height = image.natural_height;
  return picture;
}

imaging::Picture ModuleMetafiles::Decode(std::string_view extension, std::span<const std::uint8_t> bytes,
                                         imaging::ShownSize shown) {
  if (module_ == nullptr) {
    if (!unavailable_) module_ = LoadMetafileModule(folders_, why_);
    if (module_ == nullptr) {
      if (!unavailable_) std::fprintf(stderr, "glimmerset-player: no metafile pictures: %s\n", why_.c_str());
      unavailable_ = true;
      throw imaging::UnsupportedPicture("no metafile pictures: " + why_);
    }
  }
  MetafileImage image;
  std::string error;
  if (!module_->decode(extension, bytes, shown, image, error)) throw imaging::DecodeError(error);
  return PictureFromImage(std::move(image));
}

// The player's one set of metafile pictures: the module stays loaded once
// it is, and its absence is said once.
imaging::MetafileHook QtPlatform::Metafiles() {
  static ModuleMetafiles metafiles(MediaModuleFolders());
  return [](std::string_view extension, std::span<const std::uint8_t> bytes, imaging::ShownSize shown) {
    return metafiles.Decode(extension, bytes, shown);
  };
}

}  // namespace gs::qt
