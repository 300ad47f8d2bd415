/*
 * Builds a saver in two phases. WriteSaver first measures and checks the inputs, works out sizes,
 * header, string records and both tables in memory, and only then streams the program and the
 * payload parts to the sink in file order. The tables hold offsets computed from the measured
 * sizes, so the copying loops must use the same sizes and the same item order. CountingSink
 * carries the output of the second phase and reports progress.
 */
#include "payload/writer.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "imaging/bmp.h"
#include "imaging/little_endian.h"

namespace gs::payload {
namespace {

constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();
// Copies move 524,288 bytes at a time, which bounds the memory used for large media.
constexpr std::int64_t kCopyBlock = 1 << 19;

void CheckExt(const std::string& what, const std::string& ext) {
  if (ext.size() > kExtSize)
    throw PayloadError(what + ": extension '" + ext + "' is longer than 5 bytes");
  // A zero byte would end the stored text early.
  if (ext.find('\0') != std::string::npos)
    throw PayloadError(what + ": extension contains a zero byte");
}

// An empty item could not be told from a missing one: a size of 0 means
// "no background" in the header and "the whole file" to the extraction.
std::int64_t CheckedSize(const std::string& what, ByteSource* data) {
  if (data == nullptr) throw PayloadError(what + ": no data");
  const std::int64_t n = data->Size();
  if (n == 0) throw PayloadError(what + " is empty");
  // This limit also makes the later cast of an item size to 32 bits lossless.
  if (n > kInt32Max) throw PayloadError(what + " is too large for the format");
  return n;
}

// Tests the upper bound alone; callers pass sums of sizes, which are not negative.
std::int32_t Narrow(const char* what, std::int64_t v) {
  if (v > kInt32Max) throw PayloadError(std::string("the payload is too large for the format (") + what + ")");
  return static_cast<std::int32_t>(v);
}

// Passes bytes on to the real sink and keeps a running count. It holds references to the sink and
// the progress function, so both must outlive it.
class CountingSink {
 public:
  CountingSink(ByteSink& out, std::int64_t total, const WriteProgress& progress)
      : out_(out), total_(total), progress_(progress) {}
  void Write(std::span<const std::uint8_t> bytes) {
    out_.Write(bytes);
    Advance(static_cast<std::int64_t>(bytes.size()));
  }
  void Copy(ByteSource& from, std::int64_t size) {
    // CopyBytes writes straight to out_, so the count is advanced through the callback, once per
    // block.
    CopyBytes(from, 0, size, out_, [this](std::int64_t n) { Advance(n); });
  }
  std::int64_t Written() const { return done_; }

 private:
  void Advance(std::int64_t n) {
    done_ += n;
    // An empty function means no progress is wanted; calling it would throw.
    if (progress_) progress_(done_, total_);
  }
  ByteSink& out_;
  std::int64_t total_;
  const WriteProgress& progress_;
  std::int64_t done_ = 0;
};

std::vector<std::uint8_t> StringRecords(const PayloadStrings& strings) {
  std::vector<std::uint8_t> out;
  for (std::size_t i = 0; i < kStringCount; ++i) {
    const std::string& s = strings[i];
    if (s.size() > kMaxStringLength)
      throw PayloadError("text " + std::to_string(i) + " is " + std::to_string(s.size()) +
                         " bytes long; at most 65,535 can be stored");
    // The check above keeps the length within 16 bits. An empty text still takes its two length
    // bytes, so the reader finds all twelve records.
    imaging::Put16(out, static_cast<std::uint16_t>(s.size()));
    out.insert(out.end(), s.begin(), s.end());
  }
  return out;
}

// Table of `items` whose files follow it; offsets count from `base`, the
// distance from the offset origin to the start of the table.
std::vector<std::uint8_t> Table(const std::vector<WriterItem>& items,
                                const std::vector<std::int64_t>& sizes, std::int64_t base) {
  std::vector<std::uint8_t> out;
  std::int64_t at = base + static_cast<std::int64_t>(items.size()) * kEntrySize;
  for (std::size_t i = 0; i < items.size(); ++i) {
    // With base 500 and two items of 100 and 40 bytes, the table takes 32 bytes, so the offsets
    // are 532 and 632.
    const MediaEntry e{Narrow("offset", at), static_cast<std::int32_t>(sizes[i]), items[i].Ext};
    const auto bytes = EncodeEntry(e);
    out.insert(out.end(), bytes.begin(), bytes.end());
    at += sizes[i];
  }
  return out;
}

}  // namespace

void CopyBytes(ByteSource& from, std::int64_t position, std::int64_t size, ByteSink& to,
               const std::function<void(std::int64_t)>& copied) {
  // The buffer is no larger than the data when that is under one block; a size of 0 skips the
  // loop.
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(std::min(size, kCopyBlock)));
  while (size > 0) {
    // 1,200,000 bytes go out as two blocks of 524,288 and a last one of 151,424.
    const std::int64_t n = std::min(size, kCopyBlock);
    std::span<std::uint8_t> block(buffer.data(), static_cast<std::size_t>(n));
    from.ReadAt(position, block);
    to.Write(block);
    position += n;
    size -= n;
    if (copied) copied(n);
  }
}

