#pragma once
// Byte-level makers of small picture files, so that each test states
// exactly what the file encodes.
#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace gs::imaging::test {

using Bytes = std::vector<std::uint8_t>;

inline void Put16(Bytes& out, unsigned v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
inline void Put32(Bytes& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
inline void Append(Bytes& out, const Bytes& more) { out.insert(out.end(), more.begin(), more.end()); }

// A bitmap info header of any of the sizes in use, with its colour masks,
// colour table and pixel bytes after it (no file header).
struct Dib {
  std::uint32_t header_size = 40;
  std::int32_t width = 1;
  std::int32_t height = 1;
  unsigned bpp = 24;
  std::uint32_t compression = 0;
  std::uint32_t colours_used = 0;
  std::vector<std::uint32_t> masks{};  // written after a 40-byte header, inside larger ones
  std::vector<std::uint32_t> palette{};  // 0x00RRGGBB
  Bytes bits{};

  Bytes Header() const {
    Bytes out;
    Put32(out, header_size);
    if (header_size == 12) {
      Put16(out, static_cast<unsigned>(width));
      Put16(out, static_cast<unsigned>(height));
      Put16(out, 1);
      Put16(out, bpp);
    } else {
      Put32(out, static_cast<std::uint32_t>(width));
      Put32(out, static_cast<std::uint32_t>(height));
      Put16(out, 1);
      Put16(out, bpp);
      Put32(out, compression);
      Put32(out, static_cast<std::uint32_t>(bits.size()));
      Put32(out, 2835);
      Put32(out, 2835);
      Put32(out, colours_used);
      Put32(out, 0);
      if (header_size > 40) {
        for (std::size_t i = 0; i < 4; ++i) Put32(out, i < masks.size() ? masks[i] : 0);
        out.resize(header_size, 0);
      }
    }
    if (header_size == 40)
      for (std::uint32_t m : masks) Put32(out, m);
    for (std::uint32_t c : palette) {
      out.push_back(static_cast<std::uint8_t>(c));
      out.push_back(static_cast<std::uint8_t>(c >> 8));
      out.push_back(static_cast<std::uint8_t>(c >> 16));
      if (header_size != 12) out.push_back(0);
    }
    return out;
  }
  Bytes Data() const {
    Bytes out = Header();
    Append(out, bits);
    return out;
  }
};

// A bitmap file: file header, then the DIB.
inline Bytes BmpFile(const Dib& dib) {
  const Bytes header = dib.Header();
  Bytes out = {'B', 'M'};
  Put32(out, static_cast<std::uint32_t>(14 + header.size() + dib.bits.size()));
  Put32(out, 0);
  Put32(out, static_cast<std::uint32_t>(14 + header.size()));
  Append(out, header);
  Append(out, dib.bits);
  return out;
}

// An icon file holding the given images (each a DIB with the mask rows
// after the colour rows, or any other bytes such as a PNG).
inline Bytes IcoFile(const std::vector<Bytes>& images, unsigned type = 1) {
  Bytes out;
  Put16(out, 0);
  Put16(out, type);
  Put16(out, static_cast<unsigned>(images.size()));
  std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * images.size());
  for (const Bytes& image : images) {
    out.insert(out.end(), {0, 0, 0, 0});  // size and colours: readers take them from the header
    Put16(out, 1);
    Put16(out, 0);
    Put32(out, static_cast<std::uint32_t>(image.size()));
    Put32(out, offset);
    offset += static_cast<std::uint32_t>(image.size());
  }
  for (const Bytes& image : images) Append(out, image);
  return out;
}

// GIF image data with a code for every pixel and a clear code before the
// code width would grow, which any decoder must accept.
inline Bytes GifImageData(const Bytes& indexes, unsigned min_code_size) {
  const unsigned clear = 1u << min_code_size, end = clear + 1, width = min_code_size + 1;
  Bytes packed;
  std::uint32_t acc = 0;
  unsigned bits = 0;
  auto emit = [&](unsigned code) {
    acc |= code << bits;
    bits += width;
    while (bits >= 8) {
      packed.push_back(static_cast<std::uint8_t>(acc));
      acc >>= 8;
      bits -= 8;
    }
  };
  // After a clear, each code adds a table entry; the width grows when the
  // table reaches 2^width, so clear again before that.
  const unsigned room = (1u << width) - clear - 2 - 1;
  unsigned since_clear = 0;
  emit(clear);
  for (std::uint8_t index : indexes) {
    if (since_clear == room) {
      emit(clear);
      since_clear = 0;
    }
    emit(index);
    ++since_clear;
  }
  emit(end);
  if (bits > 0) packed.push_back(static_cast<std::uint8_t>(acc));
  Bytes out = {static_cast<std::uint8_t>(min_code_size)};
  for (std::size_t at = 0; at < packed.size(); at += 255) {
    const std::size_t n = std::min<std::size_t>(255, packed.size() - at);
    out.push_back(static_cast<std::uint8_t>(n));
    out.insert(out.end(), packed.begin() + static_cast<std::ptrdiff_t>(at),
               packed.begin() + static_cast<std::ptrdiff_t>(at + n));
  }
  out.push_back(0);
  return out;
}

// GIF image data for `count` pixels of colour 0 in as few bytes as LZW
// allows: after each clear, the n-th code stands for n pixels (the table
// entry made by the code before it, one pixel longer). Code widths follow
// the decoder: one bit more each time the next entry would not fit; the
// table is cleared before it fills.
inline Bytes GifRunData(std::uint64_t count, unsigned min_code_size = 2) {
  const unsigned clear = 1u << min_code_size, end = clear + 1;
  Bytes packed;
  std::uint64_t acc = 0;
  unsigned bits = 0, width = 0, next = 0;
  auto emit = [&](unsigned code) {
    acc |= std::uint64_t{code} << bits;
    bits += width;
    while (bits >= 8) {
      packed.push_back(static_cast<std::uint8_t>(acc));
      acc >>= 8;
      bits -= 8;
    }
  };
  // The clear goes out at the width in force; the decoder then starts again.
  auto restart = [&] {
    emit(clear);
    width = min_code_size + 1;
    next = end + 1;  // the decoder's count of codes, two ahead of the entries
  };
  width = min_code_size + 1;
  // After a code the decoder counts one more and widens past a power of two.
  auto counted = [&] {
    if (++next > (1u << width) && width < 12) ++width;
  };
  restart();
  std::uint64_t length = 0;  // pixels of the last code since the clear
  while (count > 0) {
    if (length == 0) {
      emit(0);
      length = 1;
    } else {
      if (next - 2 >= 4000) {  // keep well inside the table
        restart();
        length = 0;
        continue;
      }
      const std::uint64_t n = std::min<std::uint64_t>(length + 1, count);
      // The entry of n pixels (n >= 2) is the (n - 1)-th made since the clear.
      emit(n == 1 ? 0u : end + 1 + static_cast<unsigned>(n) - 2);
      length = n;
    }
    count -= length;
    counted();
  }
  emit(end);
  if (bits > 0) packed.push_back(static_cast<std::uint8_t>(acc));
  Bytes out = {static_cast<std::uint8_t>(min_code_size)};
  for (std::size_t at = 0; at < packed.size(); at += 255) {
    const std::size_t n = std::min<std::size_t>(255, packed.size() - at);
    out.push_back(static_cast<std::uint8_t>(n));
    out.insert(out.end(), packed.begin() + static_cast<std::ptrdiff_t>(at),
               packed.begin() + static_cast<std::ptrdiff_t>(at + n));
  }
  out.push_back(0);
  return out;
}

struct GifFrame {
  unsigned left = 0, top = 0, width = 1, height = 1;
  int transparent = -1;
  bool interlaced = false;
  std::vector<std::uint32_t> local_colours{};  // empty: the global table
  Bytes indexes{};                           // in file order
  Bytes data{};  // the image data as it is, in place of `indexes` encoded
};

inline void PutColours(Bytes& out, const std::vector<std::uint32_t>& colours) {
  for (std::uint32_t c : colours) out.insert(out.end(), {std::uint8_t(c >> 16), std::uint8_t(c >> 8), std::uint8_t(c)});
}

// Colour tables must hold a power of two entries, at least 2.
inline unsigned TableBits(std::size_t n) {
  unsigned bits = 1;
  while ((std::size_t{1} << bits) < n) ++bits;
  return bits;
}

inline Bytes GifFile(unsigned screen_w, unsigned screen_h, const std::vector<std::uint32_t>& global,
                     const std::vector<GifFrame>& frames) {
  Bytes out = {'G', 'I', 'F', '8', '9', 'a'};
  Put16(out, screen_w);
  Put16(out, screen_h);
  const unsigned gbits = TableBits(global.size());
  out.push_back(static_cast<std::uint8_t>(global.empty() ? 0 : 0x80 | (gbits - 1)));
  out.insert(out.end(), {0, 0});
  if (!global.empty()) {
    auto table = global;
    table.resize(std::size_t{1} << gbits, 0);
    PutColours(out, table);
  }
  for (const GifFrame& f : frames) {
    if (f.transparent >= 0)
      out.insert(out.end(), {0x21, 0xF9, 4, 1, 0, 0, static_cast<std::uint8_t>(f.transparent), 0});
    out.push_back(0x2C);
    Put16(out, f.left);
    Put16(out, f.top);
    Put16(out, f.width);
    Put16(out, f.height);
    const unsigned lbits = TableBits(f.local_colours.size());
    out.push_back(static_cast<std::uint8_t>((f.local_colours.empty() ? 0 : 0x80 | (lbits - 1)) |
                                            (f.interlaced ? 0x40 : 0)));
    if (!f.local_colours.empty()) {
      auto table = f.local_colours;
      table.resize(std::size_t{1} << lbits, 0);
      PutColours(out, table);
    }
    Append(out, f.data.empty() ? GifImageData(f.indexes, std::max(2u, f.local_colours.empty() ? gbits : lbits))
                               : f.data);
  }
  out.push_back(0x3B);
  return out;
}

}  // namespace gs::imaging::test
