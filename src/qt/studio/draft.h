#pragma once
// The saver as the studio edits it: everything a payload holds, in memory,
// with the stored files shared between copies, so that keeping the state
// before and after each edit (for undo) costs a few pointers, not the
// pictures.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "payload/format.h"

namespace gs::qt::studio {

// One stored file: a name for the window (the file's name when it was
// added, "Picture 3.jpg" for one read from a saver) and its bytes.
struct StoredFile {
  QString name;
  std::string ext;  // with its dot, as the payload stores it
  std::vector<std::uint8_t> bytes;
};
using FileRef = std::shared_ptr<const StoredFile>;

struct Draft {
  // What comes before the payload: the program of an opened saver, or the
  // installed Windows player for a new one (nothing when none is installed:
  // such a saver plays on Linux only).
  std::shared_ptr<const std::vector<std::uint8_t>> program;
  std::vector<FileRef> pictures;  // pictures and videos, in show order
  std::vector<FileRef> melodies;
  FileRef background;  // a picture tiled behind the slides, or none
  FileRef preview;     // the Windows bitmap of the preview mode, or none
  payload::PayloadStrings strings;
  // The author's defaults (Seconds, DisplayOrder, Stretch, Loop, Mute,
  // ShuffleMelody, DesktopStart, EffectSpeed, colours, GradientStyle).
  payload::PayloadHeader defaults;

  bool operator==(const Draft&) const = default;
};

// A new saver: five seconds, sequential, no resize, all listed effects at
// speed 4, melodies repeated, a vertical gradient from black to dark blue.
Draft NewDraft();

// The saver's payload as a draft; throws payload::PayloadError for a file
// that is not a saver and std::runtime_error when it cannot be read.
Draft OpenDraft(const QString& path);

// Thrown out of a save that was cancelled.
struct SaveCancelled : std::runtime_error {
  SaveCancelled() : std::runtime_error("cancelled") {}
};

// Called with the bytes written and the total; throwing SaveCancelled from
// it cancels the save.
using SaveProgress = std::function<void(std::int64_t done, std::int64_t total)>;

// Writes the saver to a partial file beside `path` and renames it over
// `path` only when all of it is written, so a failed or cancelled save
// leaves any earlier file as it was. Throws std::runtime_error with the
// reason, or SaveCancelled.
void SaveDraft(const Draft& draft, const QString& path, const SaveProgress& progress = {});

// The files the studio adds by their extension: pictures and videos the
// player shows, and melodies it plays.
enum class FileKind { Picture, Melody, Saver, Unknown };
FileKind KindOf(const QString& path);

// Reads a file to store it; the reason it is refused in `refusal`.
FileRef ReadStoredFile(const QString& path, QString* refusal);

// The installed Windows player a new saver starts with: glimmerset-player.scr
// beside the studio, or ../share/glimmerset/ from its folder. Empty when
// there is none.
QString InstalledWindowsPlayer();

// Arguments of "Open with" (paths or file:// addresses) as local paths.
QStringList LocalPaths(const QStringList& arguments);

}  // namespace gs::qt::studio
