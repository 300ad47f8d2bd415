#pragma once
// The media player over Qt Multimedia (GStreamer underneath): melodies
// (WAV, MP3, MIDI) and videos (AVI, MPEG). Open waits until the file is
// loaded, as the core expects of it; ticks and completions that arrive
// meanwhile are held back by the platform. A play completes with end of
// media (Successful), an error (Failed), a new play (Superseded) or a
// close (Aborted).
#include <QAudioOutput>
#include <QMediaPlayer>
#include <string>

#include "platform/platform.h"

namespace gs::qt {

class QtPlatform;
class QtVideoPanel;

class QtMedia : public platform::MediaPlayer {
 public:
  QtMedia(QtPlatform& p, QtVideoPanel& panel);
  ~QtMedia() override;
  QtMedia(const QtMedia&) = delete;
  QtMedia& operator=(const QtMedia&) = delete;

  void SetNotify(bool notify) override { notify_ = notify; }
  void Close() override;
  bool IsOpen() override { return open_; }
  void SetFileName(const std::string& path) override { file_ = path; }
  std::string FileName() override { return file_; }
  void Open() override;
  void SetDisplayWindow(platform::WindowHandle window) override;
  gfx::Rect DisplayRect() override;
  void SetDisplayRect(const gfx::Rect&) override {}
  void Play() override;
  platform::MediaResult NotifyValue() override { return last_; }

  // How long Open waits for a file to load.
  static constexpr int kOpenTimeoutMs = 10000;

 private:
  void Complete(platform::MediaResult result);
  QtPlatform& p_;
  QtVideoPanel& panel_;
  QMediaPlayer player_;
  QAudioOutput audio_;
  std::string file_;
  platform::WindowHandle display_ = 0;
  bool open_ = false;
  bool playing_ = false;  // a play waits for its completion
  bool notify_ = false;
  platform::MediaResult last_ = platform::MediaResult::Successful;
};

}  // namespace gs::qt
