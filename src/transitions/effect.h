#pragma once
// What every effect family routine works with. Internal to the transitions.
#include "gfx/canvas.h"
#include "transitions/transitions.h"

namespace gs::transitions {

struct EffectContext {
  EffectContext(Transitions& engine, platform::ImageControl& image, const gfx::Bitmap& source,
                int step_delay);

  Transitions& engine;
  platform::ImageControl& image;
  gfx::Canvas target;          // the image control's picture
  const gfx::Bitmap& source;   // the new picture
  int width;                   // the control's size
  int height;
  int step_delay;
  gfx::Rect damage;            // what changed since the last present

  int Steps() const { return engine.TransitionSteps; }
  bool StopRequested() const { return engine.StopRequested; }
  int Random(int n) { return engine.Rng().Next(n); }
  // Sleeps StepDelay, then hands the changed part to the control and
  // processes pending messages.
  void SleepAndProcess();
  // Processes pending messages without sleeping.
  void Process();
};

// Family routines; variant is 1-based inside the family.
void PlainCopy(EffectContext& ctx);
void SlideEffect(EffectContext& ctx, int variant);
void UnfoldEffect(EffectContext& ctx, int variant);
void LineDropEffect(EffectContext& ctx, int variant);
void BoxOutEffect(EffectContext& ctx);
void BoxInEffect(EffectContext& ctx);
void EllipseEffect(EffectContext& ctx, int variant);
void PolygonEffect(EffectContext& ctx, int variant);
void RandomPatternEffect(EffectContext& ctx, int variant);
void SweepEffect(EffectContext& ctx, int variant);

}  // namespace gs::transitions
