#pragma once
// The order of the melodies: stored order or shuffled passes, once or
// repeated.
#include <vector>

#include "platform/random.h"

namespace gs::music {

struct MelodyPlaylist {
  int CurrentMelody = 0;  // playing or last played; -1 for none
  std::vector<int> MelodyDeck;  // the rest of the shuffled pass, used from its end
  bool MelodyPlaylistDone = false;  // shuffled pass used up with Loop off

  bool Valid(int count) const { return CurrentMelody >= 0 && CurrentMelody < count; }
  // Moves CurrentMelody on to the melody that plays next; it is outside
  // 0..count-1 when none does.
  void Advance(int count, bool shuffle, bool loop, platform::Random& random);
};

}  // namespace gs::music
