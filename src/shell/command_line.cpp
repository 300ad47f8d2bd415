// Windows' command-line splitting, kept apart from any platform header.
#include "shell/command_line.h"

#include <cstddef>

namespace gs::shell {

// Builds one argument per round and drops the first, the program name. The line a.exe /c "x y"
// gives /c and x y. An empty pair of quotes gives an empty argument, and a quote left open runs to
// the end of the line.
std::vector<std::string> SplitCommandLine(std::string_view line) {
  std::vector<std::string> args;
  std::size_t i = 0;
  const std::size_t n = line.size();
  auto blank = [&](std::size_t at) { return line[at] == ' ' || line[at] == '\t'; };
  bool first = true;
  while (i < n) {
    while (i < n && blank(i)) ++i;
    if (i == n) break;
    std::string arg;
    bool quoted = false;
    while (i < n && (quoted || !blank(i))) {
      if (first) {
        // The program name knows no escapes.
        if (line[i] == '"') quoted = !quoted;
        else arg += line[i];
        ++i;
        continue;
      }
      if (line[i] == '\\') {
        std::size_t count = 0;
        while (i + count < n && line[i + count] == '\\') ++count;
        if (i + count < n && line[i + count] == '"') {
          arg.append(count / 2, '\\');
          i += count;
          // Three backslashes and a quote give one backslash and a literal quote. After an even
          // count the quote is left for the next round, which toggles quoted.
          if (count % 2 == 1) {
            arg += '"';
            ++i;
          }
        } else {
          arg.append(count, '\\');
          i += count;
        }
        continue;
      }
      if (line[i] == '"') {
        quoted = !quoted;
        ++i;
        continue;
      }
      arg += line[i++];
    }
    if (!first) args.push_back(arg);
    first = false;
  }
  return args;
}

}  // namespace gs::shell
