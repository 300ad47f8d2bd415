// libFuzzer target for the payload reader. Any input must either be refused
// with PayloadError or read into a payload whose every item lies inside the
// input; a payload that reads and can be written again must read back the
// same.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "payload/reader.h"
#include "payload/writer.h"

namespace {

using namespace gs::payload;

void Require(bool condition) {
  if (!condition) std::abort();
}

void ReadItem(ByteSource& src, std::int64_t position, std::int64_t size) {
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  src.ReadAt(position, bytes);  // throws, and so aborts the run, if outside
}

void CheckRewrite(const std::uint8_t* data, const Payload& p, const Layout& l) {
  MemorySource program({data, static_cast<std::size_t>(l.payload_start)});
  std::vector<MemorySource> sources;
  sources.reserve(p.images.size() + p.melodies.size() + 2);
  auto slice = [&](std::int64_t at, std::int64_t n) {
    return &sources.emplace_back(std::span<const std::uint8_t>(data + at, static_cast<std::size_t>(n)));
  };
  SaverContent c;
  if (p.header.PreviewSize > 0) c.preview = slice(l.payload_start, p.header.PreviewSize);
  for (const auto& e : p.images) c.images.push_back({e.Ext, slice(ImagePosition(l, e), e.Size)});
  if (p.header.BackgroundSize > 0) {
    c.background = slice(l.background, p.header.BackgroundSize);
    c.background_ext = p.header.BackgroundExt;
  }
  for (const auto& e : p.melodies) c.melodies.push_back({e.Ext, slice(MelodyPosition(l, e), e.Size)});
  c.strings = p.strings;
  c.defaults = p.header;
  MemorySink out;
  try {
    WriteSaver(out, program, c);
  } catch (const PayloadError&) {
    return;  // content the writer refuses (empty items, a preview that is no bitmap, ...)
  }
  MemorySource again(out.Bytes());
  const Payload q = ReadPayload(again);
  Require(q.strings == p.strings);
  Require(q.images.size() == p.images.size() && q.melodies.size() == p.melodies.size());
  for (std::size_t i = 0; i < p.images.size(); ++i)
    Require(q.images[i].Ext == p.images[i].Ext && q.images[i].Size == p.images[i].Size);
  for (std::size_t i = 0; i < p.melodies.size(); ++i)
    Require(q.melodies[i].Ext == p.melodies[i].Ext && q.melodies[i].Size == p.melodies[i].Size);
  Require(q.header.Seconds == p.header.Seconds && q.header.EffectSpeed == p.header.EffectSpeed &&
          q.header.BackColor1 == p.header.BackColor1 && q.header.Loop == p.header.Loop &&
          q.header.BackgroundExt == (p.header.BackgroundSize > 0 ? p.header.BackgroundExt : ""));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  MemorySource src({data, size});
  Payload p;
  try {
    p = ReadPayload(src);
  } catch (const PayloadError&) {
    return 0;
  }
  const Layout l = MakeLayout(p.header);
  Require(l.file_size == static_cast<std::int64_t>(size));
  Require(0 <= l.payload_start && l.payload_start <= l.strings && l.strings <= l.header);
  ReadItem(src, l.payload_start, p.header.PreviewSize);
  ReadItem(src, l.background, p.header.BackgroundSize);
  for (const auto& e : p.images) ReadItem(src, ImagePosition(l, e), e.Size);
  for (const auto& e : p.melodies) ReadItem(src, MelodyPosition(l, e), e.Size);
  CheckRewrite(data, p, l);
  return 0;
}
