/*
 * Moves to the next melody, either by counting up or by dealing from the back of a shuffled deck
 * that is refilled only when empty.
 */
#include "music/playlist.h"

#include <utility>

namespace gs::music {

void MelodyPlaylist::Advance(int count, bool shuffle, bool loop, platform::Random& random) {
  if (shuffle) {
    if (MelodyDeck.empty() && !MelodyPlaylistDone) {
      for (int i = 0; i < count; ++i) MelodyDeck.push_back(i);
      for (int j = 0; j < count; ++j)
        std::swap(MelodyDeck[static_cast<std::size_t>(j)],
                  MelodyDeck[static_cast<std::size_t>(random.Next(count))]);
    }
    if (!MelodyDeck.empty()) {
      CurrentMelody = MelodyDeck.back();
      MelodyDeck.pop_back();
      // Set as the last entry is dealt, so the next shuffled call yields -1 instead of refilling
      // the deck.
      if (MelodyDeck.empty() && !loop) MelodyPlaylistDone = true;
    } else {
      CurrentMelody = -1;
    }
    return;
  }
  ++CurrentMelody;
  if (CurrentMelody >= count && loop) CurrentMelody = 0;
}

}  // namespace gs::music
