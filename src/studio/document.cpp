/*
 * Keeps the editable contents of a saver and turns each undoable edit into a command whose
 * functions change a list or value and then announce it through Notify. Lists and commands share
 * items by pointer, so undoing a removal brings back the same object. A save has three steps that
 * must run in order: BeginSave copies the contents into a job, SaveJob::Run writes the file from
 * that copy, and FinishSave reads the file back and points the items at it. The generation count
 * raised by Notify ties a job to the contents it was taken from.
 */
#include "studio/document.h"

#include <algorithm>
#include <filesystem>
#include <random>
#include <set>
#include <utility>

#include "authoring/prepare.h"
#include "authoring/raster.h"
#include "imaging/picture.h"
#include "payload/byte_io.h"
#include "payload/reader.h"
#include "settings/effect_list.h"

namespace gs::studio {
namespace {

constexpr char kNewTitle[] = "New Saver";

// An edit as two functions, for edits whose state the functions capture.
class Edit : public Command {
 public:
  Edit(std::string text, std::function<void()> redo, std::function<void()> undo)
      : text_(std::move(text)), do_(std::move(redo)), undo_(std::move(undo)) {}
  void Do() override { do_(); }
  void Undo() override { undo_(); }
  std::string Text() const override { return text_; }

 private:
  std::string text_;
  std::function<void()> do_, undo_;
};

// An edit of a value. Consecutive edits of the same single field (typing a
// title, dragging a slider) merge into one, as `field` says; -1 never
// merges.
template <class T>
class SetValue : public Command {
 public:
  SetValue(std::string text, int field, T before, T after, std::function<void(const T&)> apply)
      : text_(std::move(text)), field_(field), before_(std::move(before)), after_(std::move(after)),
        apply_(std::move(apply)) {}
  void Do() override { apply_(after_); }
  void Undo() override { apply_(before_); }
  std::string Text() const override { return text_; }
  // Keeps its own before_ and takes over the later after_, so one undo returns to the value before
  // the first merged edit: typing "a", "ab", "abc" leaves after_ at "abc" and before_ at the title
  // as it was. The cast also keeps field 0 of the texts apart from field 0 of the defaults, since
  // their T differs.
  bool MergeWith(const Command& next) override {
    const auto* same = dynamic_cast<const SetValue<T>*>(&next);
    if (same == nullptr || field_ < 0 || same->field_ != field_) return false;
    after_ = same->after_;
    return true;
  }

