/*
 * Keeps the state of the main window and the video panel as flags, and logs each change so that a
 * test can see where it falls among other services' calls.
 */
#include "support/fake_window.h"

namespace gs::platform {

void FakeWindow::Show() {
  visible = true;
  loop_.log.push_back("window.show");
}

void FakeWindow::Hide() {
  visible = false;
  loop_.log.push_back("window.hide");
}

void FakeWindow::Destroy() {
  // The visible flag stays as it was.
  destroyed = true;
  loop_.log.push_back("window.destroy");
}

void FakeWindow::DrawImageText(int x, int y, const std::string& text) {
  // The position is kept only here; the log line has the text alone.
  texts.push_back({x, y, text});
  loop_.log.push_back("text " + text);
}

void FakeVideoPanel::Show() {
  visible = true;
  loop_.log.push_back("panel.show");
}

void FakeVideoPanel::Hide() {
  visible = false;
  loop_.log.push_back("panel.hide");
}

}  // namespace gs::platform
