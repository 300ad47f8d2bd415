#pragma once
// The transition dispatcher: every new picture reaches the screen through
// RunTransition, which plays one of 108 animated effects (or a plain copy)
// and always ends by drawing the whole new picture.
#include <string_view>

#include "gfx/bitmap.h"
#include "platform/platform.h"
#include "platform/random.h"

namespace gs::transitions {

constexpr int kMaxEffectId = 108;
// Effects with a name in the configuration panel's list (1..102).
constexpr int kListedEffects = 102;

// Name of a listed effect (1..102); empty for any other id.
std::string_view EffectName(int effect_id);
// What to call any effect (0..108) where all are shown, as in a gallery.
std::string_view EffectCaption(int effect_id);

class Transitions {
 public:
  // The show lends its own generator, which also orders pictures and
  // melodies; an engine on its own (the frame renderer, tests) keeps one.
  Transitions(platform::MessagePump& pump, platform::Random& rng) : pump_(pump), rng_(rng) {}
  explicit Transitions(platform::MessagePump& pump) : pump_(pump), rng_(own_rng_) {}
  Transitions(const Transitions&) = delete;
  Transitions& operator=(const Transitions&) = delete;

  // Plays effect `effect_id` from what `image` shows to `new_picture`
  // (composed at the control's size). Never throws.
  void RunTransition(platform::ImageControl& image, const gfx::Bitmap& new_picture, int effect_id,
                     int step_delay, int steps);

  // The three values the effects share. Other handlers set StopRequested
  // (from inside ProcessMessages) to stop the running effect after its step.
  bool StopRequested = false;
  bool InTransition = false;
  int TransitionSteps = 64;

  // Replaces the clock seed of every call by a fixed one, so random choices
  // repeat (for tests and the frame renderer).
  void FixSeed(std::uint64_t seed) {
    fixed_seed_ = seed;
    has_fixed_seed_ = true;
  }
  // The effect the last call played, after any random choice (0 before
  // the first call).
  int LastEffect() const { return last_effect_; }
  platform::Random& Rng() { return rng_; }
  platform::MessagePump& Pump() { return pump_; }

 private:
  platform::MessagePump& pump_;
  platform::Random own_rng_;
  platform::Random& rng_;
  std::uint64_t fixed_seed_ = 0;
  bool has_fixed_seed_ = false;
  int last_effect_ = 0;
};

}  // namespace gs::transitions
