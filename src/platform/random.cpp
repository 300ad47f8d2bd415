#include "platform/random.h"

namespace gs::platform {

void Random::Seed(std::uint64_t seed) { state_ = seed; }

// splitmix64: small, fast, and every seed gives a full-period sequence.
std::uint64_t Random::NextBits() {
  std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

int Random::Next(int n) {
  if (n <= 0) return 0;
  // Rejection keeps every value equally likely.
  const std::uint64_t range = static_cast<std::uint64_t>(n);
  const std::uint64_t limit = UINT64_MAX - UINT64_MAX % range;
  std::uint64_t v;
  do v = NextBits(); while (v >= limit);
  return static_cast<int>(v % range);
}

}  // namespace gs::platform
