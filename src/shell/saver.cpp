#include "shell/saver.h"

namespace gs::shell {

void Saver::Start() {
  try {
    p_.App().SetTitle("Screen Saver");
    window_ = std::make_unique<TSSWindow>(p_);
    if (p_.App().Terminated()) {
      window_->EndedWhileStarting();
      return;
    }
    p_.Window().Show();
    window_->FormShow();
  } catch (...) {
    // Nothing reaches the program's entry: a window that exists ends the
    // way a show ends; without one the host has already restored the
    // system on its way out.
    if (window_) window_->OnCloseRequested();
    p_.App().Terminate();
  }
}

}  // namespace gs::shell
