/*
 * Damage builds up across Invalidate calls until TakeDamage empties it, while ProcessMessages
 * numbers a frame and hands it synchronously to on_frame, if set, where the collector can take
 * that damage.
 */
#include "platform/offscreen.h"

#include <algorithm>
#include <chrono>

namespace gs::platform {

OffscreenImage::OffscreenImage(int width, int height) : picture_(width, height), width_(width), height_(height) {}

void OffscreenImage::Invalidate(const gfx::Rect& changed) {
  const gfx::Rect r = changed.Normalized().Intersect({0, 0, width_, height_});
  if (r.Empty()) return;
  // Uniting with the empty rectangle would stretch the damage to the origin.
  if (damage_.Empty()) {
    damage_ = r;
    return;
  }
  // {0,0,10,10} and {20,5,30,15} give {0,0,30,15}, including untouched pixels between them.
  damage_ = {std::min(damage_.left, r.left), std::min(damage_.top, r.top), std::max(damage_.right, r.right),
             std::max(damage_.bottom, r.bottom)};
}

gfx::Rect OffscreenImage::TakeDamage() {
  const gfx::Rect r = damage_;
  damage_ = {};
  return r;
}

void OffscreenPump::Sleep(int milliseconds) { elapsed_ms_ += std::max(0, milliseconds); }

void OffscreenPump::ProcessMessages() {
  ++frames_;
  if (on_frame) on_frame(frames_);
}

std::uint64_t OffscreenPump::ClockSeed() {
  if (seed_fixed_) return fixed_seed_;
  return static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
}

}  // namespace gs::platform
