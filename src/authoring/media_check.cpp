/*
 * Matches a file's extension against its bytes and throws MediaProblem when they disagree. Both
 * checks lower the extension, read from the byte source and fill a MediaFacts. Videos and melodies
 * are judged by their first 12 bytes, while pictures are read whole: metafiles for a header test,
 * the others for a real decode. The integer readers do no bounds check, so the size has to be
 * tested before they are used.
 */
#include "authoring/media_check.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <span>
#include <vector>

#include "imaging/jpeg.h"
#include "imaging/picture.h"

namespace gs::authoring {

namespace {

// Drops one leading dot, so ".JPG" and "jpg" both become "jpg". The cast to unsigned char matters
// because tolower is undefined for negative char values.
std::string Lower(std::string s) {
  if (!s.empty() && s.front() == '.') s.erase(0, 1);
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The length is clamped to between 0 and at_most, so a negative size gives an empty buffer and a
// short file fewer bytes than asked. Callers must test the length they got.
std::vector<std::uint8_t> Read(payload::ByteSource& source, std::int64_t position, std::int64_t size,
                               std::int64_t at_most) {
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::max<std::int64_t>(0, std::min(size, at_most))));
  source.ReadAt(position, bytes);
  return bytes;
}

// Testing the length first makes a buffer that is too short a mismatch instead of a read past its
// end.
bool Has(std::span<const std::uint8_t> b, std::size_t at, const char* text) {
  const std::size_t n = std::strlen(text);
  return b.size() >= at + n && std::memcmp(b.data() + at, text, n) == 0;
}

// The caller guarantees four bytes from `at` on; 01 00 00 00 reads as 1.
std::uint32_t Little32(std::span<const std::uint8_t> b, std::size_t at) {
  return std::uint32_t{b[at]} | std::uint32_t{b[at + 1]} << 8 | std::uint32_t{b[at + 2]} << 16 |
         std::uint32_t{b[at + 3]} << 24;
}

unsigned Little16(std::span<const std::uint8_t> b, std::size_t at) { return b[at] | unsigned{b[at + 1]} << 8; }

// The RIFF form named by `form` ("WAVE", "RMID", "AVI ").
bool RiffForm(std::span<const std::uint8_t> b, const char* form) { return Has(b, 0, "RIFF") && Has(b, 8, form); }

// A placeable metafile starts with its key; a plain one with the standard
// header: type 1 (memory) or 2 (disk), a header of 9 words, version 1 or 3.
void CheckWmf(std::span<const std::uint8_t> b) {
  if (b.size() >= 4 && Little32(b, 0) == 0x9AC6CDD7u) return;
  // Nine header words of two bytes each are 18 bytes; anything shorter cannot hold the header.
  if (b.size() >= 18) {
    const unsigned type = Little16(b, 0), header_words = Little16(b, 2), version = Little16(b, 4);
    if ((type == 1 || type == 2) && header_words == 9 && (version == 0x0100 || version == 0x0300)) return;
  }
  throw MediaProblem("not a Windows metafile (neither the placeable key nor a standard header)");
}

// The first record of an enhanced metafile is its header (type 1), which
// holds the signature " EMF" at offset 40.
void CheckEmf(std::span<const std::uint8_t> b) {
  // The signature ends at 40 + 4 = 44 bytes. The size test stands first because it also guards
  // Little32.
  if (b.size() < 44 || Little32(b, 0) != 1 || !Has(b, 40, " EMF"))
    throw MediaProblem("not an enhanced metafile (no header record with the \" EMF\" signature)");
}

// Expects an extension already passed through Lower. Null marks one that is not shown, which
// CheckShown turns into a MediaProblem.
const char* PictureKind(const std::string& e) {
  if (e == "bmp") return "BMP";
  if (e == "ico") return "icon";
  if (e == "jpg" || e == "jpeg") return "JPEG";
  if (e == "gif") return "GIF";
  if (e == "png") return "PNG";
  if (e == "wmf") return "WMF";
  if (e == "emf") return "EMF";
  return nullptr;
}

}  // namespace

