// High-DPI screens: the player's manifest declares per-monitor awareness,
// and the settings panel and the About window lay themselves out afresh
// when their window moves to a monitor of another DPI.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "win32/about_window.h"
#include "win32/config_dialog.h"
#include "win32/dpi.h"
#include "win32/message_loop.h"
#include "win32/resource.h"
#include "win32/window.h"
#include "win32/window_support.h"

namespace gs::win32 {
namespace {

using testing::Descendants;
using testing::Placed;

// --- the manifest of the built player -------------------------------------------

// A path the build gives as a Unix path under wine is reached through the
// drive that maps the Unix root.
std::string WindowsPath(std::string path) {
  if (!path.empty() && path[0] == '/') path = "Z:" + path;
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

std::string EmbeddedManifest(const std::string& file) {
  HMODULE module = LoadLibraryExA(file.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  if (!module) module = LoadLibraryExA(file.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (!module) return {};
  std::string text;
  if (HRSRC res = FindResourceA(module, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24))) {
    HGLOBAL loaded = LoadResource(module, res);
    const auto* bytes = static_cast<const char*>(LockResource(loaded));
    if (bytes) text.assign(bytes, SizeofResource(module, res));
  }
  FreeLibrary(module);
  return text;
}

// The elements of an XML text as paths of "name[xmlns]" from the root, with
// their text; fails on tags that do not pair up.
struct Element {
  std::string path;
  std::string text;
};

std::string Attribute(const std::string& tag, const std::string& name) {
  const std::string key = " " + name + "=\"";
  const std::size_t at = tag.find(key);
  if (at == std::string::npos) return {};
  const std::size_t from = at + key.size();
  return tag.substr(from, tag.find('"', from) - from);
}

bool Elements(const std::string& xml, std::vector<Element>& out) {
  std::vector<std::string> stack;
  std::size_t i = 0;
  while ((i = xml.find('<', i)) != std::string::npos) {
    const std::size_t end = xml.find('>', i);
    if (end == std::string::npos) return false;
    std::string tag = xml.substr(i + 1, end - i - 1);
    i = end + 1;
    if (tag.empty() || tag[0] == '?' || tag[0] == '!') continue;
    if (tag[0] == '/') {
      const std::string name = tag.substr(1);
      if (stack.empty() || stack.back().substr(0, stack.back().find('[')) != name) return false;
      stack.pop_back();
      continue;
    }
    const bool empty = tag.back() == '/';
    if (empty) tag.pop_back();
    const std::string name = tag.substr(0, tag.find_first_of(" \t\r\n"));
    const std::string ns = Attribute(tag, "xmlns");
    std::string path;
    for (const std::string& s : stack) path += s + "/";
    path += name + (ns.empty() ? "" : "[" + ns + "]");
    // The text up to the next tag: the manifest's values hold no markup.
    const std::string text = empty ? "" : xml.substr(i, xml.find('<', i) - i);
    out.push_back({path, text});
    if (!empty) stack.push_back(name + (ns.empty() ? "" : "[" + ns + "]"));
  }
  return stack.empty();
}


const char kAsmV1[] = "urn:schemas-microsoft-com:asm.v1";
const char kAsmV3[] = "urn:schemas-microsoft-com:asm.v3";

TEST(PlayerManifest, DeclaresPerMonitorV2AwarenessWithFallbacks) {
  const std::string manifest = EmbeddedManifest(WindowsPath(GS_PLAYER_FILE));
  ASSERT_FALSE(manifest.empty()) << "no manifest resource in " << GS_PLAYER_FILE;
  std::vector<Element> elements;
  ASSERT_TRUE(Elements(manifest, elements)) << "tags do not pair up:\n" << manifest;
  std::map<std::string, std::vector<std::string>> by_path;
  for (const Element& e : elements) by_path[e.path].push_back(e.text);

  const std::string settings =
      std::string("assembly[") + kAsmV1 + "]/application[" + kAsmV3 + "]/windowsSettings/";
  struct Want {
    std::string path, text;
  };
  const Want wants[] = {
      // Windows 10 1703 and later: per monitor, version 2; 1607: per monitor.
      {settings + "dpiAwareness[http://schemas.microsoft.com/SMI/2016/WindowsSettings]", "PerMonitorV2, PerMonitor"},
      // Windows 8.1 and the first Windows 10: per monitor; Vista and 7: aware.
      {settings + "dpiAware[http://schemas.microsoft.com/SMI/2005/WindowsSettings]", "true/pm"},
  };
  for (const Want& w : wants) {
    ASSERT_EQ(by_path.count(w.path), 1u) << w.path << " missing in\n" << manifest;
    ASSERT_EQ(by_path[w.path].size(), 1u) << w.path;
    EXPECT_EQ(by_path[w.path][0], w.text) << w.path;
  }
  // Windows 10 and 11 are named as supported, so that the system gives the
  // program their behaviour rather than an older one's.
  const std::string os = std::string("assembly[") + kAsmV1 +
                         "]/compatibility[urn:schemas-microsoft-com:compatibility.v1]/application/supportedOS";
  ASSERT_EQ(by_path.count(os), 1u) << manifest;
  EXPECT_NE(manifest.find("{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"), std::string::npos);
  EXPECT_NE(manifest.find("{1f676c76-80e1-4239-95bb-83d0f6d0da78}"), std::string::npos);
  // The common controls stay at version 6.
  EXPECT_NE(manifest.find("Microsoft.Windows.Common-Controls"), std::string::npos);
}

// --- laying out for another DPI -----------------------------------------------------


int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }

// Every control lies inside its parent's client area: nothing is cut off.
void ExpectNothingClipped(const std::vector<Placed>& placed, const char* when) {
  for (const Placed& p : placed) {
    EXPECT_TRUE(p.rect.left >= 0 && p.rect.top >= 0 && p.rect.right <= p.parent.right &&
                p.rect.bottom <= p.parent.bottom)
        << when << ": " << p.cls << " at " << p.rect.left << "," << p.rect.top << "," << p.rect.right << ","
        << p.rect.bottom << " outside its parent's " << p.parent.right << " x " << p.parent.bottom;
  }
}

// The same controls at the new DPI are `factor` times as large and as far
// from their parent's corner, give or take the rounding of each edge.
void ExpectScaled(const std::vector<Placed>& before, const std::vector<Placed>& after, double factor,
                  const std::vector<std::string>& skip_height = {}) {
  ASSERT_EQ(before.size(), after.size());
  for (std::size_t i = 0; i < before.size(); ++i) {
    const Placed& b = before[i];
    const Placed& a = after[i];
    ASSERT_EQ(b.hwnd, a.hwnd);
    auto close_to = [&](int was, int now) { return std::abs(now - static_cast<int>(std::lround(was * factor))) <= 2; };
    EXPECT_TRUE(close_to(b.rect.left, a.rect.left) && close_to(b.rect.top, a.rect.top) &&
                close_to(Width(b.rect), Width(a.rect)))
        << b.cls << " " << b.rect.left << "," << b.rect.top << " " << Width(b.rect) << " wide became "
        << a.rect.left << "," << a.rect.top << " " << Width(a.rect) << " wide";
    bool check_height = true;
    for (const std::string& s : skip_height) check_height = check_height && s != b.cls;
    if (check_height) {
      EXPECT_TRUE(close_to(Height(b.rect), Height(a.rect)))
          << b.cls << " " << Height(b.rect) << " high became " << Height(a.rect);
    }
  }
}

int FontPixels(HWND control) {
  auto font = reinterpret_cast<HFONT>(SendMessageA(control, WM_GETFONT, 0, 0));
  LOGFONTA lf{};
  if (!font || !GetObjectA(font, sizeof lf, &lf)) return 0;
  return std::abs(static_cast<int>(lf.lfHeight));
}

HWND FindClass(const std::vector<Placed>& placed, const char* cls) {
  for (const Placed& p : placed)
    if (p.cls == cls) return p.hwnd;
  return nullptr;
}

// The move of the settings window to a monitor of another DPI, as the
// system reports it: the new DPI and the rectangle it suggests.
void MoveToDpi(HWND window, UINT dpi) {
  RECT r{};
  GetWindowRect(window, &r);
  const UINT now = DpiOf(window);
  RECT suggested{r.left + 10, r.top + 20, r.left + 10 + MulDiv(Width(r), static_cast<int>(dpi), static_cast<int>(now)),
                 r.top + 20 + MulDiv(Height(r), static_cast<int>(dpi), static_cast<int>(now))};
  SendMessageA(window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
}

class DpiChange : public ::testing::Test {
 protected:
  void SetUp() override {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_TAB_CLASSES | ICC_BAR_CLASSES | ICC_UPDOWN_CLASS |
                                                       ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    dpi_ = SystemDpi();
    // Without a display (a plain ctest run) wine makes no windows; the
    // integration script runs these tests again on its X server.
    HWND probe = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, instance_, nullptr);
    if (!probe) GTEST_SKIP() << "no display to make windows on";
    DestroyWindow(probe);
  }
  HINSTANCE instance_ = GetModuleHandleA(nullptr);
  EventSlot events_;
  WinMessageLoop loop_{events_};
  UINT dpi_ = kDesignDpi;
};

TEST_F(DpiChange, SettingsWindowFollowsAMoveToAMonitorOfAnotherDpi) {
  WinMainWindow window(instance_, nullptr, loop_, events_);
  WinConfigPanel panel(instance_, events_);
  panel.Create(window.Hwnd());
  ASSERT_NE(panel.Hwnd(), nullptr);
  window.EnterSettingsMode(panel.Hwnd());
  ASSERT_EQ(panel.Dpi(), DpiOf(panel.Hwnd()));
  const SIZE panel_before = panel.PixelSize();
  const std::vector<Placed> before = Descendants(panel.Hwnd());
  ASSERT_GT(before.size(), 20u);
  ExpectNothingClipped(before, "before");
  HWND tabs = GetDlgItem(panel.Hwnd(), IDC_PAGES);
  HWND button = GetDlgItem(panel.Hwnd(), IDOK);
  const int font_before = FontPixels(button);

  // From 96 DPI half as much again; from a higher DPI down to 96, so that
  // the window still fits the test's screen.
  const UINT target = dpi_ == kDesignDpi ? dpi_ * 3 / 2 : kDesignDpi;
  const double factor = static_cast<double>(target) / static_cast<double>(dpi_);
  MoveToDpi(window.Hwnd(), target);
  EXPECT_EQ(panel.Dpi(), target);
  const std::vector<Placed> after = Descendants(panel.Hwnd());
  ExpectNothingClipped(after, "after");
  // A drop-down list's window height is its edit part's, which follows the
  // font rather than the layout.
  ExpectScaled(before, after, factor, {"ComboBox"});
  const SIZE panel_after = panel.PixelSize();
  EXPECT_NEAR(panel_after.cx, panel_before.cx * factor, 2);
  EXPECT_NEAR(panel_after.cy, panel_before.cy * factor, 2);

  // Fonts and what the code itself sizes follow: the tabs, the list's
  // column, the demo image in its frame.
  EXPECT_EQ(FontPixels(button), MulDiv(8, static_cast<int>(target), 72));
  EXPECT_NE(FontPixels(button), font_before);
  RECT tab{};
  SendMessageA(tabs, TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&tab));
  EXPECT_EQ(Width(tab), Scaled(70, target));
  EXPECT_EQ(Height(tab), Scaled(20, target));
  HWND list = FindClass(after, "SysListView32");
  ASSERT_NE(list, nullptr);
  RECT list_client{};
  GetClientRect(list, &list_client);
  EXPECT_EQ(SendMessageA(list, LVM_GETCOLUMNWIDTH, 0, 0), list_client.right - MetricForDpi(SM_CXVSCROLL, target));
  HWND bevel = FindClass(after, "Static");
  for (const Placed& p : after)
    if (GetDlgCtrlID(p.hwnd) == IDC_BEVEL) bevel = p.hwnd;
  RECT frame{}, image{};
  GetWindowRect(bevel, &frame);
  GetWindowRect(static_cast<WinImageControl&>(panel.DemoImage()).Hwnd(), &image);
  EXPECT_EQ(image.left, frame.left + 1);
  EXPECT_EQ(image.top, frame.top + 1);
  EXPECT_EQ(image.right, frame.right - 1);
  EXPECT_EQ(image.bottom, frame.bottom - 1);
  // The demo pictures keep their size; they are drawn scaled.
  EXPECT_EQ(panel.DemoImage().Width(), 119);
  EXPECT_EQ(panel.DemoImage().Height(), 95);

  // The window fits round the panel, at the suggested corner.
  RECT client{}, outer{};
  GetClientRect(window.Hwnd(), &client);
  EXPECT_EQ(client.right, panel_after.cx);
  EXPECT_EQ(client.bottom, panel_after.cy);

  // Back on the first monitor, everything is where it was.
  MoveToDpi(window.Hwnd(), dpi_);
  GetWindowRect(window.Hwnd(), &outer);
  const std::vector<Placed> back = Descendants(panel.Hwnd());
  ExpectScaled(before, back, 1.0, {"ComboBox"});
  EXPECT_EQ(panel.PixelSize().cx, panel_before.cx);
  EXPECT_EQ(panel.PixelSize().cy, panel_before.cy);
}

TEST_F(DpiChange, AboutWindowFollowsAMoveToAMonitorOfTwiceTheDpi) {
  WinMainWindow window(instance_, nullptr, loop_, events_);
  WinAboutBox about(instance_, events_, loop_);
  about.Create(window.Hwnd());
  about.SetTitleCaption("A Show With A Long Title");
  about.SetLinkCaption("http://example.org/a-rather-long-address-that-wraps");
  auto dialog = reinterpret_cast<HWND>(about.Handle());
  ASSERT_NE(dialog, nullptr);
  RECT client_before{};
  GetClientRect(dialog, &client_before);
  const std::vector<Placed> before = Descendants(dialog);
  ExpectNothingClipped(before, "before");
  HWND title = GetDlgItem(dialog, IDC_ABOUT_TITLE);
  HWND link = GetDlgItem(dialog, IDC_ABOUT_LINK);
  const int title_font = FontPixels(title);
  EXPECT_EQ(title_font, MulDiv(12, static_cast<int>(DpiOf(dialog)), 72));

  const UINT target = dpi_ * 2;
  RECT outer{};
  GetWindowRect(dialog, &outer);
  MoveToDpi(dialog, target);
  RECT client_after{}, moved{};
  GetClientRect(dialog, &client_after);
  GetWindowRect(dialog, &moved);
  EXPECT_NEAR(client_after.right, client_before.right * 2, 2);
  EXPECT_NEAR(client_after.bottom, client_before.bottom * 2, 2);
  EXPECT_EQ(moved.left, outer.left + 10);
  EXPECT_EQ(moved.top, outer.top + 20);
  const std::vector<Placed> after = Descendants(dialog);
  ExpectNothingClipped(after, "after");
  EXPECT_EQ(FontPixels(title), MulDiv(12, static_cast<int>(target), 72));
  EXPECT_EQ(FontPixels(GetDlgItem(dialog, IDOK)), MulDiv(8, static_cast<int>(target), 72));
  // The heading and the link are sized to their text; the others scale.
  for (std::size_t i = 0; i < before.size(); ++i) {
    if (before[i].hwnd == title || before[i].hwnd == link) continue;
    EXPECT_NEAR(Width(after[i].rect), Width(before[i].rect) * 2, 2) << before[i].cls;
    EXPECT_NEAR(Height(after[i].rect), Height(before[i].rect) * 2, 2) << before[i].cls;
  }
  RECT link_rect{};
  GetWindowRect(link, &link_rect);
  EXPECT_LE(Width(link_rect), Scaled(193, target));
  EXPECT_GT(Width(link_rect), Scaled(193, dpi_));
}

}  // namespace
}  // namespace gs::win32
