#pragma once
// Writing a screen saver: the program file unchanged, then the payload, in
// the one order every reader expects (preview, picture table and pictures,
// background, melody table and melodies, strings, header, mark).
#include <functional>
#include <string>
#include <vector>

#include "payload/byte_io.h"
#include "payload/format.h"

namespace gs::payload {

struct WriterItem {
  std::string Ext;  // with its dot, at most 5 bytes
  ByteSource* data = nullptr;
};

struct SaverContent {
  ByteSource* preview = nullptr;  // a Windows bitmap file, or none
  std::vector<WriterItem> images;
  ByteSource* background = nullptr;  // or none
  std::string background_ext;
  std::vector<WriterItem> melodies;
  PayloadStrings strings;
  // Supplies the author's defaults: Seconds, DisplayOrder, BackColor1,
  // BackColor2, GradientStyle, Stretch, Loop, Mute, ShuffleMelody,
  // DesktopStart and EffectSpeed. Sizes, counts and BackgroundExt are
  // worked out by the writer.
  PayloadHeader defaults;
};

// Called with the bytes written so far and the total to write.
using WriteProgress = std::function<void(std::int64_t done, std::int64_t total)>;

// Checks everything first and writes nothing when the content cannot be
// stored (an extension longer than 5 bytes, a text over 65,535 bytes, a
// preview that is not a Windows bitmap, an empty item, a file too large for
// the format); returns the header as written.
PayloadHeader WriteSaver(ByteSink& out, ByteSource& program, const SaverContent& content,
                         const WriteProgress& progress = {});

// Copies `size` bytes from `position` in blocks through one buffer.
void CopyBytes(ByteSource& from, std::int64_t position, std::int64_t size, ByteSink& to,
               const std::function<void(std::int64_t)>& copied = {});

}  // namespace gs::payload
