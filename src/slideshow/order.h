#pragma once
// Which picture comes next: sequential, random or mixed order.
#include <vector>

#include "platform/random.h"

namespace gs::slideshow {

enum DisplayOrder { kSequential = 0, kRandom = 1, kMixed = 2 };

// Moves `current` on to the next picture of `count`. Random never repeats
// the previous picture when there are two or more; mixed deals every picture
// once per pass from `deck` (used from its end) and never starts a pass with
// the picture shown last. Another order, or no pictures, changes nothing.
void ChooseNext(int count, int order, int& current, std::vector<int>& deck, platform::Random& random);

}  // namespace gs::slideshow
