#pragma once
// The player's side of the media module (media_module.h): finds and loads
// it at the first file opened, and stands in for its media player until then.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "qt/media_module.h"

namespace gs::qt {

class DeliveryGate;
class QtVideoPanel;

// Loads the module from the first of `folders` that holds it. A module,
// once loaded, stays: Qt keeps types it registered. nullptr, with the
// reason in `why`, when no folder holds it or it does not load.
const MediaModule* LoadMediaModule(const std::vector<std::string>& folders, std::string& why);

// A module file opened, and its entry function looked up in it.
struct OpenedModule {
  std::string path;
  void* entry = nullptr;  // nullptr: a file of that name without the entry
};
// Opens `file` from the first of `folders` that holds it, for every module
// the player loads. nullopt, with the reason in `why`, when no folder holds
// it or it does not load; whether it is a module of this build is the
// caller's to check.
std::optional<OpenedModule> OpenModule(const std::vector<std::string>& folders, const char* file,
                                       const char* entry, std::string& why);

// Where the player looks: beside the program, then in the installed tree's
// library folder. Never the working folder or the library search path.
std::vector<std::string> MediaModuleFolders();

// Stands in for the module's player until the module is loaded. Before the
// show's first picture the module is not loaded for a melody (its libraries
// take about as long to load as the picture takes to show): the calls are
// recorded as they come and replayed in order into the module's player once
// the picture is on screen, or at once where a video needs the player now.
// The rules of opening, playing and closing are the player's alone; while
// calls wait, no file is open yet. Without the module no file opens
// (MediaError, said once on standard error), and the show goes on without
// melodies and videos.
class ModuleMedia final : public platform::MediaPlayer, private MediaHost {
 public:
  // Completions go to the core through `gate`, and the module's video
  // widget is made inside `panel`.
  ModuleMedia(DeliveryGate& gate, QtVideoPanel& panel, std::vector<std::string> folders)
      : gate_(gate), panel_(panel), folders_(std::move(folders)) {}

  void SetNotify(bool notify) override;
  void Close() override;
  bool IsOpen() override { return player_ && player_->IsOpen(); }
  void SetFileName(const std::string& path) override;
  std::string FileName() override { return player_ ? player_->FileName() : file_; }
  void Open() override;
  void SetDisplayWindow(platform::WindowHandle window) override;
  gfx::Rect DisplayRect() override { return player_ ? player_->DisplayRect() : gfx::Rect{}; }
  void SetDisplayRect(const gfx::Rect& rect) override;
  void Play() override;
  platform::MediaResult NotifyValue() override { return last_; }

  bool ModuleLoaded() const { return player_ != nullptr; }

 private:
  void Complete(platform::MediaResult result) override;
  void AfterFirstPicture(std::function<void()> work) override;
  void BeginBlocking() override;
  void EndBlocking() override;
  QWidget* VideoWidget() override;
  bool IsVideoFile(const std::string& path) override;

  // What a recorded call does to a play in progress.
  enum class CallKind { Setting, Open, Play, Close };
  struct Call {
    CallKind kind;
    std::function<void(platform::MediaPlayer&)> run;
  };
  // Whether calls are recorded rather than made.
  bool Recording() const;
  void Record(CallKind kind, std::function<void(platform::MediaPlayer&)> run);
  // Makes the recorded calls, in order, on the module's player; loads the
  // module first.
  void Replay();
  // The module's player, made on the first use (MediaError without it).
  platform::MediaPlayer& Loaded();

  DeliveryGate& gate_;
  QtVideoPanel& panel_;
  std::vector<std::string> folders_;
  std::unique_ptr<platform::MediaPlayer> player_;
  std::string file_;
  bool notify_ = false;
  bool unavailable_ = false;  // the module did not load; said once
  std::string why_;
  platform::MediaResult last_ = platform::MediaResult::Successful;
  std::vector<Call> recorded_;
  bool replay_queued_ = false;
};

}  // namespace gs::qt
