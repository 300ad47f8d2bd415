// Effects 65..108 are not animated yet: their routines return at once and
// the dispatcher's final full draw shows the new picture.
#include "transitions/effect.h"

namespace gs::transitions {

void LineDropEffect(EffectContext&, int) {}
void BoxOutEffect(EffectContext&) {}
void BoxInEffect(EffectContext&) {}
void EllipseEffect(EffectContext&, int) {}
void PolygonEffect(EffectContext&, int) {}
void RandomPatternEffect(EffectContext&, int) {}
void SweepEffect(EffectContext&, int) {}

}  // namespace gs::transitions
