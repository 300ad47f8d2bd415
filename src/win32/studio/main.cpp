// glimmerset-studio.exe: makes and edits Glimmerset savers in a window.
//   glimmerset-studio [FILE...]   savers open; pictures, videos and melodies
//                                 start a new saver with them
#include <windows.h>

#include <commctrl.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "win32/studio/studio_window.h"
#include "win32/utf8.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
  INITCOMMONCONTROLSEX controls{};
  controls.dwSize = sizeof controls;
  controls.dwICC = ICC_TAB_CLASSES | ICC_BAR_CLASSES | ICC_UPDOWN_CLASS | ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES |
                   ICC_PROGRESS_CLASS;
  InitCommonControlsEx(&controls);

  // The command line as the system passed it, in UTF-16: Explorer's "Open
  // with" quotes each file, whatever language its name is in.
  std::vector<std::string> files;
  int argc = 0;
  if (LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc)) {
    bool options_end = false;
    for (int i = 1; i < argc; ++i) {
      const std::wstring arg = argv[i];
      if (!options_end && arg == L"--") {
        options_end = true;
        continue;
      }
      try {
        files.push_back(gs::win32::NarrowToUtf8(arg));
      } catch (const gs::win32::EncodingError&) {
        // Not a name any file can have.
      }
    }
    LocalFree(argv);
  }

  gs::win32::studio::StudioWindow window(instance);
  if (!window.Hwnd()) return 1;
  ShowWindow(window.Hwnd(), show);
  UpdateWindow(window.Hwnd());
  window.OpenArguments(files);

  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (window.PreTranslate(message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return static_cast<int>(message.wParam);
}
