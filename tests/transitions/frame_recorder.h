#pragma once
// Plays one transition off screen and looks at every frame: the picture of
// the image control at each point where the effect processes messages, and
// the picture after the transition. Pictures can encode each pixel's
// coordinates, so a frame can be checked pixel by pixel against positions
// worked out by hand.
#include <functional>
#include <string>
#include <vector>

#include "gfx/bitmap.h"
#include "support/fake_image.h"
#include "transitions/transitions.h"

namespace gs::transitions::testing {

// Pixel codes: x in bits 0..10, y in bits 11..22, bit 23 marks the old
// picture. Pictures up to 2047 x 4095.
constexpr gfx::Pixel kOldMark = 1u << 23;
constexpr gfx::Pixel NewCode(int x, int y) {
  return static_cast<gfx::Pixel>(x) | (static_cast<gfx::Pixel>(y) << 11);
}
constexpr gfx::Pixel OldCode(int x, int y) { return NewCode(x, y) | kOldMark; }
constexpr bool IsOld(gfx::Pixel p) { return (p & kOldMark) != 0; }
constexpr int CodeX(gfx::Pixel p) { return static_cast<int>(p & 0x7FFu); }
constexpr int CodeY(gfx::Pixel p) { return static_cast<int>((p >> 11) & 0xFFFu); }

inline gfx::Bitmap CodedPicture(int width, int height, bool old_picture) {
  gfx::Bitmap b(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) b.At(x, y) = old_picture ? OldCode(x, y) : NewCode(x, y);
  return b;
}

// Compares a frame with the picture that shows the new picture in place
// where is_new(x, y) holds and the old one in place elsewhere. Returns ""
// when they agree, else a description of the first pixel that differs.
inline std::string InPlaceMismatch(const gfx::Bitmap& frame,
                                   const std::function<bool(int, int)>& is_new) {
  for (int y = 0; y < frame.Height(); ++y)
    for (int x = 0; x < frame.Width(); ++x) {
      const gfx::Pixel want = is_new(x, y) ? NewCode(x, y) : OldCode(x, y);
      const gfx::Pixel got = frame.At(x, y);
      if (got == want) continue;
      return "pixel (" + std::to_string(x) + "," + std::to_string(y) + ") shows " +
             (IsOld(got) ? "old" : "new") + " (" + std::to_string(CodeX(got)) + "," +
             std::to_string(CodeY(got)) + "), expected " + (IsOld(want) ? "old" : "new") +
             " in place";
    }
  return {};
}

struct Recording {
  int frames = 0;                  // message-processing points
  std::vector<gfx::Bitmap> kept;   // the frames, when kept
  std::vector<int> sleeps;         // every sleep, in milliseconds
  gfx::Bitmap final_picture;
};

// The image control starts with the old picture; Run plays a transition to
// the new one. By default old and new are the coded pictures.
class FrameRecorder {
 public:
  FrameRecorder(int width, int height)
      : old_picture(CodedPicture(width, height, true)),
        new_picture(CodedPicture(width, height, false)),
        image(width, height),
        engine(pump) {}

  // Called at every processing point with the frame number (from 1) and the
  // picture shown; it may set engine.StopRequested.
  std::function<void(int, const gfx::Bitmap&)> on_frame;
  bool keep_frames = false;

  Recording Run(int effect_id, int steps, int step_delay = 0) {
    Recording rec;
    image.Picture() = old_picture;
    pump.process_count = 0;
    pump.sleeps.clear();
    pump.on_process = [&](int n) {
      rec.frames = n;
      if (keep_frames) rec.kept.push_back(image.Picture());
      if (on_frame) on_frame(n, image.Picture());
    };
    engine.RunTransition(image, new_picture, effect_id, step_delay, steps);
    pump.on_process = nullptr;
    rec.sleeps = pump.sleeps;
    rec.final_picture = image.Picture();
    return rec;
  }

  gfx::Bitmap old_picture;
  gfx::Bitmap new_picture;
  platform::FakeImageControl image;
  platform::FakeMessagePump pump;
  Transitions engine;
};

}  // namespace gs::transitions::testing