MediaFacts CheckShown(const std::string& ext, payload::ByteSource& source, std::int64_t position,
                      std::int64_t size) {
  const std::string e = Lower(ext);
  MediaFacts facts;
  if (e == "avi" || e == "mpeg" || e == "mpg") {
    // Twelve bytes reach from "RIFF" over the four-byte length to the end of the form name at
    // offset 8.
    const std::vector<std::uint8_t> head = Read(source, position, size, 12);
    if (e == "avi") {
      if (!RiffForm(head, "AVI ")) throw MediaProblem("not an AVI video (no RIFF AVI form)");
      facts.kind = "AVI";
    } else {
      static const std::uint8_t kPack[4] = {0, 0, 1, 0xBA}, kSequence[4] = {0, 0, 1, 0xB3};
      if (head.size() < 4 || (std::memcmp(head.data(), kPack, 4) != 0 && std::memcmp(head.data(), kSequence, 4) != 0))
        throw MediaProblem("not an MPEG video (neither a program stream pack nor a sequence header)");
      facts.kind = "MPEG";
    }
    return facts;
  }
  const char* kind = PictureKind(e);
  if (kind == nullptr) throw MediaProblem("the player shows no file of extension '" + ext + "'");
  facts.kind = kind;
  const std::vector<std::uint8_t> bytes = Read(source, position, size, size);
  // Metafiles return before the decoder is reached, so their width and height stay 0.
  if (e == "wmf") {
    CheckWmf(bytes);
    return facts;
  }
  if (e == "emf") {
    CheckEmf(bytes);
    return facts;
  }
  // Decoder errors are rethrown as MediaProblem, so that callers have one exception type to handle
  // for a bad file.
  try {
    const imaging::Picture picture = imaging::DecodePicture(e, bytes);
    facts.width = picture.Width();
    facts.height = picture.Height();
  } catch (const imaging::DecodeError& error) {
    throw MediaProblem(std::string("not a picture the player can show: ") + error.what());
  }
  if (facts.kind == "JPEG") facts.orientation = imaging::JpegOrientation(bytes);
  return facts;
}

MediaFacts CheckMelody(const std::string& ext, payload::ByteSource& source, std::int64_t position,
                       std::int64_t size) {
  const std::string e = Lower(ext);
  const std::vector<std::uint8_t> head = Read(source, position, size, 12);
  MediaFacts facts;
  if (e == "wav") {
    if (!RiffForm(head, "WAVE")) throw MediaProblem("not a WAV file (no RIFF WAVE form)");
    facts.kind = "WAV";
  } else if (e == "rmi") {
    if (!RiffForm(head, "RMID")) throw MediaProblem("not an RMI file (no RIFF RMID form)");
    facts.kind = "RMI";
  } else if (e == "mid" || e == "midi") {
    // The sequencer plays standard MIDI files, and RIFF-wrapped ones too.
    if (!Has(head, 0, "MThd") && !RiffForm(head, "RMID")) throw MediaProblem("not a MIDI file (no MThd header)");
    facts.kind = "MIDI";
  } else if (e == "mp3") {
    // An ID3 tag, or straight away a frame: 11 sync bits and a layer.
    const bool frame = head.size() >= 2 && head[0] == 0xFF && (head[1] & 0xE0) == 0xE0 && (head[1] & 0x06) != 0;
    // For example FF FB passes as a frame: FB & E0 is E0 and FB & 06 is 02. FF E0 fails, as its
    // layer bits are 0, a reserved value.
    if (!Has(head, 0, "ID3") && !frame) throw MediaProblem("not an MP3 file (neither an ID3 tag nor a frame)");
    facts.kind = "MP3";
  } else if (imaging::IsPictureExtension(e)) {
    throw MediaProblem("a picture, not a melody");
  } else if (imaging::IsVideoExtension(e)) {
    throw MediaProblem("a video, not a melody");
  }
  return facts;
}

}  // namespace gs::authoring
