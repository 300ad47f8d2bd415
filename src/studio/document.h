#pragma once
// The document of Glimmerset Studio is a saver: New makes an empty one, Open
// reads any saver file (whoever made it), Save writes one. There is no
// project file; everything the document holds goes into the saver and comes
// back from it: the pictures and videos in show order, the melodies in
// order, the texts, the author's defaults, the background and the preview
// picture.
//
// How a window uses it:
// - It lives on the window's thread and is not thread-safe; the window
//   calls the edit functions (AddFiles, Remove, Move, Replace, SetTexts,
//   SetDefaults, ...) and each one becomes a command on Undo(), so Ctrl+Z
//   and Ctrl+Shift+Z are Undo().Undo() and Undo().Redo().
// - `changed` is called after every change of the contents, whatever made
//   it (an edit, an undo, a redo, a save): a list change names the list and
//   the rows, so a list model can insert or remove rows; Reordered asks for
//   the list to be read again (the items keep their ids, by which the
//   window finds its selection again). `modified_changed` follows the
//   modified flag for the title bar's mark.
// - Items have ids that stay the same through every edit and undo; the
//   window keys its thumbnails by them (see thumbnails.h: the pool decodes
//   on its own threads and the window takes the results on its thread).
// - Saving may run on another thread: BeginSave takes a snapshot
//   (SaveJob) on the window's thread; SaveJob::Run writes the file on any
//   thread with progress and cancellation, while the window refrains from
//   editing; FinishSave, back on the window's thread, makes the document
//   the saved file. Save does the three in a row.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "authoring/addable.h"
#include "authoring/build.h"
#include "payload/format.h"
#include "platform/files.h"
#include "settings/settings.h"
#include "studio/undo.h"

namespace gs::studio {

// A file that cannot be opened as a saver, an edit the saver cannot hold,
// a save that failed; what() says which and names the file.
struct DocumentError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Where an item's bytes are: a file of its own (added from disk), or a
// range of a saver file (an item of an opened or saved saver).
struct ItemSource {
  std::string path;
  std::int64_t offset = 0;
  std::int64_t size = -1;  // -1: the whole file

  bool operator==(const ItemSource&) const = default;
};

enum class ItemKind { kPicture, kVideo, kMelody };

struct Item {
  std::uint64_t id = 0;  // unique in the document's life
  ItemKind kind = ItemKind::kPicture;
  // The name the window shows: the file's name for an added file,
  // "Picture 3.jpg" or "Melody 2.mid" for an item read from a saver, which
  // keeps no names.
  std::string name;
  std::string ext;  // with its dot, as it will be stored (".jpg")
  ItemSource source;
};
using ItemPtr = std::shared_ptr<const Item>;

enum class List { kPictures, kMelodies };

// The texts of the saver, bytes in the ANSI code page as stored (the window
// converts them, as the Linux player does). At most 65,535 bytes each.
struct Texts {
  std::string title;
  std::string about;
  std::string web_address;
  std::string exit_address;

  bool operator==(const Texts&) const = default;
};

// The author's defaults: the nine settings the player's dialog shows (with
// its limits; a new saver starts with these values and all 102 effects),
// and the background behind pictures that do not fill the screen.
struct Defaults {
  settings::SaverSettings show{.Seconds = 5, .Stretch = 2, .DisplayOrder = 0, .DesktopStart = false,
                               .Loop = true, .Mute = false, .ShuffleMelody = false, .Effect = {},
                               .EffectSpeed = 4};
  // The gradient, when there is no background picture.
  int gradient_style = 1;          // 1..8
  std::uint32_t color1 = 0x000000;  // 0x00BBGGRR, as stored
  std::uint32_t color2 = 0x800000;

  bool operator==(const Defaults&) const = default;
};

// How a save prepares pictures: fitted into the box (never enlarged; 0 x 0
// stores them as they are), or all kept as they are.
struct SaveOptions {
  int fit_width = 1920;
  int fit_height = 1080;
  bool keep_originals = false;
  int quality = 90;  // JPEG quality of a picture that is re-encoded
  // The program the saver starts with; empty: the one in front of the
  // saver the document was opened from or last saved as, which a new
  // document does not have.
  std::string player;
};

// Reported from the thread that writes; Percent() gives one figure for a
// progress bar over both stages.
using SaveStatus = authoring::BuildProgress;
using SaveProgress = std::function<void(const SaveStatus&)>;
int Percent(const SaveStatus& status);

struct Refusal {
  std::string path;
  std::string reason;
};

struct Change {
  enum class What {
    kInserted,   // rows [first, first + count) of `list` are new
    kRemoved,    // rows [first, first + count) of `list` are gone
    kReplaced,   // row `first` of `list` is another item
    kReordered,  // `list` has the same items in another order
    kTexts,
    kDefaults,
    kBackground,
    kPreview,
    kReset,      // everything (New, Open, after a save)
  };
  What what = What::kReset;
  List list = List::kPictures;
  int first = 0;
  int count = 0;
};

class SaveJob;

class Document {
 public:
  // An empty saver: no items, the title "New Saver", every effect allowed,
  // the fit box 1920 x 1080.
  explicit Document(platform::FileSystem& files);
  ~Document();
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

  // Opens a saver file: any file with a payload. Throws DocumentError and
  // leaves the document as it was when the file is not a readable saver.
  void Open(const std::string& path);
  void New();

  // The file the document was opened from or last saved as; "" when new.
  const std::string& Path() const { return path_; }
  bool IsModified() const { return !undo_.IsClean(); }

