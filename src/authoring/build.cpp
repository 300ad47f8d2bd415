/*
 * Makes a saver from a player program and the pictures, videos, melodies and settings of a
 * request. BuildSaver first rejects what it can tell early, then lets a pool of threads prepare
 * and check the items, and only after they have joined collects pointers to all sources into the
 * writer's content. The writer then streams everything into a temporary file, which is renamed
 * over the output as the last step, so a failed or cancelled build leaves an existing output
 * alone. The sources and byte buffers must therefore live until writing has ended.
 */
#include "authoring/build.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <random>
#include <thread>

#include "authoring/addable.h"
#include "authoring/media_check.h"
#include "authoring/source.h"
#include "imaging/picture.h"
#include "payload/writer.h"

namespace gs::authoring {

namespace {

std::string NameOf(const Source& s) { return s.name.empty() ? s.path : s.name; }
// An extension given with the source wins over the one in its path, which matters for a range
// inside another file, where the path tells nothing about the item.
std::string ExtOf(const Source& s) { return s.ext.empty() ? LowerExtension(s.path, true) : LowerExtension(s.ext, false); }

// The extension as given, with its dot, for the payload's tables.
std::string StoredExt(const Source& s) {
  const std::string given = s.ext.empty() ? platform::FileExtension(s.path) : s.ext;
  return given.empty() || given[0] == '.' ? given : "." + given;
}

// A null pointer means the build cannot be cancelled. Relaxed order is enough because the flag
// guards no other data.
bool IsCancelled(const std::atomic<bool>* cancel) { return cancel && cancel->load(std::memory_order_relaxed); }

// A prepared item: either new bytes or the original range.
struct Item {
  // Stays open even when the item is converted; changed decides whether this range or bytes is
  // stored.
  std::unique_ptr<RangeSource> original;
  std::vector<std::uint8_t> bytes;  // when prepared anew
  std::string ext;                  // without the dot, in lower case
  std::string stored_ext;           // with the dot, as stored
  bool picture = false;
  bool changed = false;
  // Empty means success. It is read only after the workers have joined, so it needs no lock.
  std::string error;  // set by a worker
};

// The payload source of an item: its new bytes or its original range.
class ItemSource : public payload::ByteSource {
 public:
  // Keeps a reference, so the Item must neither move nor die before writing ends, and changed must
  // be settled before the first call to Size.
  explicit ItemSource(Item& item) : item_(item) {}
  std::int64_t Size() override {
    return item_.changed ? static_cast<std::int64_t>(item_.bytes.size()) : item_.original->Size();
  }
  void ReadAt(std::int64_t position, std::span<std::uint8_t> into) override {
    if (!item_.changed) return item_.original->ReadAt(position, into);
    payload::MemorySource(item_.bytes).ReadAt(position, into);
  }

 private:
  Item& item_;
};

// Thrown through the writer by the progress callback.
struct Stop {};

// The temporary file beside the output that becomes the output only when
// everything has been written; on any failure it is removed.
class PartialFile {
 public:
  // Puts the file in the output's own folder, so that the final rename stays within one file
  // system: "/a/show.scr" gives "/a/.show.scr.partial-" and eight hex digits. The random part
  // keeps two builds of the same output apart. The casts to char8_t make the path library read the
  // names as UTF-8 on every platform.
  PartialFile(platform::FileSystem& files, const std::string& out) : files_(files), out_(out) {
    std::random_device random;
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, ".partial-%08x", static_cast<unsigned>(random()));
    const std::filesystem::path p = std::filesystem::path(reinterpret_cast<const char8_t*>(out.c_str()));
    const std::u8string name = p.filename().u8string();
    path_ = platform::JoinPath(std::string(reinterpret_cast<const char*>(p.parent_path().u8string().c_str())),
                               "." + std::string(name.begin(), name.end()) + suffix);
    file_ = files_.CreateReplacing(path_);
  }
  // The file is closed before it is deleted, since Windows may refuse to delete an open one. A
  // failed deletion is swallowed because this can run while another exception is unwinding, and a
  // second one would end the program.
  ~PartialFile() {
    if (done_) return;
    file_.reset();
    try {
      files_.DeleteIfExists(path_);
    } catch (const platform::FileError&) {
    }
  }
  platform::OutputFile& file() { return *file_; }
  // done_ is set last, so if closing or renaming throws, the destructor still removes the
  // temporary file.
  void Commit() {
    file_->Close();
    file_.reset();
    // The saver is an ordinary file: as the one it replaces, else readable
    // by everyone and written by its owner.
    namespace fs = std::filesystem;
    const fs::path out(reinterpret_cast<const char8_t*>(out_.c_str())), partial(reinterpret_cast<const char8_t*>(path_.c_str()));
    std::error_code ec;
    const fs::file_status old = fs::status(out, ec);
    const fs::perms perms = !ec && fs::is_regular_file(old)
                                ? old.permissions()
                                : fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                      fs::perms::others_read;
    // The error code is not looked at afterwards: permissions that cannot be set do not fail the
    // build.
    fs::permissions(partial, perms, fs::perm_options::replace, ec);
    files_.Rename(path_, out_);
    done_ = true;
  }

