#pragma once
// The process's command line and program file, as the system reports them.
#include <windows.h>

#include <string>
#include <vector>

#include "platform/platform.h"

namespace gs::win32 {

class WinCommandLine : public platform::CommandLine {
 public:
  std::vector<std::string> Arguments() override;
  std::string ExecutablePath() override;
};

}  // namespace gs::win32
