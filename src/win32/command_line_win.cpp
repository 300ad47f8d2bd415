// The command line comes whole from the system; the core splits it. Both
// it and the program's own path reach the core as UTF-8, so a saver kept in
// a folder named in any language finds its own file.
#include "win32/command_line_win.h"

#include <windows.h>

#include "shell/command_line.h"
#include "win32/console_program.h"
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

std::string WinCommandLine::ExecutablePath() { return ProgramFile(); }

}  // namespace gs::win32
