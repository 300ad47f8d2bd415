// The command line comes whole from the system; the core splits it.
#include "win32/command_line_win.h"

#include <windows.h>

#include "shell/command_line.h"

namespace gs::win32 {

std::vector<std::string> WinCommandLine::Arguments() { return shell::SplitCommandLine(GetCommandLineA()); }

std::string WinCommandLine::ExecutablePath() {
  std::vector<char> buffer(MAX_PATH + 1);
  for (;;) {
    const DWORD n = GetModuleFileNameA(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return {};
    if (n < buffer.size()) return std::string(buffer.data(), n);
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace gs::win32
