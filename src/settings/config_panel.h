#pragma once
// The configuration panel's logic: showing the settings in its controls,
// reading them back, and the effect demo that plays the clicked effect.
#include <string>
#include <string_view>
#include <vector>

#include "gfx/bitmap.h"
#include "platform/platform.h"
#include "settings/settings.h"
#include "transitions/transitions.h"

namespace gs::settings {

// The limits of the panel's controls, the same on every platform. The
// seconds field holds 1..60: a number outside is brought to the nearer
// bound, and text that is not a number counts as 1. The speed slider holds
// 1..10.
int ClampSeconds(long long seconds);
int SecondsFromText(std::string_view text);
int ClampEffectSpeed(long long position);

// The two demo pictures ImgPT1 (mostly blue) and ImgPT2 (mostly brown),
// 119 x 95.
gfx::Bitmap DemoPicture1();
gfx::Bitmap DemoPicture2();

// The names of the listed effects 1..102, in list order.
std::vector<std::string> EffectListNames();

// Shows `s` in the controls, in the order the panel is filled; the
// controls keep their own limits. An effect list naming an item that does
// not exist throws EffectListError.
void FillPanel(platform::ConfigPanel& panel, const SaverSettings& s);

// The nine values as the controls hold them now.
SaverSettings SettingsFromPanel(platform::ConfigPanel& panel);

// The effect demo in the panel's small image.
class EffectDemo {
 public:
  EffectDemo(platform::ConfigPanel& panel, transitions::Transitions& transitions);
  // Puts the second demo picture on the demo image at once.
  void Start();
  // lbEffectsClick: stop a running demo after its step and ask for a new one.
  void Click();
  // tmrPreviewTransTimer.
  void Tick();

  bool DemoRequested = false;
  bool DemoToggle = false;

 private:
  platform::ConfigPanel& panel_;
  transitions::Transitions& transitions_;
  gfx::Bitmap picture1_;
  gfx::Bitmap picture2_;
};

}  // namespace gs::settings
