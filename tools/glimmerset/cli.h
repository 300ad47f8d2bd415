#pragma once
// Shared pieces of the glimmerset verbs: argument reading and the error that
// turns into "one line naming the argument, the usage, exit status 2".
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace gs::cli {

// Bad arguments: the verb writes nothing and exits with status 2.
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A failure of the work itself (unreadable input, invalid saver): status 1.
struct Failure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct Size {
  int width = 0;
  int height = 0;
};

// Reads "--name value" options and bare operands in any order.
class Args {
 public:
  // `flags` are options without a value; every other "--x" takes one.
  Args(const std::vector<std::string>& args, std::vector<std::string> flags = {});

  std::optional<std::string> Take(const std::string& name);
  std::vector<std::string> TakeAll(const std::string& name);
  bool TakeFlag(const std::string& name);
  std::string Require(const std::string& name);
  // Bare operands, in order.
  const std::vector<std::string>& Operands() const { return operands_; }
  // Fails on any option nobody took.
  void Finish() const;

 private:
  std::vector<std::pair<std::string, std::string>> options_;
  std::vector<std::string> set_flags_;
  std::vector<std::string> operands_;
};

int ParseInt(const std::string& option, const std::string& text, int min, int max);
// "800x600"
Size ParseSize(const std::string& option, const std::string& text, int max_side = 16384);
// "RRGGBB" (an optional leading '#'); returns 0x00RRGGBB.
std::uint32_t ParseColour(const std::string& option, const std::string& text);
// "1-22,43,101": sorted, without repeats, each within [min, max].
std::vector<int> ParseList(const std::string& option, const std::string& text, int min, int max);

}  // namespace gs::cli
