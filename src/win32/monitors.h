#pragma once
// The monitors of the virtual screen, and the black windows that cover the
// ones the show does not play on.
#include <windows.h>

#include <vector>

#include "gfx/geometry.h"

namespace gs::win32 {

// The window class of the covers.
inline constexpr char kCoverClass[] = "GlimmersetMonitorCover";

// Every monitor's rectangle in virtual-screen coordinates, the primary
// first; the primary screen alone when the system lists none.
std::vector<gfx::Rect> EnumerateMonitors();

// Black topmost pop-up windows over the given areas, up until replaced.
class MonitorCovers {
 public:
  MonitorCovers() = default;
  ~MonitorCovers() { Cover({}); }
  MonitorCovers(const MonitorCovers&) = delete;
  MonitorCovers& operator=(const MonitorCovers&) = delete;

  // Replaces the covers by one over each area; an empty list removes them.
  // A cover that cannot be made is left out: the show goes on without it.
  void Cover(const std::vector<gfx::Rect>& areas);
  const std::vector<HWND>& Windows() const { return windows_; }

 private:
  std::vector<HWND> windows_;
};

}  // namespace gs::win32
