// The melody order rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "music/playlist.h"

namespace gs::music {
namespace {

// Returns the melody chosen by each of `steps` advances of a fresh list, with -1 where the list
// has no valid melody. The fixed default seed makes shuffled runs repeatable.
std::vector<int> Play(int count, bool shuffle, bool loop, int steps, std::uint64_t seed = 3) {
  platform::Random r(seed);
  MelodyPlaylist list;
  if (shuffle) list.CurrentMelody = 0;
  std::vector<int> out;
  for (int i = 0; i < steps; ++i) {
    // The result is recorded after the advance, so the starting melody itself is not in the
    // output; stored order therefore begins with 1.
    list.Advance(count, shuffle, loop, r);
    out.push_back(list.Valid(count) ? list.CurrentMelody : -1);
  }
  return out;
}

TEST(MelodyPlaylist, StoredOrderOnceOrRepeated) {
  EXPECT_EQ(Play(3, false, true, 5), (std::vector<int>{1, 2, 0, 1, 2}));
  // Once past the last melody without looping, a further advance does not start the list again.
  EXPECT_EQ(Play(3, false, false, 4), (std::vector<int>{1, 2, -1, -1}));
}

TEST(MelodyPlaylist, ShuffledPassesAndTheEndOfTheList) {
  auto once = Play(3, true, false, 5);
  // The order within a pass depends on the seed, so the pass is sorted and only its contents are
  // compared.
  std::vector<int> pass(once.begin(), once.begin() + 3);
  std::sort(pass.begin(), pass.end());
  EXPECT_EQ(pass, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(once[3], -1);
  EXPECT_EQ(once[4], -1);
  auto looped = Play(3, true, true, 6);
  std::vector<int> second(looped.begin() + 3, looped.end());
  std::sort(second.begin(), second.end());
  EXPECT_EQ(second, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(Play(0, true, true, 2), (std::vector<int>{-1, -1}));
}

TEST(MelodyPlaylist, EveryMelodyStartsAShuffledPassForSomeSeed) {
  std::vector<int> starts(2, 0);
  for (std::uint64_t seed = 1; seed <= 64; ++seed) {
    const auto order = Play(2, true, true, 8, seed);
    // Each seed gives 8 steps, four passes of two, whose first melodies are at 0, 2, 4 and 6.
    for (std::size_t pass = 0; pass < order.size(); pass += 2) ++starts[static_cast<std::size_t>(order[pass])];
  }
  // 256 passes: a fair shuffle starts about half of them with each melody.
  EXPECT_GT(starts[0], 64);
  EXPECT_GT(starts[1], 64);
}

}  // namespace
}  // namespace gs::music
