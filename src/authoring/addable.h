#pragma once
// What an author may put into a saver, found before it goes in: a file the
// player shows as it is, a photo that is converted when the saver is made,
// or a file refused with the reason in words a user understands.
//
// Safe to call from any thread.
#include <cstdint>
#include <string>

namespace gs::authoring {

// Where a file goes in a saver; each place accepts different kinds.
enum class Role {
  Item,        // a picture or a video of the show
  Background,  // the tiled background picture
  Preview,     // the preview picture (any picture; a bitmap is made of it)
  Melody,      // a melody
};

struct Addable {
  bool ok = false;
  // "JPEG", "PNG", "HEIF", "WebP", "AVI", "WAV", ...; empty when unknown.
  std::string kind;
  // The picture's size as shown (EXIF orientation applied); 0 for videos,
  // melodies and metafiles.
  int width = 0;
  int height = 0;
  // True when the player cannot show the file as it is and the build
  // stores a converted copy (a HEIC, a WebP, a TIFF, ...).
  bool converted = false;
  // Why the file is refused, naming neither the file nor its folder (the
  // caller puts "PATH: " in front): "the player shows no file of extension
  // '.xyz' (...)", "damaged JPEG: ...", "too large (...)".
  std::string reason;
};

// Looks at the file's extension and reads as much of it as telling needs
// (for a picture its header, and, for pictures the player shows, a decode
// with the player's own decoders). Never throws for the file's content;
// a file that cannot be opened is refused with the system's reason.
Addable CheckAddable(const std::string& path, Role role = Role::Item);

// The same for `size` bytes at `offset` of `path` (an item of a saver being
// saved again), whose kind is told by `ext` (with or without the dot).
Addable CheckAddableRange(const std::string& path, std::int64_t offset, std::int64_t size,
                          const std::string& ext, Role role = Role::Item);

// Extensions the build converts (heic heif avif webp tif tiff jxl), without
// the dot, in any case; whether this build has the decoder for them.
bool IsConvertedExtension(const std::string& ext);
bool CanConvert(const std::string& ext);

}  // namespace gs::authoring
