// A small Windows program the integration test drives the screen saver
// with, under wine: it lists and waits for windows, reads and answers
// message boxes, moves the mouse and presses keys through SendInput, clicks
// buttons, hosts a preview window, and stands in for the browser by
// recording the address it is given.
#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::string ClassOf(HWND w) {
  char name[256] = {};
  GetClassNameA(w, name, sizeof name);
  return name;
}

std::string TextOf(HWND w) {
  char text[1024] = {};
  // WM_GETTEXT works across processes, unlike GetWindowText on controls.
  SendMessageTimeoutA(w, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 2000, nullptr);
  return text;
}

struct Found {
  std::string cls, caption;
  HWND hwnd = nullptr;
};

BOOL CALLBACK FindTop(HWND w, LPARAM lp) {
  auto* f = reinterpret_cast<Found*>(lp);
  if (!IsWindowVisible(w)) return TRUE;
  if (!f->cls.empty() && ClassOf(w) != f->cls) return TRUE;
  if (!f->caption.empty() && TextOf(w) != f->caption) return TRUE;
  f->hwnd = w;
  return FALSE;
}

// How long a verb looks for the window it acts on: found windows answer at
// once, and a machine busy with other builds may take seconds to show one.
constexpr int kFindMs = 10000;

HWND WaitTop(const std::string& cls, const std::string& caption, int timeout_ms) {
  const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(timeout_ms);
  do {
    Found f{cls, caption};
    EnumWindows(FindTop, reinterpret_cast<LPARAM>(&f));
    if (f.hwnd) return f.hwnd;
    Sleep(100);
  } while (GetTickCount64() < end);
  return nullptr;
}

void PrintWindow(HWND w, int depth) {
  RECT r{};
  GetWindowRect(w, &r);
  const LONG_PTR style = GetWindowLongPtrA(w, GWL_STYLE);
  const LONG_PTR ex = GetWindowLongPtrA(w, GWL_EXSTYLE);
  std::printf("%*shwnd=%llu class=%s text=\"%s\" visible=%d rect=%ld,%ld,%ld,%ld style=0x%08llx ex=0x%08llx\n",
              depth * 2, "", static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(w)), ClassOf(w).c_str(),
              TextOf(w).c_str(), IsWindowVisible(w) ? 1 : 0, r.left, r.top, r.right, r.bottom,
              static_cast<unsigned long long>(style), static_cast<unsigned long long>(ex));
}

BOOL CALLBACK ListTop(HWND w, LPARAM) {
  PrintWindow(w, 0);
  return TRUE;
}

struct ButtonSearch {
  std::string text;
  HWND hwnd = nullptr;
};

BOOL CALLBACK FindButton(HWND w, LPARAM lp) {
  auto* s = reinterpret_cast<ButtonSearch*>(lp);
  if (ClassOf(w) == "Button" && TextOf(w) == s->text) {
    s->hwnd = w;
    return FALSE;
  }
  return TRUE;
}

BOOL CALLBACK CollectStatic(HWND w, LPARAM lp) {
  auto* texts = reinterpret_cast<std::vector<std::string>*>(lp);
  if (ClassOf(w) == "Static") {
    const std::string t = TextOf(w);
    if (!t.empty()) texts->push_back(t);
  }
  return TRUE;
}

// The visible controls of a dialog with their texts, as "Class: text".
BOOL CALLBACK ListControls(HWND w, LPARAM) {
  if (IsWindowVisible(w)) std::printf("%s: %s\n", ClassOf(w).c_str(), TextOf(w).c_str());
  return TRUE;
}

struct ChildSearch {
  std::string cls;
  int index = 0;
  HWND hwnd = nullptr;
};

// The index-th visible descendant of a class, in the order of enumeration.
BOOL CALLBACK FindChild(HWND w, LPARAM lp) {
  auto* s = reinterpret_cast<ChildSearch*>(lp);
  if (!IsWindowVisible(w) || ClassOf(w) != s->cls) return TRUE;
  if (s->index-- > 0) return TRUE;
  s->hwnd = w;
  return FALSE;
}

