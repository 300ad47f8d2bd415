// Writes a few valid savers into a folder, as the starting corpus from which
// the fuzzer mutates.
#include <cstdio>
#include <fstream>
#include <string>

#include "payload/writer.h"

using namespace gs::payload;

namespace {

// The span points into the characters of s, so the string must outlive it; main keeps its contents
// in named variables until Save has returned.
std::span<const std::uint8_t> Bytes(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// Builds the saver in memory with the payload writer, using three bytes in place of a real player
// program, and then writes the result to a file in dir.
void Save(const std::string& dir, const char* name, const SaverContent& c) {
  const std::string program = "MZ\x90";
  MemorySource src(Bytes(program));
  MemorySink out;
  WriteSaver(out, src, c);
  std::ofstream(dir + "/" + name, std::ios::binary)
      .write(reinterpret_cast<const char*>(out.Bytes().data()), static_cast<std::streamsize>(out.Bytes().size()));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_seed_corpus DIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  SaverContent empty;
  empty.defaults.GradientStyle = 1;
  Save(dir, "empty.scr", empty);

  // A 1x1 24-bit bitmap file.
  std::string bmp = "BM";
  // Appends v as four bytes, lowest first, the order in which bitmap headers store numbers: 58
  // becomes 3A 00 00 00.
  auto put32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bmp += static_cast<char>(v >> (8 * i) & 0xFF);
  };
  // The file size of 58 is 54 bytes of headers plus one row: a 24-bit pixel takes 3 bytes, and
  // rows are padded to 4.
  put32(58), put32(0), put32(54), put32(40), put32(1), put32(1);
  // The length is passed because these bytes contain zeros, at the first of which a plain C string
  // would end.
  bmp += std::string("\x01\x00\x18\x00", 4);
  for (int i = 0; i < 6; ++i) put32(0);
  put32(0x007F7F7F);
  const std::string jpg = "JPEG-ish", video = "RIFF....AVI ", background = "GIF89a", melody = "MThd";
  MemorySource preview(Bytes(bmp)), a(Bytes(jpg)), b(Bytes(video)), bg(Bytes(background)), m(Bytes(melody));
  SaverContent full;
  full.preview = &preview;
  full.images = {{".jpg", &a}, {".MPEG", &b}};
  full.background = &bg;
  full.background_ext = ".gif";
  full.melodies = {{".mid", &m}, {".wav", &a}};
  full.strings[kTitle] = "Seed";
  full.strings[kWebAddress] = "http://example.invalid/";
  full.strings[kDefaultEffects] = "\x01\x02\x66";
  full.defaults.GradientStyle = 3;
  full.defaults.Seconds = 5;
  full.defaults.EffectSpeed = 4;
  full.defaults.Loop = 1;
  Save(dir, "full.scr", full);
  return 0;
}
