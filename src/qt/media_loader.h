#pragma once
// The player's side of the media module (media_module.h): finds and loads
// it at the first file opened, and stands in for its media player until then.
#include <memory>
#include <string>
#include <vector>

#include "qt/media_module.h"

namespace gs::qt {

class QtPlatform;
class QtVideoPanel;

// Loads the module from the first of `folders` that holds it. A module,
// once loaded, stays: Qt keeps types it registered. nullptr, with the
// reason in `why`, when no folder holds it or it does not load.
const MediaModule* LoadMediaModule(const std::vector<std::string>& folders, std::string& why);

// Where the player looks: beside the program, then in the installed tree's
// library folder. Never the working folder or the library search path.
std::vector<std::string> MediaModuleFolders();

class ModuleMedia final : public platform::MediaPlayer, private MediaHost {
 public:
  ModuleMedia(QtPlatform& p, QtVideoPanel& panel, std::vector<std::string> folders)
      : p_(p), panel_(panel), folders_(std::move(folders)) {}

  void SetNotify(bool notify) override;
  void Close() override;
  bool IsOpen() override { return player_ ? player_->IsOpen() : waiting_open_; }
  void SetFileName(const std::string& path) override;
  std::string FileName() override { return player_ ? player_->FileName() : file_; }
  // Loads the module first; without it no file opens (MediaError), and the
  // show goes on without melodies and videos. A melody opened before the
  // first picture waits for it without the module, whose libraries take
  // about as long to load as the picture takes to show.
  void Open() override;
  void SetDisplayWindow(platform::WindowHandle window) override;
  gfx::Rect DisplayRect() override { return player_ ? player_->DisplayRect() : gfx::Rect{}; }
  void SetDisplayRect(const gfx::Rect& rect) override;
  void Play() override;
  platform::MediaResult NotifyValue() override { return last_; }

 private:
  void Complete(platform::MediaResult result) override;
  void AfterFirstPicture(std::function<void()> work) override;
  void BeginBlocking() override;
  void EndBlocking() override;
  QWidget* VideoWidget() override;
  bool IsVideoFile(const std::string& path) override;

  // The module's player, made on the first use (MediaError without it).
  platform::MediaPlayer& Loaded();

  QtPlatform& p_;
  QtVideoPanel& panel_;
  std::vector<std::string> folders_;
  std::unique_ptr<platform::MediaPlayer> player_;
  std::string file_;
  bool notify_ = false;
  bool unavailable_ = false;  // the module did not load; said once
  std::string why_;
  platform::MediaResult last_ = platform::MediaResult::Successful;
  // The melody waiting for the first picture, and a count of its opens so
  // that a start queued for one closed since does nothing.
  bool waiting_open_ = false;
  bool waiting_playing_ = false;
  unsigned generation_ = 0;
};

}  // namespace gs::qt
