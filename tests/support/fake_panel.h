/*
 * Holds the state of the configuration panel and the About window in public members, which the
 * core reaches through the interfaces and a test reads or changes directly. The panel's setters
 * limit some numbers on the way in; a test that writes a member bypasses those limits. ShowModal
 * does not wait: what a user would do while the window is up has to happen in its hook.
 */
#pragma once
// The configuration panel and the About window, as plain values.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "settings/config_panel.h"
#include "support/fake_image.h"
#include "support/fake_loop.h"

namespace gs::platform {

struct FakePanel : ConfigPanel {
  FakePanel() : demo(119, 95) {}
  // The controls keep the limits every platform's panel takes from the core.
  void SetSeconds(int s) override { seconds = settings::ClampSeconds(s); }
  int Seconds() override { return seconds; }
  // An index outside 0 to 2 is not moved to the nearest one: 3 is read back as -1.
  void SetImageOrder(int i) override { image_order = (i >= 0 && i <= 2) ? i : -1; }
  int ImageOrder() override { return image_order; }
  void SetDisplayMode(int i) override { display_mode = (i >= 0 && i <= 2) ? i : -1; }
  int DisplayMode() override { return display_mode; }
  void SetDesktopStart(bool c) override { desktop = c; }
  bool DesktopStart() override { return desktop; }
  void SetEffectSpeed(int p) override { speed = settings::ClampEffectSpeed(p); }
  int EffectSpeed() override { return speed; }
  // Leaves the checks alone, so names and checks have the same length only if the caller sets both
  // to match.
  void SetEffectNames(const std::vector<std::string>& n) override { names = n; }
  void SetEffectChecks(const std::vector<bool>& c) override { checks = c; }
  std::vector<bool> EffectChecks() override { return checks; }
  // The panel has no setter for this: a test picks an effect by writing `selected`, which starts
  // at -1.
  int SelectedEffect() override { return selected; }
  void SetLoop(bool c) override { loop = c; }
  bool Loop() override { return loop; }
  void SetShuffle(bool c) override { shuffle = c; }
  bool Shuffle() override { return shuffle; }
  void SetMute(bool c) override { mute = c; }
  bool Mute() override { return mute; }
  void SetWebsiteVisible(bool v) override { website_visible = v; }
  ImageControl& DemoImage() override { return demo; }

  int seconds = 5, image_order = 0, display_mode = 0, speed = 4, selected = -1;
  bool desktop = false, loop = true, shuffle = false, mute = false, website_visible = true;
  std::vector<std::string> names;
  std::vector<bool> checks;
  FakeImageControl demo;
};

struct FakeAbout : AboutBox {
  explicit FakeAbout(FakeLoop& loop) : loop_(loop) {}
  void SetTitleCaption(const std::string& c) override { title = c; }
  void SetTextCaption(const std::string& c) override { text = c; }
  void SetLinkCaption(const std::string& c) override { link = c; }
  void SetLinkVisible(bool v) override { link_visible = v; }
  // Differs from the main window's 0x1000 and the video panel's 0x2000, so a recorded handle tells
  // which window was meant.
  WindowHandle Handle() override { return 0x3000; }
  void ShowModal() override {
    // Counted and logged before the hook runs, so the hook already sees this call. Without a hook
    // the window closes at once.
    ++shown;
    loop_.log.push_back("about.modal");
    if (on_modal) on_modal();
  }

  // A caption that is never set keeps its text from here.
  std::string title = "Screen Saver", text = "Created by Unknown Author", link = "Created with Glimmerset 2";
  bool link_visible = true;
  int shown = 0;
  std::function<void()> on_modal;  // runs while the window is up

 private:
  FakeLoop& loop_;
};

}  // namespace gs::platform
