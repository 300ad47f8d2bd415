/*
 * Turns a HandSaver into a complete file in memory: program, preview, picture table and data,
 * background, melody table and data, twelve texts, then a closing part of 114 bytes. BuildSaver
 * appends in file order and measures the sections from the growing vector, so the header can come
 * last, when their sizes are known. Values are not validated; the caller has to describe a saver
 * that fits the format. Put32At and HeaderAt serve tests that alter a finished file.
 */
#pragma once
// Builds saver files byte by byte from the published layout, independently
// of the payload writer, so reader and writer are each checked against the
// format rather than against each other.
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace gs::payload::testing {

// Appends the low 32 bits of v, lowest byte first: 58 gives 3A 00 00 00. The 64-bit parameter
// takes signed sizes and unsigned colours alike.
inline void Put32(std::vector<std::uint8_t>& out, std::int64_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
}

// Overwrites in place; at + 3 must be inside the vector, as indexing is not checked.
inline void Put32At(std::vector<std::uint8_t>& out, std::size_t at, std::int64_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(u >> (8 * i));
}

inline void PutBytes(std::vector<std::uint8_t>& out, const std::string& s) {
  out.insert(out.end(), s.begin(), s.end());
}

// A 5-byte extension field followed by 3 bytes of padding.
inline void PutExt(std::vector<std::uint8_t>& out, const std::string& ext, std::uint8_t padding = 0) {
  // Short extensions are filled up with zero bytes, and anything after the fifth character is
  // dropped.
  for (std::size_t i = 0; i < 5; ++i) out.push_back(i < ext.size() ? static_cast<std::uint8_t>(ext[i]) : 0);
  for (int i = 0; i < 3; ++i) out.push_back(padding);
}

struct HandItem {
  std::string ext;
  std::string bytes;
};

struct HandSaver {
  std::string program = "MZ program bytes";
  std::string preview;  // raw bytes, empty = none
  std::vector<HandItem> images;
  std::string background;
  std::string background_ext;
  std::vector<HandItem> melodies;
  std::array<std::string, 12> strings{};
  std::int32_t seconds = 7, order = 2, stretch = 1, gradient = 3, speed = 9;
  std::uint32_t colour1 = 0x00112233, colour2 = 0x00445566;
  std::uint8_t loop = 1, mute = 0, shuffle = 5, desktop = 0;
  std::int32_t stored_file_size = 12345;  // ignored by readers
  std::uint8_t reserved_fill = 0;         // reserved header bytes
  std::uint8_t entry_padding = 0xEE;      // padding of the table entries
};

// Offsets of the header fields within the file, for tests that corrupt one.
inline std::size_t HeaderAt(const std::vector<std::uint8_t>& file) { return file.size() - 114; }

inline std::vector<std::uint8_t> BuildSaver(const HandSaver& s) {
  std::vector<std::uint8_t> f;
  PutBytes(f, s.program);
  const std::size_t L = f.size();
  PutBytes(f, s.preview);
  const std::size_t image_start = f.size();
  // Data follows the whole table, so the first offset skips 16 bytes per picture. With a 58-byte
  // preview and pictures of 8, 7 and 1 bytes, the offsets from L are 106, 114 and 121.
  std::size_t pos = f.size() + 16 * s.images.size();
  for (const auto& it : s.images) {
    Put32(f, static_cast<std::int64_t>(pos - L));
    Put32(f, static_cast<std::int64_t>(it.bytes.size()));
    PutExt(f, it.ext, s.entry_padding);
    pos += it.bytes.size();
  }
  for (const auto& it : s.images) PutBytes(f, it.bytes);
  const std::size_t image_section = f.size() - image_start;
  PutBytes(f, s.background);
  const std::size_t melody_start = f.size();
  // Melody offsets count from the start of their own section, not from L: two melodies of 7 bytes
  // get 32 and 39.
  std::size_t mpos = 16 * s.melodies.size();
  for (const auto& it : s.melodies) {
    Put32(f, static_cast<std::int64_t>(mpos));
    Put32(f, static_cast<std::int64_t>(it.bytes.size()));
    PutExt(f, it.ext, s.entry_padding);
    mpos += it.bytes.size();
  }
  for (const auto& it : s.melodies) PutBytes(f, it.bytes);
  const std::size_t melody_section = f.size() - melody_start;
  for (const auto& text : s.strings) {
    // The length takes two bytes, low first: 300 is 2C 01. Lengths above 65535 lose their upper
    // bits.
    f.push_back(static_cast<std::uint8_t>(text.size() & 0xFF));
    f.push_back(static_cast<std::uint8_t>(text.size() >> 8));
    PutBytes(f, text);
  }
  // The header and mark are not written yet, so their 114 bytes are added here. Twelve empty texts
  // alone give 24 + 114 = 138.
  const std::size_t payload = f.size() + 114 - L;
  Put32(f, static_cast<std::int64_t>(payload));
  Put32(f, s.stored_file_size);
  Put32(f, static_cast<std::int64_t>(s.images.size()));
  Put32(f, static_cast<std::int64_t>(s.melodies.size()));
  Put32(f, s.seconds);
  Put32(f, s.order);
  Put32(f, static_cast<std::int64_t>(image_section));
  Put32(f, static_cast<std::int64_t>(s.background.size()));
  Put32(f, static_cast<std::int64_t>(s.preview.size()));
  Put32(f, static_cast<std::int64_t>(melody_section));
  for (int i = 0; i < 4; ++i) f.push_back(s.reserved_fill);
  Put32(f, s.colour1);
  Put32(f, s.colour2);
  Put32(f, s.gradient);
  Put32(f, s.stretch);
  f.push_back(s.loop);
  f.push_back(s.mute);
  f.push_back(s.shuffle);
  f.push_back(s.desktop);
  Put32(f, s.speed);
  for (std::size_t i = 0; i < 5; ++i)
    f.push_back(i < s.background_ext.size() ? static_cast<std::uint8_t>(s.background_ext[i]) : 0);
  // These bytes bring the header to 104. Changing a width above also changes the 114 used for the
  // payload size and in HeaderAt.
  for (int i = 0; i < 31; ++i) f.push_back(s.reserved_fill);
  PutBytes(f, "Glimmerset");
  return f;
}

// The smallest valid Windows bitmap file: 1x1, 24 bits.
inline std::string TinyBmp() {
  std::vector<std::uint8_t> b = {'B', 'M'};
  Put32(b, 58);
  Put32(b, 0);
  // Pixels start after the 14-byte file header and the 40-byte info header.
  Put32(b, 54);
  Put32(b, 40);
  Put32(b, 1);
  Put32(b, 1);
  b.push_back(1);
  b.push_back(0);
  b.push_back(24);
  b.push_back(0);
  for (int i = 0; i < 6; ++i) Put32(b, 0);
  // One 24-bit pixel takes 3 bytes and bitmap rows are padded to a multiple of 4, so the file ends
  // at 54 + 4 = 58.
  for (int i = 0; i < 4; ++i) b.push_back(0x7F);
  return std::string(b.begin(), b.end());
}

}  // namespace gs::payload::testing
