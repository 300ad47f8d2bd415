#include "slideshow/order.h"

#include <utility>

namespace gs::slideshow {

void ChooseNext(int count, int order, int& current, std::vector<int>& deck, platform::Random& random) {
  if (count <= 0) return;
  const int last = current;
  // An order this version does not know (the panel writes -1 back for one)
  // plays as sequential rather than showing nothing.
  if (order != kRandom && order != kMixed) order = kSequential;
  switch (order) {
    case kSequential:
      current = (current + 1) % count;
      break;
    case kRandom:
      do current = random.Next(count);
      while (count >= 2 && current == last);
      break;
    case kMixed:
      if (deck.empty()) {
        deck.resize(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) deck[static_cast<std::size_t>(i)] = i;
        // At least 3n + 1 transpositions, then go on until the pass cannot
        // start with the picture just shown.
        for (long long made = 1;; ++made) {
          const int a = random.Next(count);
          const int b = random.Next(count);
          std::swap(deck[static_cast<std::size_t>(a)], deck[static_cast<std::size_t>(b)]);
          if (count < 2) break;
          if (made > 3LL * count && deck.back() != last) break;
        }
      }
      current = deck.back();
      deck.pop_back();
      break;
    default:
      break;
  }
}

}  // namespace gs::slideshow