PayloadHeader WriteSaver(ByteSink& out, ByteSource& program, const SaverContent& c,
                         const WriteProgress& progress) {
  // Everything is checked before the first byte is written.
  const std::int64_t program_length = program.Size();
  PayloadHeader h = c.defaults;
  // Reserved bytes are written as zero whatever the defaults carry.
  h.Reserved40 = {};
  h.Reserved73 = {};
  // A default-made PayloadHeader has GradientStyle 0 and is refused here, so the caller has to set
  // it.
  if (h.GradientStyle < 1 || h.GradientStyle > 8)
    throw PayloadError("GradientStyle " + std::to_string(h.GradientStyle) + " is outside 1..8");

  std::int64_t preview_size = 0;
  if (c.preview != nullptr) {
    preview_size = CheckedSize("the preview", c.preview);
    // Bitmap files hold their header at the start; that is all IsBmp reads.
    std::vector<std::uint8_t> head(static_cast<std::size_t>(std::min<std::int64_t>(preview_size, 4096)));
    c.preview->ReadAt(0, head);
    if (!imaging::IsBmp(head)) throw PayloadError("the preview is not a Windows bitmap file");
  }

  // Checks a list of items and gives their sizes and the sum of them.
  auto check_items = [](const char* kind, const std::vector<WriterItem>& items,
                        std::vector<std::int64_t>& sizes) {
    std::int64_t total = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
      const std::string what = std::string(kind) + " " + std::to_string(i + 1);
      // Messages number items from 1, while the reader's table messages count from 0.
      CheckExt(what, items[i].Ext);
      sizes.push_back(CheckedSize(what, items[i].data));
      total += sizes.back();
    }
    return total;
  };
  std::vector<std::int64_t> image_sizes;
  const std::int64_t image_bytes = check_items("picture", c.images, image_sizes);
  std::int64_t background_size = 0;
  if (c.background != nullptr) {
    CheckExt("the background", c.background_ext);
    background_size = CheckedSize("the background", c.background);
  } else if (!c.background_ext.empty()) {
    // Without this the extension would be dropped silently, as the header stores it only along
    // with a picture.
    throw PayloadError("a background extension is given without a background picture");
  }
  std::vector<std::int64_t> melody_sizes;
  const std::int64_t melody_bytes = check_items("melody", c.melodies, melody_sizes);
  const std::vector<std::uint8_t> strings = StringRecords(c.strings);

  const auto image_count = static_cast<std::int64_t>(c.images.size());
  const auto melody_count = static_cast<std::int64_t>(c.melodies.size());
  const std::int64_t image_section = image_count * kEntrySize + image_bytes;
  const std::int64_t melody_section = melody_count * kEntrySize + melody_bytes;
  const std::int64_t payload = preview_size + image_section + background_size + melody_section +
                               static_cast<std::int64_t>(strings.size()) + kTrailerSize;
  // Readers hold the file length in 32 bits, so the whole saver must fit.
  const std::int64_t final_length = program_length + payload;
  // Called for its check; the result is not used. Each size and count stored below is no larger
  // than this total, so the casts that follow lose nothing.
  Narrow("file length", final_length);

  h.PayloadSize = static_cast<std::int32_t>(payload);
  h.FileSize = static_cast<std::int32_t>(final_length);
  h.ImageCount = static_cast<std::int32_t>(image_count);
  h.MelodyCount = static_cast<std::int32_t>(melody_count);
  h.PreviewSize = static_cast<std::int32_t>(preview_size);
  h.ImageSectionSize = static_cast<std::int32_t>(image_section);
  h.BackgroundSize = static_cast<std::int32_t>(background_size);
  h.BackgroundExt = c.background != nullptr ? c.background_ext : std::string();
  h.MelodySectionSize = static_cast<std::int32_t>(melody_section);
  const auto header = EncodeHeader(h);
  // Picture offsets count from the payload start, melody offsets from the
  // start of the melody table.
  const std::vector<std::uint8_t> image_table = Table(c.images, image_sizes, preview_size);
  // Base 0 because this table starts at the melody origin itself, whereas the picture table lies
  // preview_size bytes after its own.
  const std::vector<std::uint8_t> melody_table = Table(c.melodies, melody_sizes, 0);

  // The total includes the program file, so progress starts with the program copy and ends at the
  // full file length.
  CountingSink sink(out, final_length, progress);
  sink.Copy(program, program_length);
  if (c.preview != nullptr) sink.Copy(*c.preview, preview_size);
  sink.Write(image_table);
  for (std::size_t i = 0; i < c.images.size(); ++i) sink.Copy(*c.images[i].data, image_sizes[i]);
  if (c.background != nullptr) sink.Copy(*c.background, background_size);
  sink.Write(melody_table);
  for (std::size_t i = 0; i < c.melodies.size(); ++i) sink.Copy(*c.melodies[i].data, melody_sizes[i]);
  sink.Write(strings);
  sink.Write(header);
  // The array also holds a terminating zero; writing kMarkSize bytes leaves it out, so the mark
  // ends the file.
  sink.Write(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(kPayloadMark),
                                           kMarkSize));
  return h;
}

}  // namespace gs::payload
