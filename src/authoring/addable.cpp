/*
 * Decides whether a file, or a byte range within one, can go into a saver, and turns problems with
 * its content into a refusal with a reason instead of an exception. Both public checks open a file
 * system of their own and meet in Check, which branches on the role and the extension: melodies
 * and files the player shows go to the media checks, while pictures to be converted have only
 * their header read. Thumbnail decoding shares the range reading but reports failure by throwing.
 */
#include "authoring/addable.h"

#include "authoring/media_check.h"
#include "authoring/prepare.h"
#include "authoring/raster.h"
#include "authoring/source.h"
#include "authoring/thumbnail.h"
#include "imaging/picture.h"

namespace gs::authoring {

namespace {

// Used only in the text of a refusal; the decision itself comes from IsPictureExtension and
// IsVideoExtension, so a change there has to be repeated here.
const char kShownList[] = "bmp, ico, wmf, emf, jpg, jpeg, gif, png, avi, mpeg, mpg";

// Each entry brings its own leading comma, as in ", webp, tif", and the caller drops the first
// character. The list is empty when the build has none of the optional decoders.
std::string ConvertedList() {
  std::string list;
  for (const char* e : {"heic", "heif", "avif", "webp", "tif", "tiff", "jxl"})
    if (CanConvert(e)) list += std::string(", ") + e;
  return list;
}

Addable Refuse(std::string reason, std::string kind = {}) {
  Addable a;
  a.kind = std::move(kind);
  a.reason = std::move(reason);
  return a;
}

// The source is opened inside the try block, so a file that cannot be opened is refused like one
// with bad content.
Addable Check(platform::FileSystem& files, const std::string& path, std::int64_t offset, std::int64_t size,
              const std::string& ext_in, Role role) {
  const std::string ext = ext_in;
  const std::string dotted = "." + ext;
  try {
    RangeSource source(files, path, offset, size);
    if (role == Role::Melody) {
      const MediaFacts facts = CheckMelody(ext, source, 0, source.Size());
      if (ext.empty() || ext.size() > 4) return Refuse("a melody needs an extension of at most 4 characters after the dot");
      Addable a;
      a.ok = true;
      a.kind = facts.kind;
      return a;
    }
    const bool video = imaging::IsVideoExtension(ext);
    if (video && role != Role::Item) return Refuse("a video cannot be a background or preview picture");
    const bool shown = imaging::IsPictureExtension(ext) || video;
    // A preview is made into a bitmap, so pictures other than metafiles skip the player's check
    // here and need only a readable header below.
    if (shown && !(role == Role::Preview && !video && ext != "wmf" && ext != "emf")) {
      const MediaFacts facts = CheckShown(ext, source, 0, source.Size());
      Addable a;
      a.ok = true;
      a.kind = facts.kind;
      // EXIF orientations 5 to 8 include a quarter turn, so the sides swap: a stored 4000 x 3000
      // picture with orientation 6 is reported as 3000 x 4000.
      const bool turned = facts.orientation >= 5;
      a.width = turned ? facts.height : facts.width;
      a.height = turned ? facts.width : facts.height;
      return a;
    }
    if (!shown && !IsConvertedExtension(ext))
      return Refuse("the player shows no file of extension '" + dotted + "' (" + kShownList + ")" +
                    (ConvertedList().empty() ? "" : "; these are converted:" + ConvertedList().substr(1)));
    if (!shown && !CanConvert(ext))
      return Refuse(KindOf(FormatOf(ext)) + " pictures cannot be read by this build of the program; convert the "
                    "picture to JPEG or PNG first", KindOf(FormatOf(ext)));
    // A picture prepared when the saver is built: its header must read and
    // its size be within bounds.
    const std::vector<std::uint8_t> bytes = source.ReadAll();
    const PictureHeader header = ReadPictureHeader(bytes, FormatOf(ext));
    Addable a;
    a.ok = true;
    a.kind = header.kind;
    a.width = header.UprightWidth();
    a.height = header.UprightHeight();
    // A preview such as a JPEG also gets here, but its extension is one the player shows, so it is
    // not marked as converted.
    a.converted = !shown;
    return a;
  } catch (const MediaProblem& e) {
    return Refuse(e.what());
  } catch (const PictureError& e) {
    return Refuse(e.what());
  } catch (const platform::FileError& e) {
    return Refuse(e.what());
  } catch (const std::bad_alloc&) {
    return Refuse("too large to read");
  }
}

}  // namespace

// Does not depend on the build, unlike CanConvert; Check needs both to tell an unknown extension
// from a known format whose decoder was left out.
bool IsConvertedExtension(const std::string& ext) {
  const Format f = FormatOf(ext);
  return f == Format::Heif || f == Format::Webp || f == Format::Tiff || f == Format::Jxl;
}

bool CanConvert(const std::string& ext) {
  switch (FormatOf(ext)) {
#ifdef GS_HAVE_HEIF
    case Format::Heif: return true;
#endif
#ifdef GS_HAVE_WEBP
    case Format::Webp: return true;
#endif
#ifdef GS_HAVE_TIFF
    case Format::Tiff: return true;
#endif
#ifdef GS_HAVE_JXL
    case Format::Jxl: return true;
#endif
    default: return false;
  }
}

Addable CheckAddable(const std::string& path, Role role) {
  auto files = platform::MakeFileSystem();
  return Check(*files, path, 0, -1, LowerExtension(path, true), role);
}

Addable CheckAddableRange(const std::string& path, std::int64_t offset, std::int64_t size, const std::string& ext,
                          Role role) {
  auto files = platform::MakeFileSystem();
  return Check(*files, path, offset, size, LowerExtension(ext, false), role);
}

// A file error is rethrown as PictureError, so callers handle unreadable files and undecodable
// pictures alike. An empty ext means that the extension of path is used.
Thumbnail DecodeThumbnailFile(const std::string& path, int box_width, int box_height, std::int64_t offset,
                              std::int64_t size, const std::string& ext) {
  std::vector<std::uint8_t> bytes;
  try {
    auto files = platform::MakeFileSystem();
    bytes = RangeSource(*files, path, offset, size).ReadAll();
  } catch (const platform::FileError& e) {
    throw PictureError(e.what());
  }
  return DecodeThumbnail(bytes, ext.empty() ? LowerExtension(path, true) : LowerExtension(ext, false), box_width,
                         box_height);
}

}  // namespace gs::authoring
