/*
 * Sorts the paths a user hands over by extension and turns them, or a selection of rows, into
 * calls on the Document, which holds the lists. PlanOpen splits the paths into a saver to open and
 * the rest, and AddFiles can then take that rest. The row functions first bring the selection into
 * a form Document can use, or return early when nothing would move.
 */
#include "studio/editing.h"

#include <algorithm>

#include "platform/files.h"

namespace gs::studio {

FileKind KindOf(const std::string& path) {
  std::string ext = platform::FileExtension(path);
  // Folds ASCII letters only, so the result does not depend on the locale: ".SCR" and ".Scr" both
  // match ".scr".
  for (char& c : ext)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (ext == ".scr") return FileKind::kSaver;
  if (ext == ".wav" || ext == ".mp3" || ext == ".mid" || ext == ".midi" || ext == ".rmi") return FileKind::kMelody;
  return FileKind::kPicture;
}

OpenPlan PlanOpen(const std::vector<std::string>& paths) {
  OpenPlan plan;
  for (const std::string& path : paths) {
    if (path.empty()) continue;
    // A second saver fails the first test and lands in `others`, where AddFiles reports it as not
    // added.
    if (plan.saver.empty() && KindOf(path) == FileKind::kSaver)
      plan.saver = path;
    else
      plan.others.push_back(path);
  }
  return plan;
}

std::string RefusalLines(const std::vector<Refusal>& refusals) {
  std::string lines;
  for (const Refusal& r : refusals) lines += (lines.empty() ? "" : "\n") + r.path + ": " + r.reason;
  return lines;
}

std::string AddFiles(Document& document, const std::vector<std::string>& paths, int row) {
  std::vector<std::string> pictures, melodies;
  std::string not_added;
  for (const std::string& path : paths) {
    switch (KindOf(path)) {
      case FileKind::kSaver:
        not_added += (not_added.empty() ? "" : "\n") + path + ": a saver is opened, not added (File, Open)";
        break;
      case FileKind::kMelody:
        melodies.push_back(path);
        break;
      case FileKind::kPicture:
        pictures.push_back(path);
        break;
    }
  }
  // One call takes both lists, so its refusals come back together and follow the savers' lines in
  // the message.
  const std::vector<Refusal> refused = document.AddFiles(pictures, row, melodies);
  if (!refused.empty()) not_added += (not_added.empty() ? "" : "\n") + RefusalLines(refused);
  return not_added.empty() ? std::string() : "These files were not added:\n\n" + not_added;
}

std::vector<std::uint64_t> MovePicturesBefore(Document& document, std::vector<int> rows, int row) {
  const std::vector<ItemPtr>& pictures = document.Pictures();
  const int n = static_cast<int>(pictures.size());
  // Sorted and without repeats, the rows keep their list order in the move, and each counts once
  // in `before`.
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  rows.erase(std::remove_if(rows.begin(), rows.end(), [n](int r) { return r < 0 || r >= n; }), rows.end());
  if (rows.empty()) return {};
  if (row < 0 || row > n) row = n;
  // The first moved row lands where the rows before `row` that stay end.
  const int before = static_cast<int>(std::count_if(rows.begin(), rows.end(), [row](int r) { return r < row; }));
  std::vector<std::uint64_t> moved;
  for (int r : rows) moved.push_back(pictures[static_cast<std::size_t>(r)]->id);
  // The target counts only the rows that stay: with pictures 0 to 4, moving rows 1 and 3 before
  // row 4 gives 4 - 2 = 2, so the order becomes 0, 2, 1, 3, 4. The ids were read first because
  // `rows` refers to the order before the move.
  document.Move(List::kPictures, rows, row - before);
  return moved;
}

void StepPictures(Document& document, const std::vector<int>& rows, int delta) {
  if (rows.empty() || delta == 0) return;
  const int n = static_cast<int>(document.Pictures().size());
  // Looking at one end is enough because the rows are ascending. With five pictures, rows 3 and 4
  // stay put on a step down, even though nothing below could take their place.
  if (delta < 0 && rows.front() == 0) return;
  if (delta > 0 && rows.back() == n - 1) return;
  document.Step(List::kPictures, rows, delta < 0 ? -1 : 1);
}

}  // namespace gs::studio
