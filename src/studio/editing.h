#pragma once
// What a studio window does with the files and rows its user hands it, the
// same in every window: which files are savers, pictures or melodies, the
// saver to open among files given on the command line, adding with the
// refusals said in one message, and moving rows by a drag or a key.
#include <cstdint>
#include <string>
#include <vector>

#include "studio/document.h"

namespace gs::studio {

// By the extension: a saver opens; melodies go to the melodies; anything
// else goes to the pictures, where the document refuses, with the reason,
// what the player cannot show.
enum class FileKind { kPicture, kMelody, kSaver };
FileKind KindOf(const std::string& path);

// Files given on the command line, as a file manager's "Open with" passes
// them: the first saver among them opens (empty: none, a new saver) and the
// other files are added to it.
struct OpenPlan {
  std::string saver;
  std::vector<std::string> others;
};
OpenPlan PlanOpen(const std::vector<std::string>& paths);

// "path: reason", a line each.
std::string RefusalLines(const std::vector<Refusal>& refusals);

// Adds pictures and videos before `row` (at the end when -1) and melodies
// at the end of theirs; savers are not added (they are opened). Returns
// what was not added, a line a file with the reason, under a heading;
// empty when everything was. Throws DocumentError as Document::AddFiles.
std::string AddFiles(Document& document, const std::vector<std::string>& paths, int row);

// Moves the pictures at `rows` (any order; repeats and rows out of range
// are ignored) before the picture at `row` as it was before the move (the
// end when -1 or past it), keeping their order. Returns the ids of the
// pictures moved, for the window to select where they landed.
std::vector<std::uint64_t> MovePicturesBefore(Document& document, std::vector<int> rows, int row);

// Moves the pictures at `rows` (ascending) one place up (delta < 0) or down
// as one block; a block at the end it moves towards stays.
void StepPictures(Document& document, const std::vector<int>& rows, int delta);

}  // namespace gs::studio