// Every visible descendant of a window as "ctl CLASS ID N LEFT TOP WIDTH
// HEIGHT INSIDE", its rectangle in its parent's client coordinates, N
// counting the controls of the same class and id before it, INSIDE 1 when
// it lies within its parent's client area (nothing of it cut off).
struct Layout {
  std::vector<std::string> seen;
  int outside = 0;
};

BOOL CALLBACK ListLayout(HWND w, LPARAM lp) {
  auto* layout = reinterpret_cast<Layout*>(lp);
  if (!IsWindowVisible(w)) return TRUE;
  const std::string key = ClassOf(w) + " " + std::to_string(GetDlgCtrlID(w));
  int n = 0;
  for (const std::string& s : layout->seen) n += s == key ? 1 : 0;
  layout->seen.push_back(key);
  RECT r{};
  GetWindowRect(w, &r);
  MapWindowPoints(nullptr, GetParent(w), reinterpret_cast<POINT*>(&r), 2);
  RECT parent{};
  GetClientRect(GetParent(w), &parent);
  const bool inside = r.left >= 0 && r.top >= 0 && r.right <= parent.right && r.bottom <= parent.bottom;
  if (!inside) ++layout->outside;
  std::printf("ctl %s %d %ld %ld %ld %ld %d\n", key.c_str(), n, r.left, r.top, r.right - r.left, r.bottom - r.top,
              inside ? 1 : 0);
  return TRUE;
}

void SendKey(WORD vk) {
  INPUT in[2] = {};
  in[0].type = INPUT_KEYBOARD;
  in[0].ki.wVk = vk;
  in[1] = in[0];
  in[1].ki.dwFlags = KEYEVENTF_KEYUP;
  SendInput(2, in, sizeof(INPUT));
}

