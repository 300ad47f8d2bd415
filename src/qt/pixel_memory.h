#pragma once
// Full-screen pixel buffers are mapped in one go rather than page by page as
// they are first written: on a virtual machine each first write of a page
// may cost a fault of its own, some 25 ms for one 1920 x 1080 buffer, which
// the show's start pays three times before its first picture.

namespace gs::qt {

void MapPixelBuffersAtOnce();

}  // namespace gs::qt
