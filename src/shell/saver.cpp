#include "shell/saver.h"

namespace gs::shell {

void Saver::Start() {
  p_.App().SetTitle("Screen Saver");
  window_ = std::make_unique<TSSWindow>(p_);
  if (p_.App().Terminated()) return;
  p_.Window().Show();
  window_->FormShow();
}

}  // namespace gs::shell
