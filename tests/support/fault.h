#pragma once
// A switch that makes one kind of call of a fake service fail, so a test can
// run the core against the failures a user's machine produces: a file held
// by a scanner, a full disk, a key that cannot be opened, a device that does
// not open.
#include <string>

namespace gs::platform {

struct Fault {
  enum class Mode { Off, Once, Always };

  Mode mode = Mode::Off;
  // The file name (without folder), value or key path the fault applies to;
  // empty for every call of its kind.
  std::string only;
  int tripped = 0;

  void Once(std::string what = {}) { mode = Mode::Once, only = std::move(what); }
  void Always(std::string what = {}) { mode = Mode::Always, only = std::move(what); }
  void Off() { mode = Mode::Off; }

  // Whether the call on `what` fails; a fault set Once is spent by it.
  bool Trips(const std::string& what) {
    if (mode == Mode::Off || (!only.empty() && only != what)) return false;
    if (mode == Mode::Once) mode = Mode::Off;
    ++tripped;
    return true;
  }
};

}  // namespace gs::platform
