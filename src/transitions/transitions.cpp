/*
 * Plays one transition by finding the effect's catalogue row, running its family's routine and
 * then copying the whole picture, so a stopped or shortened effect still ends complete. Drawing
 * gathers damage in the context, and each step passes it to the control before pumping messages.
 */
#include "transitions/transitions.h"

#include "transitions/catalogue.h"
#include "transitions/effect.h"

namespace gs::transitions {

namespace {

// Every row's id is its index, so an id finds its row directly.
constexpr bool IdsAreIndexes() {
  for (std::size_t i = 0; i < kEffects.size(); ++i)
    if (kEffects[i].id != static_cast<int>(i)) return false;
  return true;
}
// Lookups index the table by id without searching, so a misplaced row must fail the build.
static_assert(IdsAreIndexes() && kEffects.size() == kMaxEffectId + 1);

void Route(EffectContext& ctx, const EffectRow& row) {
  switch (row.family) {
    case Family::Plain: PlainCopy(ctx); break;
    case Family::Slide: SlideEffect(ctx, row.variant); break;
    case Family::Unfold: UnfoldEffect(ctx, row.variant); break;
    case Family::LineDrop: LineDropEffect(ctx, row.variant); break;
    case Family::BoxOut: BoxOutEffect(ctx); break;
    case Family::BoxIn: BoxInEffect(ctx); break;
    case Family::Ellipse: EllipseEffect(ctx, row.variant); break;
    case Family::Polygon: PolygonEffect(ctx, row.variant); break;
    case Family::RandomPattern: RandomPatternEffect(ctx, row.variant); break;
    case Family::Sweep: SweepEffect(ctx, row.variant); break;
  }
}

// Clears InTransition on every way out.
struct InTransitionGuard {
  bool& flag;
  ~InTransitionGuard() { flag = false; }
};

}  // namespace

std::string_view EffectName(int effect_id) {
  // Ids 0 and 103 to 108 have rows too, but give an empty name here.
  if (effect_id < 1 || effect_id > kListedEffects) return {};
  return kEffects[static_cast<std::size_t>(effect_id)].name;
}

std::string_view EffectCaption(int effect_id) {
  if (effect_id < 0 || effect_id > kMaxEffectId) return {};
  return kEffects[static_cast<std::size_t>(effect_id)].name;
}

EffectContext::EffectContext(Transitions& e, platform::ImageControl& img, const gfx::Bitmap& src,
                             int delay)
    : engine(e), image(img), target(img.Picture()), source(src), width(img.Width()),
      height(img.Height()), step_delay(delay) {
  // The canvas gets this member's address, so the context must stay where it was built.
  target.TrackDamage(&damage);
}

void EffectContext::Process() {
  if (!damage.Empty()) {
    image.Invalidate(damage);
    damage = {};
  }
  // Handlers run in here may set StopRequested, which effect loops test before their next step.
  engine.Pump().ProcessMessages();
}

void EffectContext::SleepAndProcess() {
  engine.Pump().Sleep(step_delay);
  Process();
}

void PlainCopy(EffectContext& ctx) { ctx.target.CopySame(ctx.source, {0, 0, ctx.width, ctx.height}); }

void Transitions::RunTransition(platform::ImageControl& image, const gfx::Bitmap& new_picture,
                                int effect_id, int step_delay, int steps) {
  // Reseeding restarts the sequence on each call, also for a generator lent by the caller.
  rng_.Seed(has_fixed_seed_ ? fixed_seed_ : pump_.ClockSeed());
  // A stop requested before this call is dropped.
  StopRequested = false;
  InTransition = true;
  TransitionSteps = steps;
  InTransitionGuard guard{InTransition};
  try {
    // An id such as -1 or 109 asks for a random effect, drawn after seeding so that a fixed seed
    // repeats it.
    if (effect_id < 0 || effect_id > kMaxEffectId) effect_id = 1 + rng_.Next(kMaxEffectId);
    last_effect_ = effect_id;
    EffectContext ctx(*this, image, new_picture, step_delay);
    Route(ctx, kEffects[static_cast<std::size_t>(effect_id)]);
    PlainCopy(ctx);
    // Only invalidates: no messages are pumped after the final copy.
    if (!ctx.damage.Empty()) image.Invalidate(ctx.damage);
  } catch (...) {
    // A failing effect leaves the picture as far as it got; the show goes on.
  }
}

}  // namespace gs::transitions
