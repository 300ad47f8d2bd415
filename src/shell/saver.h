#pragma once
// The program body: creates the main window for the mode the command line
// asks for and shows it; the front-end then runs its message loop until
// the application is asked to end.
#include <memory>

#include "platform/platform.h"
#include "shell/savermain.h"

namespace gs::shell {

class Saver {
 public:
  explicit Saver(platform::Platform& platform) : p_(platform) {}
  // Steps 1 to 4 of the start and the first showing of the main window
  // (unless the application has already been asked to end).
  void Start();
  TSSWindow& Window() { return *window_; }

 private:
  platform::Platform& p_;
  std::unique_ptr<TSSWindow> window_;
};

}  // namespace gs::shell
