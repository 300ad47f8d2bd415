/*
 * Sorts a verb's arguments into options, flags and operands, then lets the verb take out by name
 * what it knows. Taking removes the entry, so Finish belongs after the last take and treats
 * whatever is left as a mistake. The Parse functions turn option texts into range-checked values
 * and name the option in their messages.
 */
#include "cli.h"

#include <algorithm>
#include <charconv>

namespace gs::cli {

Args::Args(const std::vector<std::string>& args, std::vector<std::string> flags) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // A bare "--" is too short to match and ends up among the operands, as does "-5".
    if (a.size() > 2 && a.rfind("--", 0) == 0) {
      if (std::find(flags.begin(), flags.end(), a) != flags.end()) {
        set_flags_.push_back(a);
      } else {
        // The next argument becomes the value whatever it looks like: "--a --b" gives --a the
        // value "--b" unless --a is a flag.
        if (i + 1 >= args.size()) throw UsageError(a + " needs a value");
        options_.emplace_back(a, args[++i]);
      }
    } else if (a == "-o") {
      if (i + 1 >= args.size()) throw UsageError("-o needs a value");
      options_.emplace_back(a, args[++i]);
    } else {
      operands_.push_back(a);
    }
  }
}

// Walks the whole list even after a match, so that a second use of the option is noticed here.
std::optional<std::string> Args::Take(const std::string& name) {
  std::optional<std::string> value;
  for (auto it = options_.begin(); it != options_.end();) {
    if (it->first == name) {
      if (value) throw UsageError(name + " is given twice");
      value = it->second;
      it = options_.erase(it);
    } else {
      ++it;
    }
  }
  return value;
}

std::vector<std::string> Args::TakeAll(const std::string& name) {
  std::vector<std::string> values;
  for (auto it = options_.begin(); it != options_.end();) {
    if (it->first == name) {
      values.push_back(it->second);
      it = options_.erase(it);
    } else {
      ++it;
    }
  }
  return values;
}

// Removes one occurrence only; a repeated flag stays behind for Finish to report.
bool Args::TakeFlag(const std::string& name) {
  auto it = std::find(set_flags_.begin(), set_flags_.end(), name);
  if (it == set_flags_.end()) return false;
  set_flags_.erase(it);
  return true;
}

std::string Args::Require(const std::string& name) {
  auto v = Take(name);
  if (!v) throw UsageError(name + " is required");
  return *v;
}

void Args::Finish() const {
  if (!options_.empty()) throw UsageError("unknown option " + options_.front().first);
  if (!set_flags_.empty()) throw UsageError(set_flags_.front() + " is given twice");
}

int ParseInt(const std::string& option, const std::string& text, int min, int max) {
  int v = 0;
  // Overflow sets ec, and stopping early, as at the "p" of "12px", leaves end short of the text's
  // end.
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size() || text.empty())
    throw UsageError(option + ": '" + text + "' is not a whole number");
  if (v < min || v > max)
    throw UsageError(option + ": " + text + " is outside " + std::to_string(min) + ".." +
                     std::to_string(max));
  return v;
}

Size ParseSize(const std::string& option, const std::string& text, int max_side) {
  auto x = text.find('x');
  if (x == std::string::npos) throw UsageError(option + ": '" + text + "' is not WxH");
  return {ParseInt(option, text.substr(0, x), 1, max_side),
          ParseInt(option, text.substr(x + 1), 1, max_side)};
}

std::uint32_t ParseColour(const std::string& option, const std::string& text) {
  // The six digits are counted after the '#' is gone, so "#12AB" fails for its length.
  std::string t = (!text.empty() && text[0] == '#') ? text.substr(1) : text;
  unsigned v = 0;
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v, 16);
  if (t.size() != 6 || ec != std::errc() || end != t.data() + t.size())
    throw UsageError(option + ": '" + text + "' is not a colour RRGGBB");
  return v;
}

std::vector<int> ParseList(const std::string& option, const std::string& text, int min, int max) {
  std::vector<int> out;
  std::size_t pos = 0;
  // With <=, an empty text or a trailing comma still yields one empty item, which ParseInt
  // rejects.
  while (pos <= text.size()) {
    auto comma = text.find(',', pos);
    std::string item = text.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
    // The search skips the first character, so a leading minus stays with its number: "-3-5" runs
    // from -3 to 5.
    auto dash = item.find('-', 1);
    if (dash == std::string::npos) {
      out.push_back(ParseInt(option, item, min, max));
    } else {
      int a = ParseInt(option, item.substr(0, dash), min, max);
      int b = ParseInt(option, item.substr(dash + 1), min, max);
      if (b < a) throw UsageError(option + ": range '" + item + "' runs backwards");
      for (int i = a; i <= b; ++i) out.push_back(i);
    }
    if (comma == std::string::npos) break;
    pos = comma + 1;
  }
  // unique drops only neighbouring repeats, hence the sort first: "5,1-3,2" gives 1, 2, 3, 5.
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

}  // namespace gs::cli
