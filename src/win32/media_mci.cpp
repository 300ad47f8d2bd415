// The media player over the Media Control Interface: the system chooses
// the device from the file's extension; open and close wait, play asks for
// a completion notification, which arrives at a message-only window.
#include <windows.h>
#include <mmsystem.h>
#include <digitalv.h>

#include "win32/media_mci.h"
#include "win32/utf8.h"

namespace gs::win32 {
namespace {

constexpr char kMediaClass[] = "GlimmersetMedia";
// Posted to the callback window by each opening: completions queued before
// it belong to an earlier opening, whatever their device id.
constexpr UINT kOpenedMarker = WM_APP + 1;

LRESULT CALLBACK MediaProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    const auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lparam);
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
  }
  if (message == MM_MCINOTIFY || message == kOpenedMarker) {
    auto* player = reinterpret_cast<MciPlayer*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (player && message == MM_MCINOTIFY) player->OnNotify(wparam, lparam);
    if (player && message == kOpenedMarker) player->OnOpenedMarker(static_cast<unsigned>(wparam));
    return 0;
  }
  return DefWindowProcA(hwnd, message, wparam, lparam);
}

std::string MciText(MCIERROR error) {
  char text[256] = {};
  if (!mciGetErrorStringA(error, text, sizeof text)) return "media error " + std::to_string(error);
  return text;
}

bool FitsAnsiCodePage(const std::wstring& text) {
  BOOL lossy = FALSE;
  const int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.c_str(), static_cast<int>(text.size()), nullptr,
                                    0, nullptr, &lossy);
  return n > 0 && !lossy;
}

// The name the devices are given for a file. Their file layer (mmio) turns
// wide names into ANSI ones before opening, so a path outside the ANSI code
// page is not found; its short form, where the system keeps one in that
// code page, reaches the same file.
std::wstring DeviceFileName(const std::wstring& path) {
  if (FitsAnsiCodePage(path)) return path;
  const DWORD n = GetShortPathNameW(path.c_str(), nullptr, 0);
  if (n == 0) return path;
  std::wstring shorter(n, L'\0');
  const DWORD got = GetShortPathNameW(path.c_str(), shorter.data(), n);
  if (got == 0 || got >= n) return path;
  shorter.resize(got);
  return FitsAnsiCodePage(shorter) ? shorter : path;
}

// Wine's MCI unloads a device type's driver when its last device closes,
// even while the driver's own playing thread is still finishing in it; that
// thread then runs into code that is gone and the program dies (seen with a
// melody closed for a video on a busy machine). Once a driver is loaded it
// stays for the program's life.
void KeepDriversLoaded() {
  for (const wchar_t* driver : {L"mciwave.dll", L"mciseq.dll", L"mciavi32.dll", L"mciqtz32.dll"}) {
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_PIN, driver, &module);
  }
}

platform::MediaResult ResultOf(WPARAM flags) {
  switch (flags) {
    case MCI_NOTIFY_SUCCESSFUL:
      return platform::MediaResult::Successful;
    case MCI_NOTIFY_SUPERSEDED:
      return platform::MediaResult::Superseded;
    case MCI_NOTIFY_ABORTED:
      return platform::MediaResult::Aborted;
    default:
      return platform::MediaResult::Failed;
  }
}

}  // namespace

MciPlayer::~MciPlayer() {
  if (device_) mciSendCommandA(device_, MCI_CLOSE, MCI_WAIT, 0);
  if (callback_) DestroyWindow(callback_);
}

void MciPlayer::Create(HINSTANCE instance) {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.hInstance = instance;
  wc.lpfnWndProc = MediaProc;
  wc.lpszClassName = kMediaClass;
  RegisterClassExA(&wc);
  callback_ = CreateWindowExA(0, kMediaClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, this);
}

void MciPlayer::OnNotify(WPARAM flags, LPARAM device) {
  // A completion of a device closed since is stale, and so is one queued
  // before this opening's marker: the system hands a closed device's id to
  // the next opening, so a melody's late completion could otherwise end the
  // video opened after it.
  if (device_ == 0 || static_cast<UINT>(device) != device_) return;
  if (marked_ != opened_) return;
  last_ = ResultOf(flags);
  if (platform::PlatformEvents* events = events_.Get()) events->OnMediaNotify(last_);
}

