#pragma once
// The largest single allocation through operator new since the last reset,
// anywhere in the test program (allocation_probe.cpp replaces the global
// operator new).
#include <cstddef>

namespace gs::imaging::test {

void ResetLargestAllocation();
std::size_t LargestAllocation();

}  // namespace gs::imaging::test
