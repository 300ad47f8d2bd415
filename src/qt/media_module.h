#pragma once
// The media back-end is a module of its own, glimmerset-media.so, loaded at
// the first melody or video. Qt Multimedia and what it pulls in (GStreamer's
// glue, PulseAudio, Kerberos, Qt Network, codecs) are some twenty libraries,
// and loading them before main() costs every show's first picture about as
// much as drawing it; a show without media never loads them at all.
//
// This header is the whole contract between the player and the module: the
// module calls back only through MediaHost, so it needs nothing exported by
// the program.
#include <functional>
#include <memory>
#include <string>

#include "platform/platform.h"

class QWidget;

namespace gs::qt {

// What the player does for the media back-end.
class MediaHost {
 public:
  // Hands a completion to the core (held while the core blocks).
  virtual void Complete(platform::MediaResult result) = 0;
  // Runs `work` from the event loop once the first picture is on screen.
  virtual void AfterFirstPicture(std::function<void()> work) = 0;
  // Around a wait of the back-end's own, in which ticks and completions
  // are held.
  virtual void BeginBlocking() = 0;
  virtual void EndBlocking() = 0;
  // The panel's video widget, made by MediaModule::make_video_widget.
  virtual QWidget* VideoWidget() = 0;
  virtual bool IsVideoFile(const std::string& path) = 0;

 protected:
  ~MediaHost() = default;
};

// Changed with every change to this header, so that a module left from
// another build is refused rather than called.
inline constexpr int kMediaModuleContract = 1;

// The table the module hands out.
struct MediaModule {
  int contract;  // kMediaModuleContract of the module's build
  std::unique_ptr<platform::MediaPlayer> (*make_player)(MediaHost& host);
  // A black surface for videos, a child of `parent`, hidden.
  QWidget* (*make_video_widget)(QWidget* parent);
};

// The module's one exported function, which returns its table.
using MediaModuleEntry = const MediaModule* (*)();
inline constexpr const char* kMediaModuleEntry = "glimmerset_media_module";
inline constexpr const char* kMediaModuleFile = "glimmerset-media.so";

}  // namespace gs::qt
