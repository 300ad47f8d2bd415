/*
 * Records system calls instead of making them, mostly as lines in the loop's log, so their order
 * across services can be checked. What the calls return comes from members a test fills
 * beforehand, such as the monitors, the desktop picture and the password answers. The hooks run
 * inside the call, after its log line.
 */
#include "support/fake_shell.h"

#include "gfx/canvas.h"

namespace gs::platform {

void FakeShell::OpenDefault(const std::string& target, WindowHandle owner) {
  opened.push_back({target, owner});
  loop_.log.push_back("shell.open " + target);
}

std::vector<gfx::Rect> FakeShell::Monitors() {
  if (monitors.empty()) return {{0, 0, screen_width, screen_height}};
  return monitors;
}

void FakeShell::CaptureDesktop(gfx::Bitmap& into) {
  ++captures;
  // Takes a piece of the screen's size from the top left of the picture in `desktop`, which the
  // test must supply.
  gfx::Canvas(into).Copy(0, 0, desktop, {0, 0, screen_width, screen_height});
}

void FakeShell::ApplyDesktopWallpaper() {
  ++wallpaper_applied;
  loop_.log.push_back("wallpaper.apply");
}

void FakeSaver::ShowCursor(bool s) {
  // Goes below zero when hides outnumber shows: one hide from the start gives -1.
  cursor_count += s ? 1 : -1;
  loop_.log.push_back(s ? "cursor.show" : "cursor.hide");
}

void FakeSaver::PrepareFullScreen(bool m, bool b, bool t) {
  // Maximize, borderless and on top, in that order: true, false, true logs "fullscreen M-T".
  loop_.log.push_back(std::string("fullscreen ") + (m ? "M" : "-") + (b ? "B" : "-") + (t ? "T" : "-"));
  if (on_prepare) on_prepare();
}

void FakeSaver::CoverMonitors(const std::vector<gfx::Rect>& areas) {
  // Replaces the earlier covers, so an empty list takes them all down.
  covers = areas;
  loop_.log.push_back("cover-monitors " + std::to_string(areas.size()));
}

void FakeSaver::EmbedPreview(WindowHandle parent, bool s) {
  // Handles are logged in decimal: 0x1000 with screen size gives "embed 4096 screen".
  loop_.log.push_back("embed " + std::to_string(parent) + (s ? " screen" : ""));
}

void FakeSaver::SetDisplayPropertiesEnabled(bool e, bool f) {
  loop_.log.push_back(std::string("display-properties ") + (e ? "on" : "off") + (f ? " front" : ""));
}

bool FakeSaver::ChangePassword(WindowHandle parent) {
  loop_.log.push_back("change-password " + std::to_string(parent));
  return true;
}

PasswordCheck FakeSaver::VerifyScreenSavePassword(WindowHandle owner) {
  loop_.log.push_back("verify-password " + std::to_string(owner));
  // Runs before the answers are read, so the hook can still queue the answer to this very call.
  if (on_verify) on_verify();
  if (answers.empty()) return PasswordCheck::Accepted;
  auto a = answers.front();
  answers.pop_front();
  return a;
}

}  // namespace gs::platform
