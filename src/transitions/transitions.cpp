#include "transitions/transitions.h"

#include <array>

#include "transitions/effect.h"

namespace gs::transitions {

namespace {

constexpr std::array<std::string_view, kListedEffects> kNames = {
    "Slide From Up Left", "Slide From Up Right", "Slide From Bottom Right", "Slide From Bottom Left",
    "Slide From Left", "Slide From Right", "Slide From Bottom", "Slide From Up", "Door Close",
    "Door Open", "Close From Corners", "Iris Close", "Sliding Jaws Vertical", "Falling Columns",
    "Sliding Jaws Horizontal", "Sliding Columns", "Vertical Two Part Slide",
    "Horizontal Two Part Slide", "Sliding Columns From Sides", "Sliding Columns From Up and Bottom",
    "Blinds Slide Right", "Blinds Slide Left",
    // 23..42
    "Unfold From Left", "Unfold From Right", "Unfold From Up", "Unfold From Bottom",
    "Unfold From Up Left", "Unfold From Up Right", "Unfold From Bottom Right",
    "Unfold From Bottom Left", "Unfold From Both Sides", "Unfold From Middle To Sides",
    "Unfold From All Corners", "Unfolding Iris", "Unfolding Vertical Jaws",
    "Unfolding Falling Columns", "Unfolding Horizontal Jaws", "Unfolding Horizontal Columns",
    "Vertical Two Part Unfold", "Horizontal Two Part Unfold", "Unfolding Columns Horizontally",
    "Unfolding Columns Vertically",
    // 43..64
    "Vertical Lines From Sides", "Horizontal Lines From Up And Bottom",
    "Vertical Lines From Left And Back", "Horizontal Lines From Up And Back",
    "Horizontal Lines From Left", "Horizontal Lines From Right", "Horizontal Lines From Left And Back",
    "Horizontal Lines From Right And Back", "Horizontal Lines From Both Sides",
    "Vertical Lines From Up", "Vertical Lines From Bottom", "Vertical Lines From Up And Back",
    "Vertical Lines From Bottom And Back", "Vertical Lines From Up and Bottom",
    "Cross Lines From Bottom Left", "Cross Lines From Up Left", "Cross Lines From Bottom Right",
    "Cross Lines From Up Right", "Sweep From Left", "Sweep From Up", "Download From Left",
    "Download From Up",
    // 65..76
    "Line Drop From Right", "Line Drop From Left", "Line Drop From Bottom", "Line Drop From Up",
    "Box Out", "Box In", "Ellipse Out", "Ellipse In", "Ellipse From Left", "Ellipse From Right",
    "Ellipse From Up", "Ellipse From Bottom",
    // 77..95
    "Diagonal Unfold From Up Left", "Diagonal Unfold From Up Right",
    "Diagonal Unfold From Bottom Right", "Diagonal Unfold From Bottom Left", "Propeller Clockwise",
    "Propeller Counter-Clockwise", "Clock", "Clock Counter-Clockwise", "Chaos Star",
    "Window Washer", "Triangles", "Quarter Clock To Bottom Right",
    "Quarter Counter Clock To Up Left", "Quarter Clock To Up Left",
    "Quarter Counter Clock To Bottom Left", "Diamond In", "Diamond Out",
    "Diagonal Unfold From Corners 1", "Diagonal Unfold From Corners 2",
    // 96..102
    "Random Horizontal Lines", "Random Vertical Lines", "Random Rectangles", "Random Ellipses",
    "Random Large Ellipses", "Sweep From Inside Out", "Sweep From Outside In"};

// Routes an id of 0..108 to its family routine.
void Route(EffectContext& ctx, int id) {
  if (id == 0) PlainCopy(ctx);
  else if (id <= 22) SlideEffect(ctx, id);
  else if (id <= 64) UnfoldEffect(ctx, id - 22);
  else if (id <= 68) LineDropEffect(ctx, id - 64);
  else if (id == 69) BoxOutEffect(ctx);
  else if (id == 70) BoxInEffect(ctx);
  else if (id <= 76) EllipseEffect(ctx, id - 70);
  else if (id <= 95) PolygonEffect(ctx, id - 76);
  else if (id <= 100) RandomPatternEffect(ctx, id - 95);
  else SweepEffect(ctx, id - 100);
}

// Clears InTransition on every way out.
struct InTransitionGuard {
  bool& flag;
  ~InTransitionGuard() { flag = false; }
};

}  // namespace

std::string_view EffectName(int effect_id) {
  if (effect_id < 1 || effect_id > kListedEffects) return {};
  return kNames[static_cast<std::size_t>(effect_id - 1)];
}

EffectContext::EffectContext(Transitions& e, platform::ImageControl& img, const gfx::Bitmap& src,
                             int delay)
    : engine(e), image(img), target(img.Picture()), source(src), width(img.Width()),
      height(img.Height()), step_delay(delay) {
  target.TrackDamage(&damage);
}

void EffectContext::Process() {
  if (!damage.Empty()) {
    image.Invalidate(damage);
    damage = {};
  }
  engine.Pump().ProcessMessages();
}

void EffectContext::SleepAndProcess() {
  engine.Pump().Sleep(step_delay);
  Process();
}

void PlainCopy(EffectContext& ctx) { ctx.target.CopySame(ctx.source, {0, 0, ctx.width, ctx.height}); }

void Transitions::RunTransition(platform::ImageControl& image, const gfx::Bitmap& new_picture,
                                int effect_id, int step_delay, int steps) {
  rng_.Seed(has_fixed_seed_ ? fixed_seed_ : pump_.ClockSeed());
  StopRequested = false;
  InTransition = true;
  TransitionSteps = steps;
  InTransitionGuard guard{InTransition};
  try {
    if (effect_id < 0 || effect_id > kMaxEffectId) effect_id = 1 + rng_.Next(kMaxEffectId);
    last_effect_ = effect_id;
    EffectContext ctx(*this, image, new_picture, step_delay);
    Route(ctx, effect_id);
    PlainCopy(ctx);
    if (!ctx.damage.Empty()) image.Invalidate(ctx.damage);
  } catch (...) {
    // A failing effect leaves the picture as far as it got; the show goes on.
  }
}

}  // namespace gs::transitions
