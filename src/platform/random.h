#pragma once
// The program's pseudo-random generator: Random(n) is uniform over 0..n-1.
// One object per owner; the show re-seeds it from the clock at the start and
// before every transition, tests seed it with fixed values.
#include <cstdint>

namespace gs::platform {

class Random {
 public:
  explicit Random(std::uint64_t seed = 1) { Seed(seed); }
  void Seed(std::uint64_t seed);
  // Uniform integer in [0, n); 0 when n <= 0.
  int Next(int n);

 private:
  std::uint64_t NextBits();
  std::uint64_t state_ = 0;
};

}  // namespace gs::platform
