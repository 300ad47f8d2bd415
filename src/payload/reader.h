#pragma once
// Reading a payload. Beyond the mark, every count, size and position is
// checked against the real file length before anything is sought or
// allocated; a file that fails any check is refused with PayloadError just
// as a file without the mark is.
#include <vector>

#include "payload/byte_io.h"
#include "payload/format.h"

namespace gs::payload {

// The header at F - 114 with FileSize replaced by F, after the mark check and
// the layout checks of MakeLayout.
PayloadHeader ReadHeader(ByteSource& file);

PayloadStrings ReadStrings(ByteSource& file, const PayloadHeader& header);

// The tables; each item is checked to lie inside its own section.
std::vector<MediaEntry> ReadImageTable(ByteSource& file, const PayloadHeader& header);
std::vector<MediaEntry> ReadMelodyTable(ByteSource& file, const PayloadHeader& header);

struct Payload {
  PayloadHeader header;
  PayloadStrings strings;
  std::vector<MediaEntry> images;
  std::vector<MediaEntry> melodies;
};

Payload ReadPayload(ByteSource& file);

}  // namespace gs::payload
