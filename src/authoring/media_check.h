#pragma once
// What the player will make of a picture, video or melody file, found
// before it goes into a saver: pictures are decoded with the player's own
// decoders (metafiles, which only Windows can play, by their header),
// videos and melodies are told by the signature of their kind.
#include <cstdint>
#include <stdexcept>
#include <string>

#include "payload/byte_io.h"

namespace gs::authoring {

// A file the player would refuse or fail to play; what() says what is wrong.
struct MediaProblem : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct MediaFacts {
  std::string kind;   // "JPEG", "PNG", "WAV", "MIDI", ...
  int width = 0;      // pixels; 0 for metafiles, videos and melodies
  int height = 0;
  int orientation = 0;  // JPEG: the EXIF orientation, 1 to 8; else 0
};

// A picture or video (by extension) of `size` bytes at `position` of
// `source`. Throws MediaProblem.
MediaFacts CheckShown(const std::string& ext, payload::ByteSource& source, std::int64_t position,
                      std::int64_t size);

// A melody, by the signature its extension's kind has (WAV and RMI RIFF
// forms, standard MIDI, MP3 frames or an ID3 tag). A picture or video
// given as a melody is refused; other kinds without a known signature pass
// with an empty kind. Throws MediaProblem.
MediaFacts CheckMelody(const std::string& ext, payload::ByteSource& source, std::int64_t position,
                       std::int64_t size);

}  // namespace gs::authoring
