#include "qt/media_loader.h"

#include <QFileInfo>
#include <dlfcn.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "payload/format.h"
#include "platform/files.h"
#include "qt/qt_platform.h"

namespace gs::qt {

const MediaModule* LoadMediaModule(const std::vector<std::string>& folders, std::string& why) {
  for (const std::string& folder : folders) {
    const std::filesystem::path path = std::filesystem::path(folder) / kMediaModuleFile;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) continue;
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
      const char* error = dlerror();
      why = error != nullptr ? error : path.string() + " does not load";
      return nullptr;
    }
    const auto entry = reinterpret_cast<MediaModuleEntry>(dlsym(handle, kMediaModuleEntry));
    const MediaModule* module = entry != nullptr ? entry() : nullptr;
    if (module == nullptr || module->contract != kMediaModuleContract || module->make_player == nullptr ||
        module->make_video_widget == nullptr) {
      why = path.string() + " is not this player's media module";
      return nullptr;
    }
    return module;
  }
  why = std::string(kMediaModuleFile) + " is not installed with the player";
  return nullptr;
}

std::vector<std::string> MediaModuleFolders() {
  std::error_code ec;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec || program.empty()) return {};
  const std::filesystem::path folder = program.parent_path();
  return {folder.string(), (folder / GS_MEDIA_MODULE_FROM_BIN).lexically_normal().string()};
}

void ModuleMedia::SetNotify(bool notify) {
  notify_ = notify;
  if (player_) player_->SetNotify(notify);
}

void ModuleMedia::SetFileName(const std::string& path) {
  file_ = path;
  if (player_) player_->SetFileName(path);
}

platform::MediaPlayer& ModuleMedia::Loaded() {
  if (player_) return *player_;
  const MediaModule* module = unavailable_ ? nullptr : LoadMediaModule(folders_, why_);
  if (module == nullptr) {
    if (!unavailable_) std::fprintf(stderr, "glimmerset-player: no melodies or videos: %s\n", why_.c_str());
    unavailable_ = true;
    throw platform::MediaError("cannot open '" + file_ + "': " + why_);
  }
  panel_.SetWidgetMaker(module->make_video_widget);
  player_ = module->make_player(*this);
  player_->SetFileName(file_);
  player_->SetNotify(notify_);
  return *player_;
}

void ModuleMedia::Open() {
  if (player_ || IsVideoFile(file_) || !p_.BeforeFirstPicture()) {
    Loaded().Open();
    return;
  }
  if (waiting_open_) Close();
  if (!QFileInfo(QString::fromStdString(file_)).isReadable()) throw platform::MediaError("cannot open '" + file_ + "'");
  notify_ = false;
  waiting_open_ = true;
  ++generation_;
}

void ModuleMedia::Play() {
  if (player_) {
    player_->Play();
    return;
  }
  if (!waiting_open_) throw platform::MediaError("no media file is open");
  if (waiting_playing_) Complete(platform::MediaResult::Superseded);
  notify_ = false;
  waiting_playing_ = true;
  const unsigned generation = generation_;
  p_.AfterFirstPicture([this, generation] {
    if (generation != generation_ || !waiting_playing_) return;
    waiting_open_ = false;
    waiting_playing_ = false;
    try {
      platform::MediaPlayer& player = Loaded();
      player.Open();
      player.Play();
    } catch (const platform::MediaError&) {
      Complete(platform::MediaResult::Failed);
    }
  });
}

void ModuleMedia::Close() {
  if (player_) {
    player_->Close();
    return;
  }
  if (!waiting_open_) return;
  // A play still waiting ends as aborted, reported only when asked for.
  const bool report = waiting_playing_ && notify_;
  waiting_open_ = false;
  waiting_playing_ = false;
  notify_ = false;
  ++generation_;
  if (report) Complete(platform::MediaResult::Aborted);
}

void ModuleMedia::SetDisplayWindow(platform::WindowHandle window) {
  if (player_) player_->SetDisplayWindow(window);
}

void ModuleMedia::SetDisplayRect(const gfx::Rect& rect) {
  if (player_) player_->SetDisplayRect(rect);
}

void ModuleMedia::Complete(platform::MediaResult result) {
  last_ = result;
  p_.Deliver([result](platform::PlatformEvents& events) { events.OnMediaNotify(result); });
}

void ModuleMedia::AfterFirstPicture(std::function<void()> work) { p_.AfterFirstPicture(std::move(work)); }
void ModuleMedia::BeginBlocking() { p_.BeginBlocking(); }
void ModuleMedia::EndBlocking() { p_.EndBlocking(); }
QWidget* ModuleMedia::VideoWidget() { return panel_.Widget(); }

bool ModuleMedia::IsVideoFile(const std::string& path) { return payload::IsVideoExt(platform::FileExtension(path)); }

}  // namespace gs::qt