 private:
  platform::FileSystem& files_;
  std::string out_;
  std::string path_;
  std::unique_ptr<platform::OutputFile> file_;
  bool done_ = false;
};

class OutputSink : public payload::ByteSink {
 public:
  explicit OutputSink(platform::OutputFile& file) : file_(file) {}
  void Write(std::span<const std::uint8_t> bytes) override { file_.Write(bytes); }

 private:
  platform::OutputFile& file_;
};

// Metafiles are left out although the player shows them, so they skip PreparePicture and are
// stored unchanged, as videos are.
bool IsPicture(const std::string& ext) {
  return (imaging::IsPictureExtension(ext) && ext != "wmf" && ext != "emf") || IsConvertedExtension(ext);
}

// Prepares and checks one item; the reason of a failure goes into the item.
void PrepareOne(Item& item, const BuildRequest& request) {
  try {
    if (item.picture) {
      const std::vector<std::uint8_t> bytes = item.original->ReadAll();
      payload::MemorySource memory(bytes);
      const bool shown = imaging::IsPictureExtension(item.ext);
      PreparedPicture p;
      // Being too large is rethrown first, so such a picture is refused even when checks are off.
      // For other failures the outcome depends on whether the player shows the format and whether
      // checks were asked for.
      try {
        p = PreparePicture(bytes, item.ext, request.prepare);
      } catch (const PictureTooLarge&) {
        throw;
      } catch (const PictureError&) {
        // The player's own reason for a file it shows; unchecked, such a
        // file goes in as it is.
        if (!shown) throw;
        if (!request.check) return;
        // If the player's decoder also fails, its reason replaces the first one. If it succeeds,
        // the throw below passes on the original PictureError, so the item is refused either way.
        CheckShown(item.ext, memory, 0, memory.Size());
        throw;
      }
      if (p.changed) {
        item.changed = true;
        item.bytes = std::move(p.bytes);
        // Only the stored extension follows the new format; item.ext keeps naming the original
        // one.
        item.stored_ext = p.ext;
        return;
      }
      if (request.check) CheckShown(item.ext, memory, 0, memory.Size());
    } else if (request.check) {
      // Videos and metafiles are checked straight from the file range, without loading the whole
      // item first.
      CheckShown(item.ext, *item.original, 0, item.original->Size());
    }
  } catch (const PictureError& e) {
    item.error = e.what();
  } catch (const MediaProblem& e) {
    item.error = e.what();
  } catch (const platform::FileError& e) {
    item.error = e.what();
  } catch (const std::bad_alloc&) {
    item.error = "out of memory";
  }
}

// The calling thread works too, so one thread fewer is started than the count says. Progress can
// be reported from any of these threads, though never from two at once, and the callback must not
// throw on a pool thread.
void PrepareAll(std::deque<Item>& items, const BuildRequest& request, const ProgressCallback& progress,
                const std::atomic<bool>* cancel) {
  int threads = request.threads > 0 ? request.threads : static_cast<int>(std::thread::hardware_concurrency());
  // hardware_concurrency may return 0, which becomes 1 here, and there is no use for more threads
  // than items: 8 cores and 3 items give 3 threads.
  threads = std::clamp(threads, 1, std::max(1, static_cast<int>(items.size())));
  std::atomic<std::size_t> next{0};
  std::mutex report;
  int done = 0;
  BuildProgress state;
  state.total = static_cast<int>(items.size());
  if (progress) progress(state);
  auto work = [&] {
    for (;;) {
      if (IsCancelled(cancel)) return;
      // The atomic counter hands each index to exactly one thread, so items need no locks of their
      // own. Cancelling is noticed between items; one already begun is finished.
      const std::size_t i = next.fetch_add(1);
      if (i >= items.size()) return;
      PrepareOne(items[i], request);
      std::lock_guard lock(report);
      state.done = ++done;
      if (progress) progress(state);
    }
  };
  std::vector<std::thread> pool;
  for (int t = 1; t < threads; ++t) pool.emplace_back(work);
  work();
  for (std::thread& t : pool) t.join();
  // Thrown only after the joins, because destroying a thread that can still be joined would end
  // the program.
  if (IsCancelled(cancel)) throw BuildCancelled();
}

}  // namespace

