// Splitting a Windows command line into the saver's arguments.
#include <gtest/gtest.h>

#include "shell/command_line.h"

namespace gs::shell {
namespace {

// The args are what is expected after the program name, which is never among them.
struct SplitCase {
  const char* name;
  const char* line;
  std::vector<std::string> args;
};

TEST(SplitCommandLine, QuotingCases) {
  const std::vector<SplitCase> cases = {
      {"nothing", "", {}},
      {"program only", "saver.scr", {}},
      {"plain", "saver.scr a b", {"a", "b"}},
      {"several blanks", "  saver.scr   a    b  ", {"a", "b"}},
      {"tabs", "saver.scr\ta\t \tb", {"a", "b"}},
      {"quoted with blanks", "saver.scr \"a b\"  c", {"a b", "c"}},
      {"empty quotes", "saver.scr \"\" x", {"", "x"}},
      {"quotes in the middle of a word", "saver.scr ab\"c d\"e f", {"abc de", "f"}},
      {"unterminated quote", "saver.scr \"a  b ", {"a  b "}},
      {"saver switch", "saver.scr /s", {"/s"}},
      {"preview with handle", "saver.scr /p 1234", {"/p", "1234"}},
      {"settings with handle", "saver.scr /c:5678", {"/c:5678"}},
      {"program name in quotes with blanks", "\"C:\\Program Files\\My Show.scr\" /s", {"/s"}},
      {"program name ending in a backslash", "\"C:\\dir\\\" /p 1", {"/p", "1"}},
      {"backslashes not before a quote", "saver.scr a\\\\b\\", {"a\\\\b\\"}},
      {"escaped quote", "saver.scr \\\"x\\\"", {"\"x\""}},
      {"even backslashes before a quote", "saver.scr a\\\\\"b c\"", {"a\\b c"}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitCommandLine(c.line), c.args) << c.name;
}

}  // namespace
}  // namespace gs::shell
