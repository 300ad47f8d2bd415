/*
 * Locates the payload from the last 114 bytes of a file, then follows the sizes in its header to
 * the string records and the two media tables. ReadHeader comes first: its result, with FileSize
 * set to the real length, is what the other readers turn into positions through MakeLayout. The
 * picture and melody bytes themselves are not loaded; only their table entries are returned. A
 * failed check throws PayloadError, so the caller gets no partial result.
 */
#include "payload/reader.h"

#include <cstring>
#include <limits>
#include <string>

#include "imaging/little_endian.h"

namespace gs::payload {
namespace {

// Reads the table in one go, then decodes and checks entry by entry. `offset_base` turns a stored
// Offset into a file position: with a base of 1000, Offset 250 means byte 1250.
std::vector<MediaEntry> ReadTable(ByteSource& file, const char* kind, std::int64_t table_start,
                                  std::int32_t count, std::int64_t section_end,
                                  std::int64_t offset_base) {
  // MakeLayout has checked that count entries fit inside the section.
  std::vector<std::uint8_t> raw(static_cast<std::size_t>(count) * kEntrySize);
  file.ReadAt(table_start, raw);
  std::vector<MediaEntry> entries;
  entries.reserve(static_cast<std::size_t>(count));
  for (std::int32_t i = 0; i < count; ++i) {
    const auto at = raw.data() + static_cast<std::size_t>(i) * kEntrySize;
    MediaEntry e = DecodeEntry(std::span<const std::uint8_t, kEntrySize>(at, kEntrySize));
    const std::int64_t start = offset_base + e.Offset;
    // An item may end exactly at section_end, and a Size of 0 passes. The sums are 64-bit, so
    // large 32-bit values cannot wrap around the test.
    if (e.Offset < 0 || e.Size < 0 || start < table_start || start + e.Size > section_end)
      throw PayloadError(std::string(kind) + " " + std::to_string(i) + " (Offset " +
                         std::to_string(e.Offset) + ", Size " + std::to_string(e.Size) +
                         ") lies outside its section");
    entries.push_back(std::move(e));
  }
  return entries;
}

}  // namespace

PayloadHeader ReadHeader(ByteSource& file) {
  const std::int64_t f = file.Size();
  if (f < kTrailerSize)
    throw PayloadError("the file is " + std::to_string(f) +
                       " bytes long, too short to carry a payload");
  if (f > std::numeric_limits<std::int32_t>::max())
    throw PayloadError("the file is larger than a payload can address");
  std::array<std::uint8_t, kTrailerSize> trailer{};
  // One read fetches header and mark together: the header at index 0, the mark at index 104.
  file.ReadAt(f - kTrailerSize, trailer);
  if (std::memcmp(trailer.data() + kHeaderSize, kPayloadMark, kMarkSize) != 0)
    throw PayloadError("the last 10 bytes are not the mark \"Glimmerset\"");
  PayloadHeader h = DecodeHeader(std::span<const std::uint8_t, kHeaderSize>(trailer.data(), kHeaderSize));
  h.FileSize = static_cast<std::int32_t>(f);
  // Called for its exception alone; the layout is dropped and worked out again by the readers that
  // need it.
  MakeLayout(h);
  return h;
}

PayloadStrings ReadStrings(ByteSource& file, const PayloadHeader& header) {
  const Layout layout = MakeLayout(header);
  PayloadStrings strings;
  std::int64_t at = layout.strings;
  for (std::size_t i = 0; i < kStringCount; ++i) {
    std::array<std::uint8_t, 2> length_bytes{};
    // The records have no table of their own, so each start depends on the lengths before it, and
    // the header start is the limit for both the length field and the text.
    if (layout.header - at < 2)
      throw PayloadError("string " + std::to_string(i) + " runs into the header");
    file.ReadAt(at, length_bytes);
    at += 2;
    const std::int64_t length = imaging::U16(length_bytes, 0);
    if (layout.header - at < length)
      throw PayloadError("string " + std::to_string(i) + " (" + std::to_string(length) +
                         " bytes) runs into the header");
    std::string& s = strings[i];
    s.resize(static_cast<std::size_t>(length));
    file.ReadAt(at, std::span<std::uint8_t>(reinterpret_cast<std::uint8_t*>(s.data()), s.size()));
    at += length;
  }
  return strings;
}

std::vector<MediaEntry> ReadImageTable(ByteSource& file, const PayloadHeader& header) {
  const Layout l = MakeLayout(header);
  return ReadTable(file, "picture", l.image_section, header.ImageCount, l.background, l.payload_start);
}

std::vector<MediaEntry> ReadMelodyTable(ByteSource& file, const PayloadHeader& header) {
  const Layout l = MakeLayout(header);
  return ReadTable(file, "melody", l.melody_section, header.MelodyCount, l.strings, l.melody_section);
}

Payload ReadPayload(ByteSource& file) {
  Payload p;
  p.header = ReadHeader(file);
  // From here on each reader relies on the corrected FileSize in p.header.
  p.strings = ReadStrings(file, p.header);
  p.images = ReadImageTable(file, p.header);
  p.melodies = ReadMelodyTable(file, p.header);
  return p;
}

}  // namespace gs::payload
