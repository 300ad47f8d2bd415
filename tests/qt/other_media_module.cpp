// A media module as another build of the player would have made it: the
// same entry, another contract number. The player must refuse it without
// calling it.
#include <cstdlib>

#include "qt/media_module.h"

namespace {

std::unique_ptr<gs::platform::MediaPlayer> MakePlayer(gs::qt::MediaHost&) { std::abort(); }
QWidget* MakeVideoWidget(QWidget*) { std::abort(); }

constexpr gs::qt::MediaModule kOther{gs::qt::kMediaModuleContract + 1, &MakePlayer, &MakeVideoWidget};

}  // namespace

extern "C" __attribute__((visibility("default"))) const gs::qt::MediaModule* glimmerset_media_module() {
  return &kOther;
}
