#include "qt/media_loader.h"

#include <dlfcn.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "payload/format.h"
#include "platform/files.h"
#include "qt/qt_platform.h"

namespace gs::qt {

std::optional<OpenedModule> OpenModule(const std::vector<std::string>& folders, const char* file,
                                       const char* entry, std::string& why) {
  // The first folder that holds the file decides: if that file fails to load, the later folders
  // are not tried.
  for (const std::string& folder : folders) {
    const std::filesystem::path path = std::filesystem::path(folder) / file;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) continue;
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
      const char* error = dlerror();
      why = error != nullptr ? error : path.string() + " does not load";
      return std::nullopt;
    }
    // The handle is not kept, as nothing here closes the library again. A missing entry leaves a
    // null pointer for the caller to test.
    return OpenedModule{path.string(), dlsym(handle, entry)};
  }
  why = std::string(file) + " is not installed with the player";
  return std::nullopt;
}

const MediaModule* LoadMediaModule(const std::vector<std::string>& folders, std::string& why) {
  const std::optional<OpenedModule> opened = OpenModule(folders, kMediaModuleFile, kMediaModuleEntry, why);
  if (!opened) return nullptr;
  const MediaModule* module = opened->entry != nullptr ? reinterpret_cast<MediaModuleEntry>(opened->entry)() : nullptr;
  // The contract is compared before the function pointers are read, because their place in the
  // table is known only when both sides were built from the same header.
  if (module == nullptr || module->contract != kMediaModuleContract || module->make_player == nullptr ||
      module->make_video_widget == nullptr) {
    why = opened->path + " is not this player's media module";
    return nullptr;
  }
  return module;
}

std::vector<std::string> MediaModuleFolders() {
  std::error_code ec;
  // The link gives the program's real place even when it was started through a symbolic link. If
  // it cannot be read, the list is empty and no module is found.
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec || program.empty()) return {};
  const std::filesystem::path folder = program.parent_path();
  return {folder.string(), (folder / GS_MEDIA_MODULE_FROM_BIN).lexically_normal().string()};
}

// A failed load ends the recording too, so that later calls to Open and Play throw to their caller
// at once.
bool ModuleMedia::Recording() const { return !player_ && !unavailable_ && gate_.BeforeFirstPicture(); }

void ModuleMedia::Record(CallKind kind, std::function<void(platform::MediaPlayer&)> run) {
  // One queued replay serves all the recorded calls. If a video forces the replay earlier, the
  // queued one finds an empty list and returns.
  if (!replay_queued_) {
    replay_queued_ = true;
    gate_.AfterFirstPicture([this] { Replay(); });
  }
  recorded_.push_back({kind, std::move(run)});
}

void ModuleMedia::Replay() {
  if (recorded_.empty()) return;
  // Taken out before any call runs, so that a Replay reached from inside one of them finds nothing
  // and makes no call twice.
  const std::vector<Call> calls = std::move(recorded_);
  recorded_.clear();
  platform::MediaPlayer* player = nullptr;
  try {
    player = &Loaded();
  } catch (const platform::MediaError&) {
  }
  // A call that fails now can no longer throw to its caller, which took it
  // as made. A play that could not start is reported as a play that failed,
  // which the show answers as it answers any failed play, unless a later
  // call had ended it anyway: that report would end the play after it.
  bool play_failed = false;
  for (const Call& call : calls) {
    // Without the module, Open then Play ends with true and reports Failed; Open, Play, Close ends
    // with false and reports nothing. Settings leave the flag alone.
    if (call.kind != CallKind::Setting) play_failed = false;
    try {
      if (player != nullptr) {
        call.run(*player);
      } else if (call.kind == CallKind::Open || call.kind == CallKind::Play) {
        throw platform::MediaError("cannot open '" + file_ + "': " + why_);
      }
    } catch (const platform::MediaError&) {
      if (call.kind == CallKind::Play) play_failed = true;
    }
  }
  if (play_failed) Complete(platform::MediaResult::Failed);
}

