/*
 * Converts the payload header and media entries to and from their fixed byte layout, and works out
 * from a header where the sections lie in the file. DecodeHeader() only reads the fields;
 * MakeLayout() checks the sizes and counts and throws PayloadError, and ImagePosition() and
 * MelodyPosition() need the layout it returns. The byte offset of a field appears in both the
 * encoder and the decoder, so the two must change together.
 */
#include "payload/format.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "imaging/little_endian.h"

namespace gs::payload {
namespace {

using imaging::Set32;
using imaging::U32;

// The stored bits are kept, so FF FF FF FF reads as -1 and CheckNotNegative() can reject it.
std::int32_t I32(std::span<const std::uint8_t> b, std::size_t at) { return static_cast<std::int32_t>(U32(b, at)); }

// A 5-byte extension field: the text ends at the first zero or after 5 bytes.
std::string GetExt(const std::uint8_t* at) {
  std::size_t n = 0;
  while (n < kExtSize && at[n] != 0) ++n;
  return std::string(reinterpret_cast<const char*>(at), n);
}

// Writes no terminator or padding, so the target must be zeroed beforehand: ".AVI" leaves the
// fifth byte zero for GetExt() to stop at, while ".MPEG" fills all five.
void PutExt(std::uint8_t* at, const std::string& ext) {
  if (ext.size() > kExtSize)
    throw PayloadError("extension '" + ext + "' is longer than " + std::to_string(kExtSize) + " bytes");
  std::memcpy(at, ext.data(), ext.size());
}

void CheckNotNegative(const char* name, std::int32_t v) {
  if (v < 0) throw PayloadError(std::string(name) + " is negative (" + std::to_string(v) + ")");
}

}  // namespace

std::array<std::uint8_t, kHeaderSize> EncodeHeader(const PayloadHeader& h) {
  std::array<std::uint8_t, kHeaderSize> b{};
  Set32(b, 0, static_cast<std::uint32_t>(h.PayloadSize));
  Set32(b, 4, static_cast<std::uint32_t>(h.FileSize));
  Set32(b, 8, static_cast<std::uint32_t>(h.ImageCount));
  Set32(b, 12, static_cast<std::uint32_t>(h.MelodyCount));
  Set32(b, 16, static_cast<std::uint32_t>(h.Seconds));
  Set32(b, 20, static_cast<std::uint32_t>(h.DisplayOrder));
  Set32(b, 24, static_cast<std::uint32_t>(h.ImageSectionSize));
  Set32(b, 28, static_cast<std::uint32_t>(h.BackgroundSize));
  Set32(b, 32, static_cast<std::uint32_t>(h.PreviewSize));
  Set32(b, 36, static_cast<std::uint32_t>(h.MelodySectionSize));
  // The reserved bytes are carried both ways, so encoding a decoded header again keeps them.
  std::copy(h.Reserved40.begin(), h.Reserved40.end(), &b[40]);
  Set32(b, 44, h.BackColor1);
  Set32(b, 48, h.BackColor2);
  Set32(b, 52, static_cast<std::uint32_t>(h.GradientStyle));
  Set32(b, 56, static_cast<std::uint32_t>(h.Stretch));
  b[60] = h.Loop;
  b[61] = h.Mute;
  b[62] = h.ShuffleMelody;
  b[63] = h.DesktopStart;
  Set32(b, 64, static_cast<std::uint32_t>(h.EffectSpeed));
  PutExt(&b[68], h.BackgroundExt);
  std::copy(h.Reserved73.begin(), h.Reserved73.end(), &b[73]);
  return b;
}

PayloadHeader DecodeHeader(std::span<const std::uint8_t, kHeaderSize> bytes) {
  const std::uint8_t* b = bytes.data();
  PayloadHeader h;
  h.PayloadSize = I32(bytes, 0);
  h.FileSize = I32(bytes, 4);
  h.ImageCount = I32(bytes, 8);
  h.MelodyCount = I32(bytes, 12);
  h.Seconds = I32(bytes, 16);
  h.DisplayOrder = I32(bytes, 20);
  h.ImageSectionSize = I32(bytes, 24);
  h.BackgroundSize = I32(bytes, 28);
  h.PreviewSize = I32(bytes, 32);
  h.MelodySectionSize = I32(bytes, 36);
  std::copy_n(b + 40, 4, h.Reserved40.begin());
  h.BackColor1 = U32(bytes, 44);
  h.BackColor2 = U32(bytes, 48);
  h.GradientStyle = I32(bytes, 52);
  h.Stretch = I32(bytes, 56);
  h.Loop = b[60];
  h.Mute = b[61];
  h.ShuffleMelody = b[62];
  h.DesktopStart = b[63];
  h.EffectSpeed = I32(bytes, 64);
  h.BackgroundExt = GetExt(b + 68);
  std::copy_n(b + 73, 31, h.Reserved73.begin());
  return h;
}

std::array<std::uint8_t, kEntrySize> EncodeEntry(const MediaEntry& e) {
  std::array<std::uint8_t, kEntrySize> b{};
  Set32(b, 0, static_cast<std::uint32_t>(e.Offset));
  Set32(b, 4, static_cast<std::uint32_t>(e.Size));
  PutExt(&b[8], e.Ext);
  return b;
}

MediaEntry DecodeEntry(std::span<const std::uint8_t, kEntrySize> bytes) {
  return {I32(bytes, 0), I32(bytes, 4), GetExt(bytes.data() + 8)};
}

// The sections follow one another from payload_start: preview, images, background, melodies,
// strings; the header lies kTrailerSize bytes before the end of the file. With FileSize 1000,
// PayloadSize 600, PreviewSize 100, ImageSectionSize 200, BackgroundSize 50 and MelodySectionSize
// 80, they start at 400, 500, 700, 750 and 830.
Layout MakeLayout(const PayloadHeader& h) {
  Layout l;
  l.file_size = h.FileSize;
  if (l.file_size < kTrailerSize)
    throw PayloadError("the file is " + std::to_string(l.file_size) +
                       " bytes long, too short to carry a payload");
  // Keeps payload_start between 0 and the header's position.
  if (h.PayloadSize < kTrailerSize || h.PayloadSize > l.file_size)
    throw PayloadError("PayloadSize " + std::to_string(h.PayloadSize) + " does not fit a file of " +
                       std::to_string(l.file_size) + " bytes");
  // A negative size would place a section before the one it follows, and the end check below could
  // still pass.
  CheckNotNegative("ImageCount", h.ImageCount);
  CheckNotNegative("MelodyCount", h.MelodyCount);
  CheckNotNegative("PreviewSize", h.PreviewSize);
  CheckNotNegative("ImageSectionSize", h.ImageSectionSize);
  CheckNotNegative("BackgroundSize", h.BackgroundSize);
  CheckNotNegative("MelodySectionSize", h.MelodySectionSize);
  // Every value is below 2^31, so these sums cannot overflow 64 bits.
  if (std::int64_t{h.ImageCount} * kEntrySize > h.ImageSectionSize)
    throw PayloadError("ImageCount " + std::to_string(h.ImageCount) + " needs a table larger than " +
                       "ImageSectionSize " + std::to_string(h.ImageSectionSize));
  // Equality passes: a section may hold just its table, and a count of zero needs no section at
  // all.
  if (std::int64_t{h.MelodyCount} * kEntrySize > h.MelodySectionSize)
    throw PayloadError("MelodyCount " + std::to_string(h.MelodyCount) +
                       " needs a table larger than MelodySectionSize " +
                       std::to_string(h.MelodySectionSize));
  l.header = l.file_size - kTrailerSize;
  l.payload_start = l.file_size - h.PayloadSize;
  l.image_section = l.payload_start + h.PreviewSize;
  l.background = l.image_section + h.ImageSectionSize;
  l.melody_section = l.background + h.BackgroundSize;
  l.strings = l.melody_section + h.MelodySectionSize;
  // No size is negative here, so the starts never decrease and testing the last one bounds them
  // all. A strings start equal to the header's position is allowed.
  if (l.strings > l.header)
    throw PayloadError("the sections end at " + std::to_string(l.strings) +
                       ", past the header at " + std::to_string(l.header));
  return l;
}

std::int64_t ImagePosition(const Layout& layout, const MediaEntry& entry) {
  return layout.payload_start + entry.Offset;
}

// Melody offsets count from the melody section, image offsets from the payload start: with these
// at 750 and 400, Offset 100 means 850 here and 500 for an image.
std::int64_t MelodyPosition(const Layout& layout, const MediaEntry& entry) {
  return layout.melody_section + entry.Offset;
}

bool IsVideoExt(const std::string& ext) {
  std::string upper = ext;
  // toupper() is undefined for negative char values other than EOF, hence the cast to unsigned
  // char.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper == ".AVI" || upper == ".MPEG" || upper == ".MPG";
}

}  // namespace gs::payload
