#pragma once
// The media player over Qt Multimedia (GStreamer underneath): melodies
// (WAV, MP3, MIDI) and videos (AVI, MPEG). A play completes with end of
// media (Successful), an error (Failed), a new play (Superseded) or a
// close (Aborted). Built into the media module only (media_module.h).
//
// A melody starts only once the show's first picture is on screen: starting
// GStreamer takes longer than the picture. A video is different: the core
// lays out its panel from the video's size right after Open, so Open waits
// until the file is loaded (ticks and completions meanwhile are held back).
#include <QAudioOutput>
#include <QMediaPlayer>
#include <memory>
#include <string>

#include "platform/platform.h"
#include "qt/media_module.h"

namespace gs::qt {

class QtMedia : public platform::MediaPlayer {
 public:
  explicit QtMedia(MediaHost& host) : host_(host) {}
  ~QtMedia() override;
  QtMedia(const QtMedia&) = delete;
  QtMedia& operator=(const QtMedia&) = delete;

  void SetNotify(bool notify) override { notify_ = notify; }
  void Close() override;
  bool IsOpen() override { return open_; }
  void SetFileName(const std::string& path) override { file_ = path; }
  std::string FileName() override { return file_; }
  void Open() override;
  // A video plays only in the panel, its output from Open on.
  void SetDisplayWindow(platform::WindowHandle) override {}
  gfx::Rect DisplayRect() override;
  void SetDisplayRect(const gfx::Rect&) override {}
  void Play() override;
  platform::MediaResult NotifyValue() override { return last_; }

  // How long Open waits for a video to load.
  static constexpr int kOpenTimeoutMs = 10000;

 private:
  QMediaPlayer& Player();
  void WaitUntilLoaded();
  void Complete(platform::MediaResult result);
  MediaHost& host_;
  std::unique_ptr<QMediaPlayer> player_;
  std::unique_ptr<QAudioOutput> audio_;
  std::string file_;
  bool open_ = false;
  bool video_ = false;
  bool playing_ = false;  // a play waits for its completion
  bool notify_ = false;
  // Counts opens, so that a melody start queued for a file closed since
  // does nothing.
  unsigned generation_ = 0;
  platform::MediaResult last_ = platform::MediaResult::Successful;
};

}  // namespace gs::qt
