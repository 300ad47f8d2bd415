// The command line comes whole from the system; the core splits it. Both
// it and the program's own path reach the core as UTF-8, so a saver kept in
// a folder named in any language finds its own file.
#include "win32/command_line_win.h"

#include <windows.h>

#include "shell/command_line.h"
#include "win32/utf8.h"

namespace gs::win32 {

std::vector<std::string> WinCommandLine::Arguments() {
  try {
    return shell::SplitCommandLine(NarrowToUtf8(GetCommandLineW()));
  } catch (const EncodingError&) {
    // Only the switches and a window number are read, and the system's
    // ANSI form keeps those intact.
    return shell::SplitCommandLine(GetCommandLineA());
  }
}

std::string WinCommandLine::ExecutablePath() {
  std::vector<wchar_t> buffer(MAX_PATH + 1);
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return {};
    if (n < buffer.size()) {
      try {
        return NarrowToUtf8(std::wstring_view(buffer.data(), n));
      } catch (const EncodingError&) {
        return {};  // no name the core could open
      }
    }
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace gs::win32
