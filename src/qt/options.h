#pragma once
// The Linux player's command line, and what it means for the core, whose
// screen-saver host still reads Windows switches: the show is "/s", the
// settings dialog "/c" and the preview picture "/p N". Plain C++, so the
// rules are tested without a display.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace gs::qt {

enum class RunMode {
  FullScreen,  // the show on the primary screen, every other screen black
  Window,      // the show in an ordinary window
  Embedded,    // the show inside a window someone else made (xscreensaver)
  Root,        // the show on the whole screen, as a root-window hack
  Config,      // the settings dialog
  Preview,     // the preview picture inside a window someone else made
  PrintEntry,  // prints the line for xscreensaver's programs list
  Help,
};

struct Options {
  RunMode mode = RunMode::FullScreen;
  std::string saver;          // the saver file, which carries the payload
  std::uintptr_t window = 0;  // the foreign window of Embedded and Preview
};

// A command line that cannot be used; the text says why.
struct OptionsError {
  std::string message;
};

// Parses the arguments after the program name. `xscreensaver_window` is the
// value of XSCREENSAVER_WINDOW (empty when unset): when set, the show draws
// into that window unless the user asked for another mode explicitly.
// Throws OptionsError.
Options ParseOptions(const std::vector<std::string>& args, const std::string& xscreensaver_window);

// A window id as X tools print it: decimal, or hexadecimal after 0x.
std::optional<std::uintptr_t> ParseWindowId(const std::string& text);

// The Windows-style switches the core's host derives its mode from.
std::vector<std::string> CoreArguments(const Options& options);

// The line for xscreensaver's "programs:" resource, ending with the \n and
// the backslash that close an entry of that list. The saver's path and
// the program's path are quoted for the shell xscreensaver runs them with,
// and the title loses whatever would end the quoted name early.
std::string XscreensaverEntry(const std::string& title, const std::string& program, const std::string& saver);

// Quotes `text` for a POSIX shell: single quotes, each inner one closed,
// escaped and reopened.
std::string ShellQuote(const std::string& text);

extern const char kUsage[];

}  // namespace gs::qt
