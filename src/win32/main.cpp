// The screen saver's program body.
#include <windows.h>
#include <commctrl.h>

#include "shell/saver.h"
#include "win32/win_platform.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  INITCOMMONCONTROLSEX controls{};
  controls.dwSize = sizeof controls;
  controls.dwICC = ICC_TAB_CLASSES | ICC_BAR_CLASSES | ICC_UPDOWN_CLASS | ICC_LISTVIEW_CLASSES |
                   ICC_STANDARD_CLASSES | ICC_LINK_CLASS;
  InitCommonControlsEx(&controls);
  gs::win32::WinPlatform platform(instance);
  // The saver is built on the platform and declared after it, so it is destroyed first. Start
  // comes before Run, which doesn't return until the message loop ends.
  gs::shell::Saver saver(platform);
  saver.Start();
  platform.Run();
  return 0;
}
