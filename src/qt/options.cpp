#include "qt/options.h"

#include <charconv>

namespace gs::qt {

const char kUsage[] =
    "usage: glimmerset-player [--window | --config | --root | --window-id N | --preview-in N] SAVER.scr\n"
    "       glimmerset-player --print-xscreensaver-entry SAVER.scr\n"
    "Plays the picture show packed into SAVER.scr. Without an option the show fills the\n"
    "screen and ends on a key, a click or a move of the mouse.\n"
    "  --window          the show in an ordinary window\n"
    "  --config          the settings dialog of the show\n"
    "  --root            the show on the whole screen, for xscreensaver\n"
    "  --window-id N     the show inside window N (also -window-id, or XSCREENSAVER_WINDOW)\n"
    "  --preview-in N    the preview picture inside window N\n"
    "  --print-xscreensaver-entry  prints the line for xscreensaver's programs list\n";

// Accepts decimal or 0x-prefixed hexadecimal with blanks around it: " 0x1a\n" gives 26, while
// "010" is decimal 10. Empty text, a sign, trailing characters and out-of-range values all give
// nullopt.
std::optional<std::uintptr_t> ParseWindowId(const std::string& text) {
  std::string_view s = text;
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n')) s.remove_suffix(1);
  int base = 10;
  // from_chars does not take a 0x prefix itself, so it is cut off here. A bare "0x" is too short
  // for this branch and fails below, where decimal parsing stops at the x.
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    s.remove_prefix(2);
    base = 16;
  }
  if (s.empty()) return std::nullopt;
  unsigned long long value = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value, base);
  // X window ids are 29-bit numbers; 0 is no window.
  if (ec != std::errc() || end != s.data() + s.size() || value == 0 || value > 0x1FFFFFFFull) return std::nullopt;
  return static_cast<std::uintptr_t>(value);
}

Options ParseOptions(const std::vector<std::string>& args, const std::string& xscreensaver_window) {
  Options o;
  bool mode_given = false;
  auto set_mode = [&](RunMode mode, const std::string& option) {
    // A host's preview pane adds its window to the entry's -root, as
    // xscreensaver-settings does: the window wins, as it does for
    // xscreensaver's own modules.
    const bool root_and_window = (o.mode == RunMode::Root && mode == RunMode::Embedded) ||
                                 (o.mode == RunMode::Embedded && mode == RunMode::Root);
    if (mode_given && o.mode != mode && !root_and_window)
      throw OptionsError{option + " cannot be combined with another mode"};
    o.mode = root_and_window ? RunMode::Embedded : mode;
    mode_given = true;
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--window") {
      set_mode(RunMode::Window, a);
    } else if (a == "--config") {
      set_mode(RunMode::Config, a);
    } else if (a == "--root" || a == "-root") {
      set_mode(RunMode::Root, a);
    } else if (a == "--print-xscreensaver-entry") {
      set_mode(RunMode::PrintEntry, a);
    } else if (a == "--help" || a == "-h") {
      set_mode(RunMode::Help, a);
    } else if (a == "--window-id" || a == "-window-id" || a == "--preview-in") {
      if (i + 1 >= args.size()) throw OptionsError{a + " needs a window id"};
      const auto id = ParseWindowId(args[++i]);
      if (!id) throw OptionsError{a + ": '" + args[i] + "' is not a window id"};
      set_mode(a == "--preview-in" ? RunMode::Preview : RunMode::Embedded, a);
      o.window = *id;
    } else if (a.size() > 1 && a[0] == '-') {
      throw OptionsError{"unknown option " + a};
    } else if (o.saver.empty()) {
      o.saver = a;
    } else {
      throw OptionsError{"only one saver file, not also '" + a + "'"};
    }
  }
  if (o.mode == RunMode::Help) return o;
  if (o.saver.empty()) throw OptionsError{"no saver file given"};
  // xscreensaver names its window in the environment and may still pass
  // -root out of habit; the window it made is where the show belongs.
  if (!xscreensaver_window.empty() && (!mode_given || o.mode == RunMode::Root)) {
    if (const auto id = ParseWindowId(xscreensaver_window)) {
      o.mode = RunMode::Embedded;
      o.window = *id;
    }
  }
  return o;
}

// Only the preview passes its window number on; an embedded show gets the same /s as a full-screen
// one.
std::vector<std::string> CoreArguments(const Options& options) {
  switch (options.mode) {
    case RunMode::Config:
      return {"/c"};
    case RunMode::Preview:
      return {"/p", std::to_string(options.window)};
    default:
      return {"/s"};
  }
}

// Within single quotes the shell takes everything literally except the quote itself, so each one
// closes the text, adds an escaped quote and reopens it: it's becomes 'it'\''s'.
std::string ShellQuote(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'') out += "'\\''";
    else out += c;
  }
  return out + "'";
}

std::string XscreensaverEntry(const std::string& title, const std::string& program, const std::string& saver) {
  std::string name;
  for (char c : title) {
    // The name is a double-quoted text on one line of a resource value.
    if (c == '"' || c == '\\' || c == '\n' || c == '\r' || c == '\t') continue;
    name += c;
  }
  // A title that is empty, or made up only of dropped characters, still needs a visible name in
  // the list.
  if (name.empty()) name = "Glimmerset";
  // An entry of the list ends with \n (a new line for xscreensaver) and a
  // backslash that carries the resource on to the next line of the file.
  return "\"" + name + "\" " + ShellQuote(program) + " --root " + ShellQuote(saver) + " \\n\\";
}

}  // namespace gs::qt