  const std::vector<ItemPtr>& Items(List list) const;
  const std::vector<ItemPtr>& Pictures() const { return Items(List::kPictures); }
  const std::vector<ItemPtr>& Melodies() const { return Items(List::kMelodies); }
  const Texts& GetTexts() const { return texts_; }
  const Defaults& GetDefaults() const { return defaults_; }
  // The background picture, drawn tiled instead of the gradient; null: none.
  const ItemPtr& Background() const { return background_; }
  // The preview picture as the author gave it; null: made from the first
  // picture when saved.
  const ItemPtr& Preview() const { return preview_; }
  // The box pictures are fitted into and whether they are kept as they
  // are, for the next save. A saver does not store them: New sets the box
  // 1920 x 1080, Open keeps the pictures of the saver as they are
  // (keep_originals), so a saver made elsewhere is not shrunk unasked.
  const SaveOptions& Options() const { return options_; }

  // Adds files at row `at` (-1: at the end) of the list, in the order
  // given. Each file is checked: what the player cannot show or play and
  // cannot be converted is refused with the reason, the others are added
  // as one edit. Returns the refusals.
  std::vector<Refusal> AddFiles(List list, const std::vector<std::string>& paths, int at = -1);
  // Pictures and videos at row `at` of theirs and melodies at the end of
  // theirs, as one edit: what one drop from a file manager brings.
  std::vector<Refusal> AddFiles(const std::vector<std::string>& pictures, int at,
                                const std::vector<std::string>& melodies);
  // Removes the rows (any order, repeats ignored) as one edit.
  void Remove(List list, std::vector<int> rows);
  // Moves the rows, keeping their order, so that the first of them lands
  // at row `to` of the list as it is after the move (clamped to the list).
  void Move(List list, std::vector<int> rows, int to);
  // Moves the rows one step up (-1) or down (+1), as Ctrl+Up/Down; rows
  // already at the edge stay and the others close up to them.
  void Step(List list, std::vector<int> rows, int direction);
  // Puts the file in place of the item at `row`; returns the refusal, if
  // any, and then changes nothing.
  std::optional<Refusal> Replace(List list, int row, const std::string& path);

  // Throw DocumentError for a value outside its limits; nothing changes.
  // An edit that changes nothing is not kept for undo.
  void SetTexts(const Texts& texts);
  void SetDefaults(const Defaults& defaults);
  // Not an edit: the saver does not change until it is saved.
  void SetOptions(const SaveOptions& options);
  // A picture file, or "" for none (back to the gradient / the preview
  // made from the first picture). Returns the refusal, if any.
  std::optional<Refusal> SetBackground(const std::string& path);
  std::optional<Refusal> SetPreview(const std::string& path);

  UndoStack& Undo() { return undo_; }

  // Writes the saver to `path` through a partial file beside it that takes
  // the name only when complete, so the file it replaces (also the one the
  // document came from) stays whole on a failure or a cancel. Throws
  // DocumentError; a cancel (through `cancel`) throws SaveCancelled.
  // Afterwards the document is that file, clean.
  void Save(const std::string& path, const SaveProgress& progress = {},
            const std::atomic<bool>* cancel = nullptr);
  std::unique_ptr<SaveJob> BeginSave(const std::string& path);
  void FinishSave(SaveJob& job);

  std::function<void(const Change&)> changed;
  std::function<void(bool modified)> modified_changed;

 private:
  void Notify(const Change& change);
  std::shared_ptr<Item> MakeItem(ItemKind kind, std::string name, std::string ext, ItemSource source);
  std::optional<Refusal> Check(authoring::Role role, const std::string& path, std::shared_ptr<Item>& made);
  std::vector<ItemPtr>& Mutable(List list) { return list == List::kPictures ? pictures_ : melodies_; }
  void InsertRows(List list, const std::vector<std::pair<int, ItemPtr>>& rows);
  void RemoveRows(List list, const std::vector<std::pair<int, ItemPtr>>& rows);
  void SetOrder(List list, const std::vector<ItemPtr>& order);
  void Reset();
  void ModifiedMaybeChanged();
  bool InContent(const Item& item) const;
  void CopyOut(Item& item);

  platform::FileSystem& files_;
  std::string path_;
  std::vector<ItemPtr> pictures_;
  std::vector<ItemPtr> melodies_;
  Texts texts_;
  Defaults defaults_;
  SaveOptions options_;
  ItemPtr background_;
  ItemPtr preview_;
  // What the saver holds beyond the document's own fields (reserved
  // texts and header bytes), carried through a save unchanged.
  payload::PayloadStrings strings_;
  payload::PayloadHeader header_;
  // The program part of the saver the document came from.
  std::optional<ItemSource> player_;
  UndoStack undo_;
  // Every item made, also those only the undo history holds, so a save can
  // point them at the file they now live in.
  std::vector<std::weak_ptr<Item>> made_;
  std::uint64_t next_id_ = 1;
  std::uint64_t generation_ = 0;
  bool was_modified_ = false;
  // Copies of items whose file a save replaced while only the undo history
  // held them; removed with the document.
  std::vector<std::string> copies_;
  std::string copy_prefix_;
};

struct SaveCancelled : DocumentError {
  SaveCancelled() : DocumentError("saving was cancelled") {}
};

// A snapshot of the document to be written; Run may be called on any
// thread, once. Cancel() may be called from any thread meanwhile.
class SaveJob {
 public:
  // Throws DocumentError, or SaveCancelled.
  void Run(const SaveProgress& progress = {});
  void Cancel() { cancelled_ = true; }
  const std::string& Path() const { return request_.output; }

 private:
  friend class Document;
  SaveJob() = default;
  authoring::BuildRequest request_;
  std::atomic<bool> cancelled_{false};
  bool done_ = false;
  bool finished_ = false;
  std::uint64_t generation_ = 0;
};

}  // namespace gs::studio
