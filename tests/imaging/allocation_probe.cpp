/*
 * Replaces global operator new and delete with malloc and free, keeping the largest requested
 * size.
 */
#include "imaging/allocation_probe.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<std::size_t> largest{0};
}  // namespace

void* operator new(std::size_t size) {
  std::size_t seen = largest.load();
  // A failed exchange reloads seen, so a larger stored size ends the loop.
  while (size > seen && !largest.compare_exchange_weak(seen, size)) {
  }
  // malloc(0) may return null, which would throw here.
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace gs::imaging::test {

void ResetLargestAllocation() { largest = 0; }
std::size_t LargestAllocation() { return largest.load(); }

}  // namespace gs::imaging::test