platform::MediaPlayer& ModuleMedia::Loaded() {
  if (player_) return *player_;
  const MediaModule* module = unavailable_ ? nullptr : LoadMediaModule(folders_, why_);
  if (module == nullptr) {
    if (!unavailable_) std::fprintf(stderr, "glimmerset-player: no melodies or videos: %s\n", why_.c_str());
    unavailable_ = true;
    throw platform::MediaError("cannot open '" + file_ + "': " + why_);
  }
  // The panel needs the maker before the player exists, since the player asks for the video widget
  // while it opens a file.
  panel_.SetWidgetMaker(module->make_video_widget);
  player_ = module->make_player(*this);
  // The new player starts with the name and the notify flag that were set while there was none.
  player_->SetFileName(file_);
  player_->SetNotify(notify_);
  return *player_;
}

void ModuleMedia::SetNotify(bool notify) {
  if (Recording()) {
    Record(CallKind::Setting, [notify](platform::MediaPlayer& player) { player.SetNotify(notify); });
    return;
  }
  // The first picture may be up while the queued replay has not yet run, so the older calls are
  // made here first.
  Replay();
  notify_ = notify;
  if (player_) player_->SetNotify(notify);
}

void ModuleMedia::SetFileName(const std::string& path) {
  // Kept even while recording, because FileName and the video test in Open read it before the
  // player exists.
  file_ = path;
  if (Recording()) {
    Record(CallKind::Setting, [path](platform::MediaPlayer& player) { player.SetFileName(path); });
    return;
  }
  Replay();
  if (player_) player_->SetFileName(path);
}

void ModuleMedia::Open() {
  // The core lays out a video's panel from its size right after Open, so a
  // video needs the player now.
  if (Recording() && !IsVideoFile(file_)) {
    Record(CallKind::Open, [](platform::MediaPlayer& player) { player.Open(); });
    return;
  }
  // For a video before the first picture, this makes the recorded calls early, the one that names
  // the file among them. An error from the Open below reaches the caller.
  Replay();
  Loaded().Open();
}

void ModuleMedia::Play() {
  if (Recording()) {
    Record(CallKind::Play, [](platform::MediaPlayer& player) { player.Play(); });
    return;
  }
  Replay();
  Loaded().Play();
}

void ModuleMedia::Close() {
  if (Recording()) {
    Record(CallKind::Close, [](platform::MediaPlayer& player) { player.Close(); });
    return;
  }
  Replay();
  // Closing does not load the module by itself: with nothing recorded and no player there is
  // nothing to close.
  if (player_) player_->Close();
}

void ModuleMedia::SetDisplayWindow(platform::WindowHandle window) {
  if (Recording()) {
    Record(CallKind::Setting, [window](platform::MediaPlayer& player) { player.SetDisplayWindow(window); });
    return;
  }
  Replay();
  if (player_) player_->SetDisplayWindow(window);
}

void ModuleMedia::SetDisplayRect(const gfx::Rect& rect) {
  if (Recording()) {
    Record(CallKind::Setting, [rect](platform::MediaPlayer& player) { player.SetDisplayRect(rect); });
    return;
  }
  Replay();
  if (player_) player_->SetDisplayRect(rect);
}

void ModuleMedia::Complete(platform::MediaResult result) {
  // Set before the delivery, so NotifyValue gives the new result even while the gate holds the
  // event back.
  last_ = result;
  gate_.Deliver([result](platform::PlatformEvents& events) { events.OnMediaNotify(result); });
}

void ModuleMedia::AfterFirstPicture(std::function<void()> work) { gate_.AfterFirstPicture(std::move(work)); }
void ModuleMedia::BeginBlocking() { gate_.BeginBlocking(); }
void ModuleMedia::EndBlocking() { gate_.EndBlocking(); }
QWidget* ModuleMedia::VideoWidget() { return panel_.Widget(); }

bool ModuleMedia::IsVideoFile(const std::string& path) { return payload::IsVideoExt(platform::FileExtension(path)); }

}  // namespace gs::qt
