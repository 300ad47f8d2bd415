#pragma once
// The player's side of the metafile module (metafile_module.h): loads it at
// the first metafile shown and turns what it draws into a picture.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "imaging/picture.h"
#include "qt/metafile_module.h"

namespace gs::qt {

// Loads the module from the first of `folders` that holds it (the folders
// of MediaModuleFolders). A module, once loaded, stays. nullptr, with the
// reason in `why`, when no folder holds it or it does not load.
const MetafileModule* LoadMetafileModule(const std::vector<std::string>& folders, std::string& why);

class ModuleMetafiles {
 public:
  explicit ModuleMetafiles(std::vector<std::string> folders) : folders_(std::move(folders)) {}

  // In the form of imaging::MetafileHook. Without the module every
  // metafile is an UnsupportedPicture, said once on standard error; one
  // the module cannot read is a DecodeError.
  imaging::Picture Decode(std::string_view extension, std::span<const std::uint8_t> bytes, imaging::ShownSize shown);

 private:
  std::vector<std::string> folders_;
  const MetafileModule* module_ = nullptr;
  bool unavailable_ = false;
  std::string why_;
};

// A picture from what the module drew; throws imaging::DecodeError when
// the pixels do not match the size.
imaging::Picture PictureFromImage(MetafileImage&& image);

}  // namespace gs::qt