void MciPlayer::Close() {
  if (!device_) return;
  DWORD flags = MCI_WAIT;
  MCI_GENERIC_PARMS params{};
  if (notify_) {
    flags |= MCI_NOTIFY;
    params.dwCallback = reinterpret_cast<DWORD_PTR>(callback_);
  }
  const UINT device = device_;
  device_ = 0;
  video_ = false;
  notify_ = false;
  mciSendCommandA(device, MCI_CLOSE, flags, reinterpret_cast<DWORD_PTR>(&params));
}

void MciPlayer::Open() {
  if (device_) Close();
  notify_ = false;
  // The file lies in the temporary folder, whose name may be in any language.
  std::wstring element;
  try {
    element = DeviceFileName(WidenUtf8(file_));
  } catch (const EncodingError& e) {
    throw platform::MediaError(std::string("cannot open: ") + e.what());
  }
  MCI_OPEN_PARMSW open{};
  open.lpstrElementName = element.c_str();
  const MCIERROR error =
      mciSendCommandW(0, MCI_OPEN, MCI_OPEN_ELEMENT | MCI_WAIT,
                      reinterpret_cast<DWORD_PTR>(&open));
  if (error) throw platform::MediaError("cannot open '" + file_ + "': " + MciText(error));
  device_ = open.wDeviceID;
  KeepDriversLoaded();
  ++opened_;
  // Without the marker no completion would ever count; the device id check
  // alone is the better of the two failures.
  if (!callback_ || !PostMessageA(callback_, kOpenedMarker, opened_, 0)) marked_ = opened_;
  MCI_GETDEVCAPS_PARMS caps{};
  caps.dwItem = MCI_GETDEVCAPS_DEVICE_TYPE;
  if (mciSendCommandA(device_, MCI_GETDEVCAPS, MCI_GETDEVCAPS_ITEM | MCI_WAIT,
                      reinterpret_cast<DWORD_PTR>(&caps)) == 0) {
    video_ = caps.dwReturn == MCI_DEVTYPE_DIGITAL_VIDEO || caps.dwReturn == MCI_DEVTYPE_ANIMATION ||
             caps.dwReturn == MCI_DEVTYPE_OVERLAY;
  }
  if (video_ && display_) SetDisplayWindow(reinterpret_cast<platform::WindowHandle>(display_));
}

void MciPlayer::OnOpenedMarker(unsigned opening) { marked_ = opening; }

void MciPlayer::SetDisplayWindow(platform::WindowHandle window) {
  display_ = reinterpret_cast<HWND>(window);
  if (!device_ || !video_) return;
  MCI_DGV_WINDOW_PARMSA params{};
  params.hWnd = display_ ? display_ : MCI_DGV_WINDOW_DEFAULT;
  mciSendCommandA(device_, MCI_WINDOW, MCI_DGV_WINDOW_HWND | MCI_WAIT, reinterpret_cast<DWORD_PTR>(&params));
}

gfx::Rect MciPlayer::DisplayRect() {
  if (!device_ || !video_) return {};
  MCI_DGV_RECT_PARMS params{};
  // The rectangle comes as left, top, width, height, as the player reports it.
  if (mciSendCommandA(device_, MCI_WHERE, MCI_DGV_WHERE_DESTINATION | MCI_WAIT,
                      reinterpret_cast<DWORD_PTR>(&params)) != 0)
    return {};
  return {params.rc.left, params.rc.top, params.rc.right, params.rc.bottom};
}

void MciPlayer::SetDisplayRect(const gfx::Rect& rect) {
  if (!device_ || !video_) return;
  MCI_DGV_PUT_PARMS params{};
  params.rc = {rect.left, rect.top, rect.right, rect.bottom};
  mciSendCommandA(device_, MCI_PUT, MCI_DGV_PUT_DESTINATION | MCI_DGV_RECT | MCI_WAIT,
                  reinterpret_cast<DWORD_PTR>(&params));
}

void MciPlayer::Play() {
  if (!device_) throw platform::MediaError("no media file is open");
  MCI_PLAY_PARMS params{};
  params.dwCallback = reinterpret_cast<DWORD_PTR>(callback_);
  notify_ = false;
  const MCIERROR error = mciSendCommandA(device_, MCI_PLAY, MCI_NOTIFY, reinterpret_cast<DWORD_PTR>(&params));
  if (error) throw platform::MediaError("cannot play '" + file_ + "': " + MciText(error));
}

}  // namespace gs::win32