void ClickAt(int x, int y) {
  SetCursorPos(x, y);
  INPUT in[2] = {};
  in[0].type = INPUT_MOUSE;
  in[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  in[1] = in[0];
  in[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
  SendInput(2, in, sizeof(INPUT));
}

void MoveMouse(int x, int y) {
  INPUT in{};
  in.type = INPUT_MOUSE;
  in.mi.dx = MulDiv(x, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
  in.mi.dy = MulDiv(y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
  in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  SendInput(1, &in, sizeof(INPUT));
}

struct OwnedWindows {
  DWORD pid;
  int count = 0;
};

BOOL CALLBACK CountChild(HWND, LPARAM lp) {
  ++reinterpret_cast<OwnedWindows*>(lp)->count;
  return TRUE;
}

BOOL CALLBACK CountOwned(HWND w, LPARAM lp) {
  auto* owned = reinterpret_cast<OwnedWindows*>(lp);
  DWORD pid = 0;
  GetWindowThreadProcessId(w, &pid);
  if (pid != owned->pid) return TRUE;
  // The media device's own playback window comes and goes with each video.
  const std::string cls = ClassOf(w);
  if (cls == "MCIAVI" || cls == "AVIWnd32") return TRUE;
  ++owned->count;
  EnumChildWindows(w, CountChild, lp);
  return TRUE;
}

// What the process owning the top window CLASS CAPTION holds: its GDI and
// USER objects as the system counts them, its handles, its private bytes
// ("-" for each the system does not say) and the windows it owns (but for
// the media device's).
int Resources(const std::string& cls, const std::string& caption) {
  HWND w = WaitTop(cls, caption, 2000);
  if (!w) return 1;
  DWORD pid = 0;
  GetWindowThreadProcessId(w, &pid);
  HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid);
  if (!process) return 1;
  auto gui = [&](DWORD which) {
    SetLastError(0);
    const DWORD n = GetGuiResources(process, which);
    return n == 0 && GetLastError() != 0 ? std::string("-") : std::to_string(n);
  };
  DWORD handles = 0;
  const bool have_handles = GetProcessHandleCount(process, &handles);
  PROCESS_MEMORY_COUNTERS_EX memory{};
  memory.cb = sizeof memory;
  const bool have_memory =
      GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory), sizeof memory);
  OwnedWindows owned{pid};
  EnumWindows(CountOwned, reinterpret_cast<LPARAM>(&owned));
  // Every process holds handles and private memory: a 0 is a figure the
  // system does not give (wine does not for another process).
  std::printf("gdi=%s user=%s handles=%s private=%s windows=%d\n", gui(GR_GDIOBJECTS).c_str(),
              gui(GR_USEROBJECTS).c_str(), have_handles && handles ? std::to_string(handles).c_str() : "-",
              have_memory && memory.PrivateUsage ? std::to_string(memory.PrivateUsage).c_str() : "-", owned.count);
  CloseHandle(process);
  return 0;
}

int Usage() {
  std::fprintf(stderr,
               "usage: wintest_helper windows | wait-window CLASS CAPTION MS | msgbox CAPTION MS |\n"
               "  where | mouse X Y | cursor X Y | key VK | close CLASS CAPTION | click CLASS CAPTION BUTTON |\n"
               "  press CLASS CAPTION BUTTON | controls CLASS CAPTION MS | rect CLASS CAPTION CHILDCLASS N |\n"
               "  click-at X Y | layout CLASS CAPTION | type CLASS CAPTION CHILDCLASS N TEXT |\n"
               "  preview SCR MS [CLIENT-W CLIENT-H] | record FILE ARG | regcodes SUBKEY NAME | regpath SUBKEY NAME |\n"
               "  resources CLASS CAPTION\n");
  return 2;
}

// Hosts the preview as the Display Properties monitor would: a window whose
// client area is `width` x `height` and whose handle goes to "SCR /p HWND";
// reports the child the saver puts into it and the picture control inside
// that, then destroys the host and reports how the saver ended.
int Preview(const std::string& scr, int timeout_ms, int width, int height) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "GsPreviewHost";
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
  RegisterClassA(&wc);
  RECT frame{0, 0, width, height};
  AdjustWindowRectEx(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0);
  HWND host = CreateWindowExA(0, "GsPreviewHost", "Preview host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50,
                              frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr, wc.hInstance,
                              nullptr);
  RECT host_client{};
  GetClientRect(host, &host_client);
  std::printf("host client w=%ld h=%ld\n", host_client.right, host_client.bottom);
  std::string cmd = "\"" + scr + "\" /p " + std::to_string(reinterpret_cast<UINT_PTR>(host));
  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  std::vector<char> line(cmd.begin(), cmd.end());
  line.push_back('\0');
  if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
    std::printf("preview: cannot start %s\n", scr.c_str());
    return 1;
  }
  HWND child = nullptr;
  const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(timeout_ms);
  while (!child && GetTickCount64() < end) {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
    child = GetWindow(host, GW_CHILD);
    if (!child) Sleep(50);
  }
  // Let the saver finish its set-up before looking.
  for (int i = 0; i < 10; ++i) {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
    Sleep(50);
  }
  int status = 1;
  if (child) {
    RECT r{};
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, host, reinterpret_cast<POINT*>(&r), 2);
    const LONG_PTR style = GetWindowLongPtrA(child, GWL_STYLE);
    std::printf("child parent_ok=%d x=%ld y=%ld w=%ld h=%ld child_style=%d disabled=%d visible=%d\n",
                GetParent(child) == host ? 1 : 0, r.left, r.top, r.right - r.left, r.bottom - r.top,
                (style & WS_CHILD) ? 1 : 0, (style & WS_DISABLED) ? 1 : 0, IsWindowVisible(child) ? 1 : 0);
    // The picture the show draws on, as large as the window's client area.
    ChildSearch image{"GlimmersetImage", 0};
    EnumChildWindows(child, FindChild, reinterpret_cast<LPARAM>(&image));
    RECT ir{};
    if (image.hwnd) GetClientRect(image.hwnd, &ir);
    std::printf("image found=%d w=%ld h=%ld\n", image.hwnd ? 1 : 0, ir.right, ir.bottom);
    status = 0;
  } else {
    std::printf("child none\n");
  }
  DestroyWindow(host);
  const DWORD waited = WaitForSingleObject(pi.hProcess, 10000);
  DWORD code = 0;
  GetExitCodeProcess(pi.hProcess, &code);
  std::printf("saver ended=%d code=%lu\n", waited == WAIT_OBJECT_0 ? 1 : 0, code);
  if (waited != WAIT_OBJECT_0) TerminateProcess(pi.hProcess, 1);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string verb = argv[1];
  auto arg = [&](int i) { return i < argc ? std::string(argv[i]) : std::string(); };
  if (verb == "windows") {
    EnumWindows(ListTop, 0);
    return 0;
  }
  if (verb == "wait-window" && argc >= 5) {
    HWND w = WaitTop(arg(2) == "-" ? "" : arg(2), arg(3) == "-" ? "" : arg(3), std::atoi(argv[4]));
    if (!w) return 1;
    PrintWindow(w, 0);
    return 0;
  }
  if (verb == "msgbox" && argc >= 4) {
    HWND box = WaitTop("#32770", arg(2), std::atoi(argv[3]));
    if (!box) {
      std::printf("no box\n");
      return 1;
    }
    std::vector<std::string> texts;
    EnumChildWindows(box, CollectStatic, reinterpret_cast<LPARAM>(&texts));
    for (const std::string& t : texts) std::printf("text: %s\n", t.c_str());
    ButtonSearch ok{"OK"};
    EnumChildWindows(box, FindButton, reinterpret_cast<LPARAM>(&ok));
    if (ok.hwnd) PostMessageA(ok.hwnd, BM_CLICK, 0, 0);
    else PostMessageA(box, WM_COMMAND, IDOK, 0);
    return 0;
  }
  if (verb == "mouse" && argc >= 4) {
    MoveMouse(std::atoi(argv[2]), std::atoi(argv[3]));
    return 0;
  }
  if (verb == "where") {
    POINT p{};
    GetCursorPos(&p);
    std::printf("%ld %ld\n", p.x, p.y);
    return 0;
  }
  if (verb == "cursor" && argc >= 4) {
    return SetCursorPos(std::atoi(argv[2]), std::atoi(argv[3])) ? 0 : 1;
  }
  if (verb == "key" && argc >= 3) {
    SendKey(static_cast<WORD>(std::strtol(argv[2], nullptr, 0)));
    return 0;
  }
  if (verb == "close" && argc >= 4) {
    HWND w = WaitTop(arg(2) == "-" ? "" : arg(2), arg(3) == "-" ? "" : arg(3), kFindMs);
    if (!w) return 1;
    PostMessageA(w, WM_CLOSE, 0, 0);
    return 0;
  }
  if ((verb == "click" || verb == "press") && argc >= 5) {
    HWND w = WaitTop(arg(2) == "-" ? "" : arg(2), arg(3) == "-" ? "" : arg(3), kFindMs);
    if (!w) return 1;
    ButtonSearch b{arg(4)};
    EnumChildWindows(w, FindButton, reinterpret_cast<LPARAM>(&b));
    if (!b.hwnd) return 1;
    // "press" does not wait for the click to be handled: a button that opens
    // a modal window would hold a sent message until that window closes.
    if (verb == "press") PostMessageA(b.hwnd, BM_CLICK, 0, 0);
    else SendMessageA(b.hwnd, BM_CLICK, 0, 0);
    return 0;
  }
  if (verb == "rect" && argc >= 6) {
    HWND w = WaitTop(arg(2) == "-" ? "" : arg(2), arg(3) == "-" ? "" : arg(3), kFindMs);
    if (!w) return 1;
    ChildSearch c{arg(4), std::atoi(argv[5])};
    EnumChildWindows(w, FindChild, reinterpret_cast<LPARAM>(&c));
    if (!c.hwnd) return 1;
    RECT r{};
    GetWindowRect(c.hwnd, &r);
    std::printf("%ld %ld %ld %ld\n", r.left, r.top, r.right, r.bottom);
    return 0;
  }
  if (verb == "type" && argc >= 7) {
    // Empties the field, then types into it a character at a time, as the
    // keyboard would: the field's own filters see every character.
    HWND w = WaitTop(arg(2) == "-" ? "" : arg(2), arg(3) == "-" ? "" : arg(3), kFindMs);
    if (!w) return 1;
    ChildSearch c{arg(4), std::atoi(argv[5])};
    EnumChildWindows(w, FindChild, reinterpret_cast<LPARAM>(&c));
    if (!c.hwnd) return 1;
    SendMessageA(c.hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(""));
    for (const char ch : arg(6)) SendMessageA(c.hwnd, WM_CHAR, static_cast<unsigned char>(ch), 1);
    char text[64] = {};
    GetWindowTextA(c.hwnd, text, sizeof text);
    std::printf("%s\n", text);
    return 0;
  }
  if (verb == "click-at" && argc >= 4) {
    ClickAt(std::atoi(argv[2]), std::atoi(argv[3]));
    return 0;
  }
  if (verb == "controls" && argc >= 5) {
    HWND w = WaitTop(arg(2) == "-" ? "" : arg(2), arg(3) == "-" ? "" : arg(3), std::atoi(argv[4]));
    if (!w) return 1;
    PrintWindow(w, 0);
    EnumChildWindows(w, ListControls, 0);
    return 0;
  }
  if (verb == "regcodes" && argc >= 4) {
    // The bytes of a current-user value as numbers, so that texts holding
    // control characters can be compared exactly.
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, argv[2], 0, KEY_READ, &key) != ERROR_SUCCESS) return 1;
    DWORD type = 0;
    BYTE data[4096] = {};
    DWORD size = sizeof data;
    const LONG rc = RegQueryValueExA(key, argv[3], nullptr, &type, data, &size);
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS) return 1;
    std::printf("type=%lu codes=", type);
    for (DWORD i = 0; i < size; ++i) std::printf(i ? ",%u" : "%u", data[i]);
    std::printf("\n");
    return 0;
  }
  if (verb == "preview" && argc >= 4)
    return Preview(arg(2), std::atoi(argv[3]), argc >= 6 ? std::atoi(argv[4]) : 152, argc >= 6 ? std::atoi(argv[5]) : 112);
  if (verb == "layout" && argc >= 4) {
    HWND w = WaitTop(arg(2) == "-" ? "" : arg(2), arg(3) == "-" ? "" : arg(3), kFindMs);
    if (!w) return 1;
    RECT client{};
    GetClientRect(w, &client);
    std::printf("client %ld %ld\n", client.right, client.bottom);
    Layout layout;
    EnumChildWindows(w, ListLayout, reinterpret_cast<LPARAM>(&layout));
    std::printf("outside %d\n", layout.outside);
    return 0;
  }
  if (verb == "regpath" && argc >= 4) {
    // A current-user string value read with the wide call and printed as
    // UTF-8, so that a path outside the ANSI code page can be compared.
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, argv[2], 0, KEY_READ, &key) != ERROR_SUCCESS) return 1;
    const std::wstring name(argv[3], argv[3] + std::strlen(argv[3]));
    DWORD type = 0;
    wchar_t data[2048] = {};
    DWORD size = sizeof data - sizeof(wchar_t);
    const LONG rc = RegQueryValueExW(key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS || type != REG_SZ) return 1;
    char utf8[8192] = {};
    WideCharToMultiByte(CP_UTF8, 0, data, -1, utf8, sizeof utf8 - 1, nullptr, nullptr);
    std::printf("%s\n", utf8);
    return 0;
  }
  if (verb == "resources" && argc >= 4) return Resources(arg(2) == "-" ? "" : arg(2), arg(3) == "-" ? "" : arg(3));
  if (verb == "record" && argc >= 4) {
    FILE* f = std::fopen(argv[2], "ab");
    if (!f) return 1;
    std::fprintf(f, "%s\n", argv[3]);
    std::fclose(f);
    return 0;
  }
  return Usage();
}