 private:
  std::string text_;
  int field_;
  T before_, after_;
  std::function<void(const T&)> apply_;
};

std::string Plural(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

const char* Noun(List list, std::size_t n) {
  if (list == List::kMelodies) return n == 1 ? "melody" : "melodies";
  return n == 1 ? "picture" : "pictures";
}

// Either kind of slash ends a folder name; a path without one is returned whole.
std::string FileName(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Paths are UTF-8 whatever the system's code page.
std::filesystem::path PathOf(const std::string& utf8) { return std::filesystem::path(std::u8string(utf8.begin(), utf8.end())); }

// Equal strings need no look at the disk. Otherwise equivalent() compares what the paths lead to,
// so two spellings of one file, or a link to it, count as the same. An error, such as from paths
// that do not exist, counts as different.
bool SameFile(const std::string& a, const std::string& b) {
  if (a == b) return true;
  std::error_code ec;
  const bool same = std::filesystem::equivalent(PathOf(a), PathOf(b), ec);
  return !ec && same;
}

// The single field in which two values differ, or -1 when they differ in
// none or in several.
template <class... Fields>
int OnlyChange(const Fields&... changed) {
  // The fold visits the flags from left to right while `index` counts positions. For false, true,
  // false it ends with found 1 and count 1 and returns 1; for true, false, true the count is 2 and
  // the result -1.
  int index = 0, found = -1, count = 0;
  ((changed ? (found = index, ++count, ++index) : ++index), ...);
  return count == 1 ? found : -1;
}

// The limit is in bytes, not characters, and a text of exactly that length passes.
void CheckText(const std::string& text, const char* what) {
  if (text.size() > payload::kMaxStringLength)
    throw DocumentError(std::string("the ") + what + " is longer than " +
                        std::to_string(payload::kMaxStringLength) + " bytes");
}

void CheckRange(int value, int low, int high, const char* what) {
  if (value < low || value > high)
    throw DocumentError(std::string("the ") + what + " must be from " + std::to_string(low) + " to " +
                        std::to_string(high) + ", not " + std::to_string(value));
}

// Callers rely on increasing rows without repeats: {3, 1, 3} becomes {1, 3}. A row outside the
// list throws here, before a command is made, so a bad selection changes nothing.
std::vector<int> SortedRows(std::vector<int> rows, std::size_t size) {
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  for (int row : rows)
    if (row < 0 || static_cast<std::size_t>(row) >= size)
      throw DocumentError("row " + std::to_string(row) + " is not in the list");
  return rows;
}

authoring::Source SourceOf(const Item& item) {
  authoring::Source s;
  s.path = item.source.path;
  s.offset = item.source.offset;
  s.size = item.source.size;
  s.ext = item.ext;
  s.name = item.name;
  return s;
}

// The payload of the saver at `path` and where its parts lie; throws
// payload::PayloadError or platform::FileError.
void ReadSaver(platform::FileSystem& files, const std::string& path, payload::Payload& read, payload::Layout& layout) {
  payload::FileSource file(files.OpenRead(path));
  read = payload::ReadPayload(file);
  layout = payload::MakeLayout(read.header);
  file.Close();
}

}  // namespace

// Preparing covers 0 to 70 and writing 70 to 100: 5 pictures done of 10 give 35, and half of the
// bytes written give 85. The product is taken in 64 bits so that a large count does not overflow
// an int.
int Percent(const SaveStatus& status) {
  // Preparing the pictures is most of the work when they are fitted; a
  // save that only copies spends it all writing, and goes through the
  // first stage at once.
  if (status.stage == SaveStatus::Stage::Preparing)
    return status.total > 0 ? static_cast<int>(std::int64_t{70} * status.done / status.total) : 0;
  // Having nothing to write counts as complete, which also keeps the division below from a zero
  // total.
  if (status.bytes_total <= 0) return 100;
  return 70 + static_cast<int>(30 * status.bytes_done / status.bytes_total);
}

Document::Document(platform::FileSystem& files) : files_(files) {
  std::random_device random;
  // The random part keeps two documents that share the temporary folder from overwriting each
  // other's copies; CopyOut adds the item's id to tell the copies of one document apart.
  copy_prefix_ = "studio-" + std::to_string(random()) + std::to_string(random()) + "-";
  undo_.changed = [this] { ModifiedMaybeChanged(); };
  Reset();
}

Document::~Document() {
  // Detached first, because the stack is destroyed after this body and a callback then would reach
  // a document already coming apart.
  undo_.changed = nullptr;
  for (const std::string& copy : copies_) {
    // Caught for each copy on its own, so one that cannot be deleted does not stop the rest, and
    // no file error leaves the destructor.
    try {
      files_.DeleteIfExists(copy);
    } catch (const platform::FileError&) {
      // A copy that cannot go stays in the user's private temporary folder.
    }
  }
}

// Sets the contents to those of a new saver but neither clears the undo stack nor calls Notify;
// New and Open do both afterwards. made_, next_id_, generation_ and copies_ are left alone, so ids
// stay unique across documents opened in turn and earlier copies are still deleted at the end.
void Document::Reset() {
  path_.clear();
  pictures_.clear();
  melodies_.clear();
  texts_ = Texts{};
  texts_.title = kNewTitle;
  defaults_ = Defaults{};
  // Effect is a string of ids, one byte for each allowed effect: the bytes 1, 2, 3 and so on up to
  // kEffectListSize.
  for (int id = 1; id <= settings::kEffectListSize; ++id) defaults_.show.Effect += static_cast<char>(id);
  options_ = SaveOptions{};
  background_.reset();
  preview_.reset();
  strings_ = payload::PayloadStrings{};
  header_ = payload::PayloadHeader{};
  player_.reset();
}

void Document::New() {
  Reset();
  // The commands hold row numbers of the lists just emptied and would be wrong for the new ones,
  // so they go before the listener hears of the reset.
  undo_.Clear();
  Notify({Change::What::kReset});
}

void Document::Open(const std::string& path) {
  // Reading goes into these locals and the document is not touched until it has succeeded; calling
  // Reset earlier would lose the current contents when the file turns out to be unreadable.
  payload::Payload read;
  payload::Layout layout;
  try {
    ReadSaver(files_, path, read, layout);
  } catch (const payload::PayloadError& e) {
    throw DocumentError("'" + path + "' is not a saver: " + e.what());
  } catch (const platform::FileError& e) {
    throw DocumentError(e.what());
  }

  Reset();
  path_ = path;
  const payload::PayloadHeader& h = read.header;
  // Kept whole, since BeginSave starts from this header and these strings and writes only the
  // edited fields over them.
  header_ = h;
  strings_ = read.strings;
  texts_ = {read.strings[payload::kTitle], read.strings[payload::kAboutText], read.strings[payload::kWebAddress],
            read.strings[payload::kExitAddress]};
  defaults_.show = settings::DefaultsFromPayload(h, read.strings);
  defaults_.gradient_style = h.GradientStyle;
  defaults_.color1 = h.BackColor1;
  defaults_.color2 = h.BackColor2;
  options_.keep_originals = true;

  // Pictures and videos share one counter, so the number is the place in the show: a picture, a
  // video and a picture become "Picture 1", "Video 2" and "Picture 3", each with its extension.
  int n = 0;
  for (const payload::MediaEntry& e : read.images) {
    const bool video = payload::IsVideoExt(e.Ext);
    pictures_.push_back(MakeItem(video ? ItemKind::kVideo : ItemKind::kPicture,
                                 (video ? "Video " : "Picture ") + std::to_string(++n) + e.Ext, e.Ext,
                                 {path, payload::ImagePosition(layout, e), e.Size}));
  }
  n = 0;
  for (const payload::MediaEntry& e : read.melodies)
    melodies_.push_back(MakeItem(ItemKind::kMelody, "Melody " + std::to_string(++n) + e.Ext, e.Ext,
                                 {path, payload::MelodyPosition(layout, e), e.Size}));
  if (h.PreviewSize > 0)
    preview_ = MakeItem(ItemKind::kPicture, "Preview.bmp", ".bmp", {path, layout.payload_start, h.PreviewSize});
  if (h.BackgroundSize > 0)
    background_ = MakeItem(ItemKind::kPicture, "Background" + h.BackgroundExt, h.BackgroundExt,
                           {path, layout.background, h.BackgroundSize});
  // The bytes ahead of the payload are the player program, so its length equals the payload's
  // start. A later save takes the program from here unless the options name another one.
  player_ = ItemSource{path, 0, layout.payload_start};
  undo_.Clear();
  Notify({Change::What::kReset});
}

const std::vector<ItemPtr>& Document::Items(List list) const {
  return list == List::kPictures ? pictures_ : melodies_;
}

// Hands out a pointer through which the item can be changed, while the lists hold it as const;
// made_ is the way back to a changeable item for CopyOut and FinishSave. n & (n - 1) is zero just
// for powers of two, so the sweep of dead entries runs at 64, 128, 256 and so on, which keeps its
// cost small as the list grows.
std::shared_ptr<Item> Document::MakeItem(ItemKind kind, std::string name, std::string ext, ItemSource source) {
  auto item = std::make_shared<Item>();
  item->id = next_id_++;
  item->kind = kind;
  item->name = std::move(name);
  item->ext = std::move(ext);
  item->source = std::move(source);
  // Dead entries are dropped now and then, so the list stays as long as
  // the items alive.
  if (made_.size() >= 64 && (made_.size() & (made_.size() - 1)) == 0)
    std::erase_if(made_, [](const std::weak_ptr<Item>& w) { return w.expired(); });
  made_.push_back(item);
  return item;
}

// JPEG and PNG photos of the show are checked from their header: a full
// decode of a twelve-megapixel photo takes a tenth of a second, so a
// folder of them would not be listed at once. Their pixels are decoded
// soon after for the thumbnail, which shows a damaged one, and again when
// the saver is built, which refuses it naming the file. Every other file
// gets the whole check now.
std::optional<std::string> QuickRefusal(platform::FileSystem& files, const std::string& path) {
  // There are three answers: nullopt leaves the file to the caller's full check, an empty string
  // means the header was accepted, and other text is the reason for refusing it.
  const authoring::Format format = authoring::FormatOf(platform::FileExtension(path));
  if (format != authoring::Format::Jpeg && format != authoring::Format::Png) return std::nullopt;
  try {
    const std::vector<std::uint8_t> bytes = platform::ReadWholeFile(files, path);
    authoring::ReadPictureHeader(bytes, format);
    return std::string();
  } catch (const authoring::PictureError& e) {
    return std::string(e.what());
  } catch (const platform::FileError& e) {
    return std::string(e.what());
  }
}

// Either returns a refusal or fills `made`, not both. Just the Item role may take the quick path;
// backgrounds, previews and melodies go through CheckAddable even when they are JPEG or PNG files.
std::optional<Refusal> Document::Check(authoring::Role role, const std::string& path, std::shared_ptr<Item>& made) {
  std::optional<std::string> quick;
  if (role == authoring::Role::Item) quick = QuickRefusal(files_, path);
  if (quick && !quick->empty()) return Refusal{path, *quick};
  if (!quick) {
    const authoring::Addable addable = authoring::CheckAddable(path, role);
    if (!addable.ok) return Refusal{path, addable.reason};
  }
  const std::string ext = platform::FileExtension(path);
  ItemKind kind = ItemKind::kPicture;
  if (role == authoring::Role::Melody)
    kind = ItemKind::kMelody;
  else if (payload::IsVideoExt(ext))
    kind = ItemKind::kVideo;
  // Offset 0 with size -1 stands for the whole file, whose length is not looked up until it is
  // needed.
  made = MakeItem(kind, FileName(path), ext, {path, 0, -1});
  return std::nullopt;
}

// The count goes up even when no listener is set, because FinishSave uses it to see whether the
// contents changed since BeginSave.
void Document::Notify(const Change& change) {
  ++generation_;
  if (changed) changed(change);
}

// Reports just the switches between clean and modified, not every edit. The new state is stored
// before the callback runs, so a callback that leads back here does not report it twice.
void Document::ModifiedMaybeChanged() {
  const bool now = IsModified();
  if (now == was_modified_) return;
  was_modified_ = now;
  if (modified_changed) modified_changed(now);
}

// Rows in increasing order of where they stand once inserted; each run of
// neighbouring rows is one change, announced when the list holds it.
void Document::InsertRows(List list, const std::vector<std::pair<int, ItemPtr>>& rows) {
  // Each number is the item's row in the finished list, which is why the order must be increasing:
  // {0, X} and {2, Y} put into A B give X A B and then X A Y B. Rows 1, 2 and 5 are announced as
  // two changes, one of two rows at 1 and one of a single row at 5.
  std::vector<ItemPtr>& items = Mutable(list);
  std::size_t i = 0;
  while (i < rows.size()) {
    std::size_t j = i;
    while (j + 1 < rows.size() && rows[j + 1].first == rows[j].first + 1) ++j;
    for (std::size_t k = i; k <= j; ++k) items.insert(items.begin() + rows[k].first, rows[k].second);
    Notify({Change::What::kInserted, list, rows[i].first, static_cast<int>(j - i + 1)});
    i = j + 1;
  }
}

// Takes the same pairs as InsertRows, so each undoes the other. It works from the last run back,
// since erasing a lower run first would shift the rows above it: for rows 1, 2 and 5 it erases 5,
// then 1 and 2, and each announced row fits the list as the listener knows it at that moment.
void Document::RemoveRows(List list, const std::vector<std::pair<int, ItemPtr>>& rows) {
  std::vector<ItemPtr>& items = Mutable(list);
  std::size_t j = rows.size();
  while (j > 0) {
    std::size_t i = j - 1;
    while (i > 0 && rows[i - 1].first + 1 == rows[i].first) --i;
    items.erase(items.begin() + rows[i].first, items.begin() + rows[j - 1].first + 1);
    Notify({Change::What::kRemoved, list, rows[i].first, static_cast<int>(j - i)});
    j = i;
  }
}

// Puts in a whole order instead of replaying moves, so undo and redo of Move and Step need just
// the two lists they captured.
void Document::SetOrder(List list, const std::vector<ItemPtr>& order) {
  Mutable(list) = order;
  Notify({Change::What::kReordered, list});
}

std::vector<Refusal> Document::AddFiles(List list, const std::vector<std::string>& paths, int at) {
  const authoring::Role role = list == List::kMelodies ? authoring::Role::Melody : authoring::Role::Item;
  std::vector<Refusal> refused;
  std::vector<ItemPtr> added;
  for (const std::string& path : paths) {
    std::shared_ptr<Item> item;
    if (auto refusal = Check(role, path, item))
      refused.push_back(std::move(*refusal));
    else
      added.push_back(std::move(item));
  }
  // When every file is refused no command is pushed, so the undo history gains no empty step.
  if (added.empty()) return refused;
  const int size = static_cast<int>(Items(list).size());
  // A negative row or one past the end means the end of the list.
  const int first = at < 0 || at > size ? size : at;
  std::vector<std::pair<int, ItemPtr>> rows;
  for (std::size_t i = 0; i < added.size(); ++i) rows.emplace_back(first + static_cast<int>(i), added[i]);
  // The list has not changed up to here; the insertion happens when the command's redo function
  // runs. The captured rows own the items, which keeps them alive for a redo while the list does
  // not hold them.
  undo_.Push(std::make_unique<Edit>(
      "Add " + Plural(added.size(), Noun(list, 1), Noun(list, 2)), [this, list, rows] { InsertRows(list, rows); },
      [this, list, rows] { RemoveRows(list, rows); }));
  return refused;
}

std::vector<Refusal> Document::AddFiles(const std::vector<std::string>& pictures, int at,
                                       const std::vector<std::string>& melodies) {
  std::vector<Refusal> refused;
  auto check = [&](List list, const std::vector<std::string>& paths, int row) {
    const authoring::Role role = list == List::kMelodies ? authoring::Role::Melody : authoring::Role::Item;
    const int size = static_cast<int>(Items(list).size());
    // `next` advances for accepted files only, so a refused one leaves no gap: three files at row
    // 4 with the second refused take rows 4 and 5.
    int next = row < 0 || row > size ? size : row;
    std::vector<std::pair<int, ItemPtr>> rows;
    for (const std::string& path : paths) {
      std::shared_ptr<Item> item;
      if (auto refusal = Check(role, path, item))
        refused.push_back(std::move(*refusal));
      else
        rows.emplace_back(next++, std::move(item));
    }
    return rows;
  };
  const auto p = check(List::kPictures, pictures, at);
  const auto m = check(List::kMelodies, melodies, -1);
  if (p.empty() && m.empty()) return refused;
  // Both lists are handled by one command, so a single undo takes back everything that was added
  // together.
  undo_.Push(std::make_unique<Edit>(
      "Add " + Plural(p.size() + m.size(), "file", "files"),
      [this, p, m] {
        InsertRows(List::kPictures, p);
        InsertRows(List::kMelodies, m);
      },
      [this, p, m] {
        RemoveRows(List::kMelodies, m);
        RemoveRows(List::kPictures, p);
      }));
  return refused;
}

void Document::Remove(List list, std::vector<int> rows) {
  const std::vector<ItemPtr>& items = Items(list);
  rows = SortedRows(std::move(rows), items.size());
  if (rows.empty()) return;
  std::vector<std::pair<int, ItemPtr>> removed;
  // `items` refers to the live list, so the rows and their items are copied out before the command
  // removes them; undo puts them back from this copy.
  for (int row : rows) removed.emplace_back(row, items[static_cast<std::size_t>(row)]);
  undo_.Push(std::make_unique<Edit>(
      "Remove " + Plural(removed.size(), Noun(list, 1), Noun(list, 2)),
      [this, list, removed] { RemoveRows(list, removed); }, [this, list, removed] { InsertRows(list, removed); }));
}

void Document::Move(List list, std::vector<int> rows, int to) {
  const std::vector<ItemPtr>& items = Items(list);
  rows = SortedRows(std::move(rows), items.size());
  if (rows.empty()) return;
  // Splits the list into the chosen items and the rest, each in its old order, then joins them
  // around the target row. For A B C D E with rows 1 and 3 moved to 2, the rest is A C E and the
  // result A C B D E.
  std::vector<ItemPtr> moved, rest;
  std::size_t r = 0;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (r < rows.size() && static_cast<std::size_t>(rows[r]) == i) {
      moved.push_back(items[i]);
      ++r;
    } else {
      rest.push_back(items[i]);
    }
  }
  // The bound is the size of the rest, the last row at which the moved block can start: with 2 of
  // 5 items moved, a larger `to` becomes 3.
  const std::size_t at = to < 0 ? 0 : std::min(static_cast<std::size_t>(to), rest.size());
  std::vector<ItemPtr> order(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(at));
  order.insert(order.end(), moved.begin(), moved.end());
  order.insert(order.end(), rest.begin() + static_cast<std::ptrdiff_t>(at), rest.end());
  if (order == items) return;
  // A real copy is needed, because `items` is a reference to the list the command is about to
  // reorder.
  const std::vector<ItemPtr> before = items;
  undo_.Push(std::make_unique<Edit>(
      "Move " + Plural(moved.size(), Noun(list, 1), Noun(list, 2)), [this, list, order] { SetOrder(list, order); },
      [this, list, before] { SetOrder(list, before); }));
}

void Document::Step(List list, std::vector<int> rows, int direction) {
  const std::vector<ItemPtr>& items = Items(list);
  rows = SortedRows(std::move(rows), items.size());
  if (rows.empty() || direction == 0) return;
  // The marks are swapped along with the items, so chosen[i] keeps describing order[i] while the
  // loops run.
  std::vector<char> chosen(items.size(), 0);
  for (int row : rows) chosen[static_cast<std::size_t>(row)] = 1;
  std::vector<ItemPtr> order = items;
  const std::ptrdiff_t n = static_cast<std::ptrdiff_t>(order.size());
  // A chosen row moves past its neighbour unless the neighbour is chosen
  // too and could not move: then the block stays closed up to the edge.
  if (direction < 0) {
    // Walking from the top settles each upper neighbour first. In A B C D with B and C chosen, B
    // passes A, then C finds A above it and passes too, giving B C A D. With A and B chosen
    // nothing moves, and the test below drops the edit.
    for (std::ptrdiff_t i = 1; i < n; ++i)
      if (chosen[i] && !chosen[i - 1]) {
        std::swap(order[i], order[i - 1]);
        std::swap(chosen[i], chosen[i - 1]);
      }
  } else {
    // Goes from the bottom up for the same reason: a chosen block moves down one step together,
    // led by its last row.
    for (std::ptrdiff_t i = n - 2; i >= 0; --i)
      if (chosen[i] && !chosen[i + 1]) {
        std::swap(order[i], order[i + 1]);
        std::swap(chosen[i], chosen[i + 1]);
      }
  }
  if (order == items) return;
  const std::vector<ItemPtr> before = items;
  undo_.Push(std::make_unique<Edit>(
      "Move " + Plural(rows.size(), Noun(list, 1), Noun(list, 2)), [this, list, order] { SetOrder(list, order); },
      [this, list, before] { SetOrder(list, before); }));
}

std::optional<Refusal> Document::Replace(List list, int row, const std::string& path) {
  const std::vector<ItemPtr>& items = Items(list);
  if (row < 0 || static_cast<std::size_t>(row) >= items.size())
    throw DocumentError("row " + std::to_string(row) + " is not in the list");
  std::shared_ptr<Item> made;
  const authoring::Role role = list == List::kMelodies ? authoring::Role::Melody : authoring::Role::Item;
  if (auto refusal = Check(role, path, made)) return refusal;
  // Held by the undo function, which keeps the replaced item alive after it has left the list.
  const ItemPtr before = items[static_cast<std::size_t>(row)];
  const ItemPtr after = made;
  // A fixed row number is enough because undo and redo run commands in sequence, so the list has
  // the same layout whenever this one is applied.
  auto put = [this, list, row](const ItemPtr& item) {
    Mutable(list)[static_cast<std::size_t>(row)] = item;
    Notify({Change::What::kReplaced, list, row, 1});
  };
  undo_.Push(std::make_unique<Edit>(std::string("Replace ") + Noun(list, 1), [put, after] { put(after); },
                                    [put, before] { put(before); }));
  return std::nullopt;
}

void Document::SetTexts(const Texts& texts) {
  // All four lengths are checked before anything is stored, so a text that is too long leaves the
  // others unchanged as well.
  CheckText(texts.title, "title");
  CheckText(texts.about, "About text");
  CheckText(texts.web_address, "web address");
  CheckText(texts.exit_address, "exit address");
  if (texts == texts_) return;
  // The position of the one changed text is its merge number: repeated edits of the About text all
  // get 1 and can join into one undo step, while changing two texts at once gives -1 and stays
  // separate.
  const int field = OnlyChange(texts.title != texts_.title, texts.about != texts_.about,
                               texts.web_address != texts_.web_address, texts.exit_address != texts_.exit_address);
  undo_.Push(std::make_unique<SetValue<Texts>>("Edit texts", field, texts_, texts, [this](const Texts& t) {
    texts_ = t;
    Notify({Change::What::kTexts});
  }));
}

void Document::SetDefaults(const Defaults& d) {
  const Defaults& o = defaults_;
  // Only what changes is checked: a saver made elsewhere may hold values
  // outside the dialog's limits, which stay as they are until edited.
  if (d.show.Seconds != o.show.Seconds) CheckRange(d.show.Seconds, 1, 60, "time each picture stays");
  if (d.show.DisplayOrder != o.show.DisplayOrder) CheckRange(d.show.DisplayOrder, 0, 2, "picture order");
  if (d.show.Stretch != o.show.Stretch) CheckRange(d.show.Stretch, 0, 2, "display mode");
  if (d.show.EffectSpeed != o.show.EffectSpeed) CheckRange(d.show.EffectSpeed, 1, 10, "effect speed");
  if (d.gradient_style != o.gradient_style) CheckRange(d.gradient_style, 1, 8, "gradient style");
  if (d.color1 > 0xFFFFFF || d.color2 > 0xFFFFFF) throw DocumentError("a colour has bits above its 24");
  if (d.show.Effect != o.show.Effect) {
    CheckText(d.show.Effect, "effect list");
    // Each byte is read as unsigned, so one above 127 is reported as its real number and not as a
    // negative one. An empty list passes.
    for (char c : d.show.Effect) {
      const int id = static_cast<unsigned char>(c);
      if (id < 1 || id > settings::kEffectListSize)
        throw DocumentError("effect " + std::to_string(id) + " is not one of the 1 to " +
                            std::to_string(settings::kEffectListSize) + " an author can choose");
    }
  }
  if (d == o) return;
  // Here the argument order sets the merge numbers. Dragging the effect speed gives 7 each time
  // and makes one undo step; changing the speed and then a colour makes two.
  const int field = OnlyChange(d.show.Seconds != o.show.Seconds, d.show.DisplayOrder != o.show.DisplayOrder, d.show.Stretch != o.show.Stretch,
                               d.show.DesktopStart != o.show.DesktopStart, d.show.Loop != o.show.Loop, d.show.Mute != o.show.Mute,
                               d.show.ShuffleMelody != o.show.ShuffleMelody, d.show.EffectSpeed != o.show.EffectSpeed, d.show.Effect != o.show.Effect,
                               d.gradient_style != o.gradient_style, d.color1 != o.color1, d.color2 != o.color2);
  undo_.Push(std::make_unique<SetValue<Defaults>>("Edit settings", field, defaults_, d, [this](const Defaults& v) {
    defaults_ = v;
    Notify({Change::What::kDefaults});
  }));
}

void Document::SetOptions(const SaveOptions& options) {
  // Both sides must be zero or both positive: 0 x 0 passes, 1920 x 0 is refused.
  if (options.fit_width < 0 || options.fit_height < 0 || (options.fit_width == 0) != (options.fit_height == 0))
    throw DocumentError("the fitting box needs a width and a height, or neither");
  CheckRange(options.quality, 1, 100, "JPEG quality");
  // No command and no Notify, so the document does not become modified and a job already begun is
  // not turned away by FinishSave.
  options_ = options;
}

// An empty path leaves `made` null, and null is the value for no picture, so setting and removing
// share one command.
std::optional<Refusal> Document::SetBackground(const std::string& path) {
  std::shared_ptr<Item> made;
  if (!path.empty())
    if (auto refusal = Check(authoring::Role::Background, path, made)) return refusal;
  // Removing a background that is not there would only add an undo step without effect.
  if (!made && !background_) return std::nullopt;
  undo_.Push(std::make_unique<SetValue<ItemPtr>>(
      made ? "Set background picture" : "Remove background picture", -1, background_, made, [this](const ItemPtr& v) {
        background_ = v;
        Notify({Change::What::kBackground});
      }));
  return std::nullopt;
}

std::optional<Refusal> Document::SetPreview(const std::string& path) {
  std::shared_ptr<Item> made;
  if (!path.empty())
    if (auto refusal = Check(authoring::Role::Preview, path, made)) return refusal;
  if (!made && !preview_) return std::nullopt;
  // With -1 as the field, each choice of a picture remains an undo step of its own.
  undo_.Push(std::make_unique<SetValue<ItemPtr>>(made ? "Set preview picture" : "Remove preview picture", -1,
                                                 preview_, made, [this](const ItemPtr& v) {
                                                   preview_ = v;
                                                   Notify({Change::What::kPreview});
                                                 }));
  return std::nullopt;
}

// Compares addresses, not names or ids, so it tells whether this very object is in use or is held
// only by the undo history.
bool Document::InContent(const Item& item) const {
  auto holds = [&](const std::vector<ItemPtr>& list) {
    return std::any_of(list.begin(), list.end(), [&](const ItemPtr& p) { return p.get() == &item; });
  };
  return holds(pictures_) || holds(melodies_) || background_.get() == &item || preview_.get() == &item;
}

// An item that only the undo history holds, in a file a save is about to
// replace: its bytes go to a private copy first, so that undoing its
// removal later still finds them.
void Document::CopyOut(Item& item) {
  const std::string copy = files_.TempFolder() + copy_prefix_ + std::to_string(item.id) + item.ext;
  try {
    auto in = files_.OpenRead(item.source.path);
    // A size of -1 is resolved here, because the new source must hold the real length: a whole
    // file of 1000 bytes becomes offset 0 and size 1000.
    const std::int64_t size = item.source.size < 0 ? in->Size() - item.source.offset : item.source.size;
    in->Seek(item.source.offset);
    auto out = files_.CreateReplacing(copy);
    // Noted before the bytes are copied, so that a copy broken off half-way is still deleted with
    // the document.
    copies_.push_back(copy);
    platform::CopyBytes(*in, *out, size);
    out->Close();
    in->Close();
    // Changed last: if the copying fails, the item still points at its old file. The commands
    // share this object and so find the new place without being touched.
    item.source = {copy, 0, size};
  } catch (const platform::FileError& e) {
    throw DocumentError(std::string("cannot keep an earlier item for undo: ") + e.what());
  }
}

std::unique_ptr<SaveJob> Document::BeginSave(const std::string& path) {
  if (path.empty()) throw DocumentError("no file name to save to");
  // The constructor is private to SaveJob and its friend Document, so make_unique could not call
  // it.
  auto job = std::unique_ptr<SaveJob>(new SaveJob);
  authoring::BuildRequest& r = job->request_;
  r.output = path;
  // A player named in the options comes first, then the program part of the current saver; with
  // neither there is nothing to put in front and the save stops before anything is written.
  if (!options_.player.empty())
    r.player.path = options_.player;
  else if (player_)
    r.player = {player_->path, player_->offset, player_->size, {}, "the player of '" + player_->path + "'"};
  else
    throw DocumentError("no player program to put in front of the saver: none is installed with the studio");

  // Must happen before Run replaces the file. Items in the content are passed over, since
  // FinishSave points them at their new place in the saved file, but those held only by the
  // history are not part of that file and would lose their bytes. An expired entry gives null from
  // lock() and is skipped.
  for (const std::weak_ptr<Item>& weak : made_) {
    const std::shared_ptr<Item> item = weak.lock();
    if (item && !InContent(*item) && SameFile(item->source.path, path)) CopyOut(*item);
  }

  for (const ItemPtr& item : pictures_) r.items.push_back(SourceOf(*item));
  for (const ItemPtr& item : melodies_) r.melodies.push_back(SourceOf(*item));
  if (preview_) r.preview = SourceOf(*preview_);
  if (background_) r.background = SourceOf(*background_);
  r.make_preview = true;
  r.strings = strings_;
  r.strings[payload::kTitle] = texts_.title;
  r.strings[payload::kAboutText] = texts_.about;
  r.strings[payload::kWebAddress] = texts_.web_address;
  r.strings[payload::kExitAddress] = texts_.exit_address;
  payload::PayloadHeader& h = r.defaults;
  // The stored header is copied in before the settings are applied; assigning it afterwards would
  // wipe the edited values out again.
  h = header_;
  settings::ApplySettings(defaults_.show, h, r.strings);
  h.GradientStyle = defaults_.gradient_style;
  h.BackColor1 = defaults_.color1;
  h.BackColor2 = defaults_.color2;
  r.prepare.fit_width = options_.fit_width;
  r.prepare.fit_height = options_.fit_height;
  r.prepare.quality = options_.quality;
  r.prepare.keep_originals = options_.keep_originals;
  // Marks which state of the contents the job holds, for the comparison in FinishSave.
  job->generation_ = generation_;
  return job;
}

void SaveJob::Run(const SaveProgress& progress) {
  if (done_) throw DocumentError("this save has already run");
  // Set before the build starts, so a job that failed or was cancelled cannot run again either;
  // finished_ is set only when the build returns normally, and FinishSave asks for that one.
  done_ = true;
  try {
    // The flag is passed by address, so a Cancel() from another thread can reach a build already
    // under way.
    authoring::BuildSaver(request_, progress, &cancelled_);
  } catch (const authoring::BuildCancelled&) {
    throw SaveCancelled();
  } catch (const authoring::BuildError& e) {
    throw DocumentError(e.what());
  }
  finished_ = true;
}

void Document::FinishSave(SaveJob& job) {
  if (!job.finished_) throw DocumentError("the save did not finish");
  const std::string& path = job.request_.output;
  // Stored items are matched to the lists by position below, which would go wrong if rows had
  // changed since the snapshot. The file stays written, but the document keeps its old sources and
  // its modified state.
  if (job.generation_ != generation_)
    throw DocumentError("the document changed while '" + path + "' was written; it was saved as it stood before");
  // Offsets, sizes and extensions are taken from the written file itself, since converting a
  // picture can change both its size and its extension.
  payload::Payload read;
  payload::Layout layout;
  try {
    ReadSaver(files_, path, read, layout);
  } catch (const std::exception& e) {
    throw DocumentError("'" + path + "' was written but cannot be read back: " + e.what());
  }
  // Equal counts are what make the indexing of read.images and read.melodies below valid.
  if (read.images.size() != pictures_.size() || read.melodies.size() != melodies_.size())
    throw DocumentError("'" + path + "' was written but does not hold what was saved");

  // The document is now the saved file: its items are read from there,
  // as stored (a converted picture as its JPEG).
  auto point = [&](const ItemPtr& p, ItemSource source, const std::string& ext) {
    // The lists hold pointers to const, so the changeable object is looked up in made_. Changing
    // it in place keeps its id and also updates the commands that share it.
    for (const std::weak_ptr<Item>& weak : made_) {
      const std::shared_ptr<Item> item = weak.lock();
      if (item.get() == p.get()) {
        item->source = std::move(source);
        item->ext = ext;
        if (item->kind != ItemKind::kMelody) item->kind = payload::IsVideoExt(ext) ? ItemKind::kVideo : ItemKind::kPicture;
      }
    }
  };
  for (std::size_t i = 0; i < pictures_.size(); ++i) {
    const payload::MediaEntry& e = read.images[i];
    point(pictures_[i], {path, payload::ImagePosition(layout, e), e.Size}, e.Ext);
  }
  for (std::size_t i = 0; i < melodies_.size(); ++i) {
    const payload::MediaEntry& e = read.melodies[i];
    point(melodies_[i], {path, payload::MelodyPosition(layout, e), e.Size}, e.Ext);
  }
  // When the author gave no preview, preview_ stays null even if the file holds a generated one,
  // so that one is not mistaken for the author's choice at the next save.
  if (preview_) point(preview_, {path, layout.payload_start, read.header.PreviewSize}, ".bmp");
  if (background_)
    point(background_, {path, layout.background, read.header.BackgroundSize}, read.header.BackgroundExt);
  // The program is now read from the new file, so later saves no longer depend on the saver the
  // document came from.
  player_ = ItemSource{path, 0, layout.payload_start};
  header_ = read.header;
  path_ = path;
  // Comes last, so that an exception from any check above leaves the document marked as modified.
  undo_.SetClean();
}

void Document::Save(const std::string& path, const SaveProgress& progress, const std::atomic<bool>* cancel) {
  std::unique_ptr<SaveJob> job = BeginSave(path);
  SaveJob& j = *job;
  // A cancel already requested stops the save here, before the writing starts.
  if (cancel && cancel->load()) throw SaveCancelled();
  // The caller's flag is looked at on each progress report and handed on to the job, so a cancel
  // takes effect between reports rather than at once.
  j.Run([&](const SaveStatus& status) {
    if (cancel && cancel->load()) j.Cancel();
    if (progress) progress(status);
  });
  FinishSave(j);
}

}  // namespace gs::studio
