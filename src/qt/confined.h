#pragma once
// Work on untrusted input in a confined child process: for libraries that
// parse what a saver's author put in, so that a fault of theirs can neither
// take the player down nor touch the user's files.
#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>

namespace gs::qt {

struct ConfinedError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct ConfinedLimits {
  std::size_t max_reply = std::size_t{256} << 20;  // bytes `work` may return
  int seconds = 20;                                // of processor time; the wall clock allows 5 more
};

// Runs `work` in a forked child and returns what it returned. The child
// keeps no file descriptor of the player's but the pipe back, writes no
// core dump, and may not open files for writing, create, rename or remove
// files, start programs or processes, use the network or signal other
// processes (such calls fail with EPERM). Throws ConfinedError with the
// message of what `work` threw, or when the child crashes, takes too long
// or says too much.
std::string RunConfined(const std::function<std::string()>& work, const ConfinedLimits& limits = {});

}  // namespace gs::qt
