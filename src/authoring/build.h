#pragma once
// The one way a saver is built, for the command line and the authoring
// window alike: the player program in front, then a payload of the
// pictures and videos, melodies, texts and defaults, preview and
// background. Pictures are prepared (converted, fitted, made sRGB) on every
// core first; then the file is written beside the output under a temporary
// name and renamed over it only when complete, so a failed or cancelled
// build leaves the old output whole and no partial file behind.
//
// BuildSaver blocks; a window runs it on a thread of its own, shows the
// progress the callback reports (from that thread) and cancels through
// the flag.
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "authoring/prepare.h"
#include "payload/format.h"

namespace gs::authoring {

// A file, or `size` bytes at `offset` of it: an item of a saver being saved
// again is read from the saver itself, also when the output replaces it.
struct Source {
  std::string path;
  std::int64_t offset = 0;
  std::int64_t size = -1;  // -1: to the end of the file
  // With or without the dot; empty: the extension of `path`.
  std::string ext;
  // How messages name it; empty: `path`.
  std::string name;

  static Source File(std::string path) {
    Source s;
    s.path = std::move(path);
    return s;
  }
  static Source Range(std::string path, std::int64_t offset, std::int64_t size, std::string ext,
                      std::string name = {}) {
    Source s;
    s.path = std::move(path);
    s.offset = offset;
    s.size = size;
    s.ext = std::move(ext);
    s.name = std::move(name);
    return s;
  }
};

// The defaults `pack` gives a new saver: 5 seconds a picture, in order,
// fitted to the screen, effect speed 4, looping, the first gradient from
// black to dark blue.
payload::PayloadHeader NewSaverDefaults();

struct BuildRequest {
  std::string output;
  Source player;  // any file; its bytes go in front unchanged
  std::vector<Source> items;  // pictures and videos, in show order
  std::vector<Source> melodies;
  std::optional<Source> preview;     // any picture; none: made from the first picture
  std::optional<Source> background;  // a picture the player shows, or none
  bool make_preview = true;          // without a preview, make one from the first picture
  payload::PayloadStrings strings;
  // Seconds, DisplayOrder, BackColor1, BackColor2, GradientStyle, Stretch,
  // Loop, Mute, ShuffleMelody, DesktopStart and EffectSpeed.
  payload::PayloadHeader defaults = NewSaverDefaults();
  PrepareOptions prepare;
  // Check every file as the player will read it first (a damaged picture
  // is refused now rather than skipped at show time).
  bool check = true;
  int threads = 0;  // 0: one per core
};

struct BuildProgress {
  enum class Stage { Preparing, Writing };
  Stage stage = Stage::Preparing;
  int done = 0;  // Preparing: pictures prepared of `total`
  int total = 0;
  std::int64_t bytes_done = 0;  // Writing: bytes written of `bytes_total`
  std::int64_t bytes_total = 0;
};
// Called from the building thread; may be called often.
using ProgressCallback = std::function<void(const BuildProgress&)>;

struct BuildResult {
  payload::PayloadHeader header;  // as written
  int pictures = 0;               // pictures among the items
  int converted = 0;              // stored as a new file (converted, fitted or made sRGB)
  std::int64_t file_size = 0;
};

// Anything that stops a build; what() names the file concerned and the
// reason. Nothing has been written when it is thrown.
struct BuildError : std::runtime_error {
  using std::runtime_error::runtime_error;
};
// The build was cancelled through the flag.
struct BuildCancelled : BuildError {
  BuildCancelled() : BuildError("cancelled") {}
};

BuildResult BuildSaver(const BuildRequest& request, const ProgressCallback& progress = {},
                       const std::atomic<bool>* cancel = nullptr);

}  // namespace gs::authoring
