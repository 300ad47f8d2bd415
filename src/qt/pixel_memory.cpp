#include "qt/pixel_memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

#include "gfx/bitmap.h"

namespace gs::qt {
namespace {

void Populate(void* data, std::size_t bytes) {
  // Only whole pages inside the buffer: the allocator's neighbours are not
  // ours to touch. A kernel without MADV_POPULATE_WRITE (before 5.14)
  // refuses it, and the pages come one by one as before.
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto start = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t begin = (start + page - 1) & ~(page - 1);
  const std::uintptr_t end = (start + bytes) & ~(page - 1);
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
}

}  // namespace

void MapPixelBuffersAtOnce() { gfx::SetPrepareMemory(&Populate); }

}  // namespace gs::qt