payload::PayloadHeader NewSaverDefaults() {
  payload::PayloadHeader d;
  d.Seconds = 5;
  d.DisplayOrder = 0;
  d.Stretch = 2;
  d.EffectSpeed = 4;
  d.Loop = 1;
  d.GradientStyle = 1;
  d.BackColor1 = 0x000000;
  // A COLORREF is laid out as 0x00BBGGRR, so this is blue 128 with no red or green.
  d.BackColor2 = 0x800000;  // COLORREF: dark blue
  return d;
}

// Problems with the request and its sources come out as BuildError, mostly starting with the name
// of the source, and a cancelled build as BuildCancelled.
BuildResult BuildSaver(const BuildRequest& request, const ProgressCallback& progress, const std::atomic<bool>* cancel) {
  if (request.items.empty()) throw BuildError("at least one picture or video is needed");
  if (request.prepare.quality < 1 || request.prepare.quality > 100)
    throw BuildError("the JPEG quality must be from 1 to 100");
  auto files = platform::MakeFileSystem();
  auto open = [&](const Source& s) {
    try {
      return std::make_unique<RangeSource>(*files, s.path, s.offset, s.size);
    } catch (const platform::FileError& e) {
      throw BuildError(NameOf(s) + ": " + e.what());
    }
  };

  // What each item is, refused by its extension before any work.
  std::deque<Item> items;
  for (const Source& s : request.items) {
    // Appending to a deque leaves earlier elements where they are, and the ItemSource objects made
    // later rely on that.
    Item& item = items.emplace_back();
    item.ext = ExtOf(s);
    item.stored_ext = StoredExt(s);
    // An extension the player does not show must at least be convertible with a readable header;
    // this is tested even when request.check is off.
    if (!imaging::IsPictureExtension(item.ext) && !imaging::IsVideoExtension(item.ext)) {
      const Addable a = CheckAddableRange(s.path, s.offset, s.size, item.ext, Role::Item);
      if (!a.ok) throw BuildError(NameOf(s) + ": " + a.reason);
    }
    item.picture = IsPicture(item.ext);
    item.original = open(s);
  }
  // Tested before the items are prepared, so a bad melody extension is reported without waiting
  // for that work.
  for (const Source& m : request.melodies) {
    const std::string ext = ExtOf(m);
    if (ext.empty() || ext.size() > payload::kExtSize - 1)
      throw BuildError(NameOf(m) + ": a melody needs an extension of at most 4 characters after the dot");
  }
  std::unique_ptr<RangeSource> program = open(request.player);

  PrepareAll(items, request, progress, cancel);
  // Items and request.items have the same order, so the failure reported is the first in the show,
  // whichever thread met its error first.
  for (std::size_t i = 0; i < items.size(); ++i)
    if (!items[i].error.empty()) throw BuildError(NameOf(request.items[i]) + ": " + items[i].error);

  // The content holds plain pointers, and these two containers keep the objects behind them alive.
  // Deques are needed for item_sources, whose elements are stored directly: a vector could move
  // them as it grows and leave earlier pointers dangling.
  std::deque<std::unique_ptr<payload::ByteSource>> owned;
  std::deque<ItemSource> item_sources;
  payload::SaverContent content;
  content.strings = request.strings;
  content.defaults = request.defaults;
  BuildResult result;
  for (Item& item : items) {
    content.images.push_back({item.stored_ext, &item_sources.emplace_back(item)});
    if (item.picture) ++result.pictures;
    if (item.changed) ++result.converted;
  }

  for (const Source& m : request.melodies) {
    std::unique_ptr<RangeSource> source = open(m);
    if (request.check) {
      try {
        CheckMelody(ExtOf(m), *source, 0, source->Size());
      } catch (const MediaProblem& e) {
        throw BuildError(NameOf(m) + ": " + e.what());
      } catch (const platform::FileError& e) {
        throw BuildError(NameOf(m) + ": " + e.what());
      }
    }
    // The pointer is taken before the move; handing the unique_ptr to owned does not change the
    // object's address.
    content.melodies.push_back({StoredExt(m), source.get()});
    owned.push_back(std::move(source));
  }

  // The background: a picture the player shows as it is, others converted.
  std::vector<std::uint8_t> background_bytes;
  if (request.background) {
    const Source& b = *request.background;
    const std::string ext = ExtOf(b);
    std::unique_ptr<RangeSource> source = open(b);
    try {
      if (!imaging::IsPictureExtension(ext)) {
        if (!IsConvertedExtension(ext)) throw BuildError(NameOf(b) + ": not a picture the player can draw as background");
        // Only the quality is taken over from the request, so a size limit meant for the show's
        // pictures does not shrink the background tile.
        PrepareOptions convert;
        convert.quality = request.prepare.quality;
        PreparedPicture p = PreparePicture(source->ReadAll(), ext, convert);
        background_bytes = std::move(p.bytes);
        content.background_ext = p.ext;
        // background_bytes is declared outside this block because the source made here is read
        // later, while the saver is being written.
        content.background = owned.emplace_back(std::make_unique<payload::MemorySource>(background_bytes)).get();
      } else {
        if (request.check) CheckShown(ext, *source, 0, source->Size());
        content.background_ext = StoredExt(b);
        content.background = source.get();
        owned.push_back(std::move(source));
      }
    } catch (const PictureError& e) {
      throw BuildError(NameOf(b) + ": " + e.what());
    } catch (const MediaProblem& e) {
      throw BuildError(NameOf(b) + ": " + e.what());
    } catch (const platform::FileError& e) {
      throw BuildError(NameOf(b) + ": " + e.what());
    }
  }

  // The preview: a bitmap given is stored as it is; any other picture, or
  // the first picture of the show, is made into one.
  std::vector<std::uint8_t> preview_bytes;
  // A preview that was asked for must work, so its failures end the build, unlike those of a
  // preview derived from the show.
  if (request.preview) {
    const Source& p = *request.preview;
    std::unique_ptr<RangeSource> source = open(p);
    try {
      if (ExtOf(p) == "bmp") {
        if (request.check) CheckShown("bmp", *source, 0, source->Size());
        content.preview = source.get();
        owned.push_back(std::move(source));
      } else {
        preview_bytes = MakePreviewBitmap(source->ReadAll(), ExtOf(p));
      }
    } catch (const PictureError& e) {
      throw BuildError(NameOf(p) + ": " + e.what());
    } catch (const MediaProblem& e) {
      throw BuildError(NameOf(p) + ": " + e.what());
    } catch (const platform::FileError& e) {
      throw BuildError(NameOf(p) + ": " + e.what());
    }
  } else if (request.make_preview) {
    // Only the first picture is tried: with clip.avi, a.jpg and b.png that is a.jpg, and b.png is
    // not used even if a.jpg cannot be read.
    for (Item& item : items) {
      if (!item.picture) continue;
      try {
        // For a converted item the bytes and the extension must be switched together, since
        // item.ext still names the format before conversion.
        preview_bytes = MakePreviewBitmap(item.changed ? item.bytes : item.original->ReadAll(),
                                          item.changed ? item.stored_ext : item.ext);
      } catch (const PictureError&) {
        // A picture the player shows but this preparation cannot read (a
        // kind it does not know) leaves the preview black, as before.
      }
      break;
    }
  }
  if (!preview_bytes.empty())
    content.preview = owned.emplace_back(std::make_unique<payload::MemorySource>(preview_bytes)).get();

  if (IsCancelled(cancel)) throw BuildCancelled();
  try {
    // Lives inside the try block, so its destructor has removed the temporary file by the time a
    // handler below runs.
    PartialFile partial(*files, request.output);
    OutputSink sink(partial.file());
    BuildProgress state;
    state.stage = BuildProgress::Stage::Writing;
    state.total = static_cast<int>(items.size());
    // Preparation is over by now, so the item count stays full while the byte counts move.
    state.done = state.total;
    result.header = payload::WriteSaver(sink, *program, content, [&](std::int64_t done, std::int64_t total) {
      // Throwing is how the callback stops the writer midway; Stop passes through WriteSaver and
      // becomes BuildCancelled below.
      if (IsCancelled(cancel)) throw Stop{};
      state.bytes_done = done;
      state.bytes_total = total;
      if (progress) progress(state);
    });
    // Catches a cancel that came after the writer's last progress call. Once Commit has run, the
    // flag is no longer looked at.
    if (IsCancelled(cancel)) throw Stop{};
    partial.Commit();
    // The saver is the player program followed by the payload, so the two sizes add up to the
    // file's size.
    result.file_size = program->Size() + result.header.PayloadSize;
  } catch (const Stop&) {
    throw BuildCancelled();
  } catch (const payload::PayloadError& e) {
    throw BuildError(e.what());
  } catch (const platform::FileError& e) {
    throw BuildError(e.what());
  }
  return result;
}

}  // namespace gs::authoring
