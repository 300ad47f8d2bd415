// The making and unmaking of the Win32 services, in the order the windows
// need.
#include "win32/win_platform.h"

namespace gs::win32 {

WinPlatform::WinPlatform(HINSTANCE instance)
    : files_(platform::MakeFileSystem()),
      app_(instance, loop_),
      window_(instance, app_.Hwnd(), loop_, events_),
      config_(std::make_unique<WinConfigPanel>(instance, events_)),
      about_(std::make_unique<WinAboutBox>(instance, events_, loop_)),
      saver_(window_, *config_, loop_) {
  config_->Create(window_.Hwnd());
  window_.CreateVideoPanel();
  loop_.AttachTimers(window_.Hwnd());
  media_.Create(instance);
  about_->Create(window_.Hwnd());
}

WinPlatform::~WinPlatform() {
  // The windows go first, and without reporting to a core that is gone.
  events_.Set(nullptr);
  about_.reset();
  config_.reset();
  window_.DestroyQuietly();
  app_.DestroyHidden();
}

}  // namespace gs::win32
