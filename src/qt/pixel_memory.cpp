#include "qt/pixel_memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <system_error>
#include <thread>

#include "gfx/bitmap.h"

namespace gs::qt {
namespace {

// Maps [begin, end) and writes one byte in each page, so that the pages are
// this process's before the pixels are written.
void Touch(std::uintptr_t begin, std::uintptr_t end, std::uintptr_t page) {
  // A kernel without MADV_POPULATE_WRITE (before 5.14) refuses it, and the
  // writes below fault the pages in one by one.
  madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
  for (std::uintptr_t p = begin; p < end; p += page) *reinterpret_cast<volatile char*>(p) = 0;
}

void Populate(void* data, std::size_t bytes) {
  // Only whole pages inside the buffer: the allocator's neighbours are not
  // ours to touch.
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto start = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t begin = (start + page - 1) & ~(page - 1);
  const std::uintptr_t end = (start + bytes) & ~(page - 1);
  if (end <= begin) return;
  // On a virtual machine a page's first write costs a fault of the host's
  // even after the kernel has mapped it; two processors take half each.
  // Asked once: the answer comes from reading a file under /sys.
  static const bool one_processor = std::thread::hardware_concurrency() < 2;
  if (one_processor) {
    Touch(begin, end, page);
    return;
  }
  const std::uintptr_t middle = begin + ((end - begin) / 2 & ~(page - 1));
  std::thread other;
  try {
    other = std::thread(Touch, middle, end, page);
  } catch (const std::system_error&) {
    Touch(begin, end, page);  // no thread to be had: all of it here
    return;
  }
  Touch(begin, middle, page);
  other.join();
}

}  // namespace

void MapPixelBuffersAtOnce() { gfx::SetPrepareMemory(&Populate); }

}  // namespace gs::qt
