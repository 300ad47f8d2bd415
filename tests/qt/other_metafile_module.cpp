// A metafile module as another build of the player would have made it: the
// same entry, another contract number. The player must refuse it without
// calling it.
#include <cstdlib>

#include "qt/metafile_module.h"

namespace {

bool Decode(std::string_view, std::span<const std::uint8_t>, gs::imaging::ShownSize, gs::qt::MetafileImage&,
            std::string&) {
  std::abort();
}

constexpr gs::qt::MetafileModule kOther{gs::qt::kMetafileModuleContract + 1, &Decode};

}  // namespace

extern "C" __attribute__((visibility("default"))) const gs::qt::MetafileModule* glimmerset_metafile_module() {
  return &kOther;
}
