/*
 * Moves the user's settings between SaverSettings and the panel's controls, bounds the numbers
 * those controls may hold, and plays the effect demo. FillPanel and SettingsFromPanel are
 * counterparts, so a field added to one needs its line in the other. The demo works by flags:
 * Click records a request and asks the running effect to stop, and Tick starts the next one once
 * that effect has ended.
 */
#include "settings/config_panel.h"

#include <algorithm>

#include "settings/effect_list.h"

namespace gs::settings {
namespace {

constexpr int kDemoWidth = 119;
constexpr int kDemoHeight = 95;

// A diagonal band pattern over a base colour, so the two pictures differ
// clearly in every part of the small image.
gfx::Bitmap DemoPicture(gfx::Pixel base, gfx::Pixel band) {
  gfx::Bitmap b(kDemoWidth, kDemoHeight);
  // Bands follow the sum x + y and return every 36 steps: sums 0 to 11 take band, 12 to 35 take
  // base, 36 to 47 take band again.
  for (int y = 0; y < kDemoHeight; ++y)
    for (int x = 0; x < kDemoWidth; ++x) b.At(x, y) = ((x + y) / 12) % 3 == 0 ? band : base;
  return b;
}

}  // namespace

int ClampSeconds(long long seconds) { return static_cast<int>(std::clamp(seconds, 1LL, 60LL)); }

int ClampEffectSpeed(long long position) { return static_cast<int>(std::clamp(position, 1LL, 10LL)); }

int SecondsFromText(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return 1;
  long long value = 0;
  for (const char c : text) {
    // A blank or a second sign inside the text, as in "1 5" or "--5", makes it no number.
    if (c < '0' || c > '9') return 1;
    // However many digits follow, the number is out of range by now.
    if (value < 1000) value = value * 10 + (c - '0');
  }
  // A value of 999 still takes one more digit, so it stops at 9999 at most: "99999" gives 9999 and
  // then 60, "-5" gives -5 and then 1.
  return ClampSeconds(negative ? -value : value);
}

gfx::Bitmap DemoPicture1() { return DemoPicture(gfx::Rgb(30, 60, 200), gfx::Rgb(120, 170, 255)); }
gfx::Bitmap DemoPicture2() { return DemoPicture(gfx::Rgb(120, 70, 30), gfx::Rgb(200, 150, 90)); }

std::vector<std::string> EffectListNames() {
  std::vector<std::string> names;
  for (int id = 1; id <= kEffectListSize; ++id) names.emplace_back(transitions::EffectName(id));
  return names;
}

void FillPanel(platform::ConfigPanel& panel, const SaverSettings& s) {
  panel.SetSeconds(s.Seconds);
  panel.SetImageOrder(s.DisplayOrder);
  panel.SetDesktopStart(s.DesktopStart);
  panel.SetDisplayMode(s.Stretch);
  panel.SetEffectSpeed(s.EffectSpeed);
  std::vector<bool> checks(kEffectListSize, false);
  ChecksFromEffectList(s.Effect, checks);
  panel.SetEffectChecks(checks);
  panel.SetLoop(s.Loop);
  panel.SetShuffle(s.ShuffleMelody);
  panel.SetMute(s.Mute);
}

SaverSettings SettingsFromPanel(platform::ConfigPanel& panel) {
  SaverSettings s;
  s.Seconds = panel.Seconds();
  s.Stretch = panel.DisplayMode();
  s.DisplayOrder = panel.ImageOrder();
  s.DesktopStart = panel.DesktopStart();
  s.Loop = panel.Loop();
  s.Mute = panel.Mute();
  s.ShuffleMelody = panel.Shuffle();
  s.Effect = EffectListFromChecks(panel.EffectChecks());
  s.EffectSpeed = panel.EffectSpeed();
  return s;
}

EffectDemo::EffectDemo(platform::ConfigPanel& panel, transitions::Transitions& transitions)
    : panel_(panel), transitions_(transitions), picture1_(DemoPicture1()), picture2_(DemoPicture2()) {}

void EffectDemo::Start() { transitions_.RunTransition(panel_.DemoImage(), picture2_, 0, 0, 0); }

void EffectDemo::Click() {
  transitions_.StopRequested = true;
  DemoRequested = true;
}

void EffectDemo::Tick() {
  if (transitions_.InTransition || !DemoRequested) return;
  const int selected = panel_.SelectedEffect();
  if (selected < 0) return;
  // Cleared before the effect runs, so that a click arriving meanwhile sets a new request for a
  // later tick to find.
  DemoRequested = false;
  // List positions count from 0 and effect ids from 1, hence selected + 1. The pictures alternate,
  // beginning with picture1_ over the picture2_ that Start put up.
  transitions_.RunTransition(panel_.DemoImage(), DemoToggle ? picture2_ : picture1_, selected + 1, 50, 32);
  DemoToggle = !DemoToggle;
}

}  // namespace gs::settings
