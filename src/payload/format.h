#pragma once
// The payload an authoring tool appends to the program file. Everything is
// found by arithmetic from the end of the file:
//
//   0                 program file, unchanged
//   P = F-PayloadSize preview bitmap             PreviewSize
//                     picture table + pictures   ImageSectionSize
//                     background picture         BackgroundSize
//   M                 melody table + melodies    MelodySectionSize
//                     12 string records (uint16 length, bytes)
//   F-114             PayloadHeader              104
//   F-10              PayloadMark "Glimmerset"   10
//
// All integers are little-endian; texts are byte strings in the ANSI code
// page and are never re-encoded. F is the real file length: the FileSize
// stored in the header is replaced by it as soon as the header is read.
#include <array>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>

namespace gs::payload {

inline constexpr char kPayloadMark[] = "Glimmerset";
inline constexpr std::int64_t kMarkSize = 10;
inline constexpr std::int64_t kHeaderSize = 104;
inline constexpr std::int64_t kTrailerSize = kHeaderSize + kMarkSize;
inline constexpr std::int64_t kEntrySize = 16;
inline constexpr std::size_t kExtSize = 5;
inline constexpr std::size_t kStringCount = 12;
inline constexpr std::size_t kMaxStringLength = 65535;

// A file that carries no readable payload, or a request the format cannot
// hold; the message says plainly which.
struct PayloadError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct PayloadHeader {
  std::int32_t PayloadSize = 0;
  std::int32_t FileSize = 0;
  std::int32_t ImageCount = 0;
  std::int32_t MelodyCount = 0;
  std::int32_t Seconds = 0;
  std::int32_t DisplayOrder = 0;
  std::int32_t ImageSectionSize = 0;
  std::int32_t BackgroundSize = 0;
  std::int32_t PreviewSize = 0;
  std::int32_t MelodySectionSize = 0;
  std::array<std::uint8_t, 4> Reserved40{};
  std::uint32_t BackColor1 = 0;  // 0x00BBGGRR
  std::uint32_t BackColor2 = 0;
  std::int32_t GradientStyle = 0;
  std::int32_t Stretch = 0;
  std::uint8_t Loop = 0;
  std::uint8_t Mute = 0;
  std::uint8_t ShuffleMelody = 0;
  std::uint8_t DesktopStart = 0;
  std::int32_t EffectSpeed = 0;
  std::string BackgroundExt;  // with its dot, at most 5 bytes
  std::array<std::uint8_t, 31> Reserved73{};

  bool operator==(const PayloadHeader&) const = default;
};

enum StringIndex : std::size_t {
  kTitle = 0,
  kAboutText = 1,
  kWebAddress = 2,
  kExitAddress = 10,
  kDefaultEffects = 11,
};
using PayloadStrings = std::array<std::string, kStringCount>;

// The record of the picture and melody tables. Offset counts from the payload
// start P for a picture and from the melody section start M for a melody.
struct MediaEntry {
  std::int32_t Offset = 0;
  std::int32_t Size = 0;
  std::string Ext;  // with its dot, at most 5 bytes

  bool operator==(const MediaEntry&) const = default;
};

std::array<std::uint8_t, kHeaderSize> EncodeHeader(const PayloadHeader& header);
PayloadHeader DecodeHeader(std::span<const std::uint8_t, kHeaderSize> bytes);
std::array<std::uint8_t, kEntrySize> EncodeEntry(const MediaEntry& entry);
MediaEntry DecodeEntry(std::span<const std::uint8_t, kEntrySize> bytes);

// Where each section starts, from a header whose FileSize is the real file
// length. MakeLayout refuses a header whose sizes and counts do not fit in
// the file (negative values, sums past the end, tables larger than their
// section), so every position it gives lies inside the file.
struct Layout {
  std::int64_t file_size = 0;      // F
  std::int64_t payload_start = 0;  // P, also where the preview starts
  std::int64_t image_section = 0;
  std::int64_t background = 0;
  std::int64_t melody_section = 0;  // M
  std::int64_t strings = 0;
  std::int64_t header = 0;  // F - 114
};
Layout MakeLayout(const PayloadHeader& header);

// Absolute positions of a table item's bytes.
std::int64_t ImagePosition(const Layout& layout, const MediaEntry& entry);
std::int64_t MelodyPosition(const Layout& layout, const MediaEntry& entry);

// ".AVI", ".MPEG" and ".MPG" in any letter case mark a picture item as video.
bool IsVideoExt(const std::string& ext);

}  // namespace gs::payload
