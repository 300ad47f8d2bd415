#pragma once
// Full-screen pixel buffers are made this process's in one go rather than
// page by page as they are first written: on a virtual machine each first
// write of a page may cost a fault of its own, some 25 ms for one 1920 x 1080
// buffer, which the show's start pays twice before its first picture. The
// kernel maps the pages at once, and with two processors each writes a page
// of one half, which is what the host's faults want.

namespace gs::qt {

void MapPixelBuffersAtOnce();

}  // namespace gs::qt
