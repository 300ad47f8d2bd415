#pragma once
// The arguments of a program's command line as one text, split by the rules
// Windows programs follow, so that the front-end and the tests share them.
#include <string>
#include <string_view>
#include <vector>

namespace gs::shell {

// The arguments after the program name. Blanks and tabs separate arguments;
// double quotes group, and a quote opens or closes a group anywhere in a word.
// After the program name, backslashes count only before a quote: 2n of them
// give n and the quote groups, 2n + 1 give n and a literal quote. The program
// name knows no escapes: its quotes only group.
std::vector<std::string> SplitCommandLine(std::string_view line);

}  // namespace gs::shell
