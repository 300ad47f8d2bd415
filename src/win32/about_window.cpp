// The About window: labels sized to their text as auto-sizing labels are,
// a link drawn as one, and its own modal loop.
#include "win32/about_window.h"

#include <algorithm>
#include <cstring>

#include "win32/resource.h"

namespace gs::win32 {
namespace {

// The link label's width in the resource script at 96 DPI: a longer link
// text wraps instead of running under the Close button.
constexpr int kLinkMaxWidth = 193;

}  // namespace

// The window goes before the fonts, because its controls still refer to them. Windows destroys an
// owned window along with its owner, so the handle may already be dead and is tested first.
WinAboutBox::~WinAboutBox() {
  if (dialog_ && IsWindow(dialog_)) DestroyWindow(dialog_);
  if (title_font_) DeleteObject(title_font_);
  if (link_font_) DeleteObject(link_font_);
  if (body_font_) DeleteObject(body_font_);
}

// Returns the dialog, building it on the first call that comes after an owner is set; until then
// the result is null, and the setters and ShowModal do nothing. A failed creation leaves dialog_
// null, so the next call tries again.
HWND WinAboutBox::Dialog() {
  if (dialog_ || !owner_) return dialog_;
  dialog_ = CreateDialogParamA(instance_, MAKEINTRESOURCEA(IDD_ABOUT), owner_, Proc,
                               reinterpret_cast<LPARAM>(this));
  if (!dialog_) return nullptr;
  dpi_ = DpiOf(dialog_);
  KeepDialogScalingToProgram(dialog_);
  RECT client{};
  GetClientRect(dialog_, &client);
  // Brings pixels at the window's DPI back to design pixels: at one and a half times the design
  // DPI, a client width of 450 is kept as 300. ApplyDpi multiplies by the inverse factor.
  const double f = static_cast<double>(kDesignDpi) / static_cast<double>(dpi_);
  design_width_ = client.right * f;
  design_height_ = client.bottom * f;
  // Recorded before SetFonts, which resizes the heading and the link to their text; the layout
  // keeps the template's rectangles.
  for (int id : {IDC_ABOUT_TITLE, IDC_ABOUT_TEXT, IDC_ABOUT_LINK, IDOK})
    layout_.push_back(DesignRectOf(GetDlgItem(dialog_, id), dpi_));
  SetFonts();
  return dialog_;
}

// The heading's and the link's own fonts at the window's DPI; after a change
// of DPI the other controls get the dialog's font at the new DPI too (the
// template's font was made for the old one).
void WinAboutBox::SetFonts() {
  // The new fonts are handed to the labels before the old ones are deleted, so no label is left
  // holding a deleted font. Each label is fitted again because its text measures differently in
  // the new font.
  HFONT title = CreatePointFont("MS Sans Serif", 12, dpi_, FW_BOLD);
  HFONT link = CreatePointFont("Tahoma", 8, dpi_, FW_NORMAL, true);
  SendDlgItemMessageA(dialog_, IDC_ABOUT_TITLE, WM_SETFONT, reinterpret_cast<WPARAM>(title), FALSE);
  SendDlgItemMessageA(dialog_, IDC_ABOUT_LINK, WM_SETFONT, reinterpret_cast<WPARAM>(link), FALSE);
  if (title_font_) DeleteObject(title_font_);
  if (link_font_) DeleteObject(link_font_);
  title_font_ = title;
  link_font_ = link;
  FitToText(IDC_ABOUT_TITLE, 0);
  FitToText(IDC_ABOUT_LINK, Scaled(kLinkMaxWidth, dpi_));
}

// Ignores a repeated or zero DPI. dpi_ is updated first because SetFonts builds and scales by it,
// and SetFonts follows the relayout so that the heading and the link end with their own fonts and
// fitted sizes.
void WinAboutBox::ApplyDpi(UINT dpi, const RECT& suggested) {
  if (!dialog_ || dpi == 0 || dpi == dpi_) return;
  dpi_ = dpi;
  RelayoutAtDpi(layout_, dpi, body_font_);
  SetFonts();
  const double f = static_cast<double>(dpi) / static_cast<double>(kDesignDpi);
  SetWindowPos(dialog_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
               suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
  // The final size is worked out from the stored design size, not from the current one, so
  // rounding does not build up over repeated moves between monitors. Adding 0.5 rounds to the
  // nearest pixel: 300.6 becomes 301.
  PlaceWithClientSize(dialog_, suggested.left, suggested.top, static_cast<int>(design_width_ * f + 0.5),
                      static_cast<int>(design_height_ * f + 0.5));
  RedrawWindow(dialog_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

// Sizes a label to its text, as an auto-sizing label does; `max_width` 0
// means no limit.
void WinAboutBox::FitToText(int id, int max_width) {
  HWND label = GetDlgItem(dialog_, id);
  char text[1024] = {};
  GetWindowTextA(label, text, sizeof text);
  HDC dc = GetDC(label);
  // A fresh device context does not carry the label's font, so it has to be selected before
  // measuring. WM_GETFONT gives null when the control uses the system font, hence the fallback.
  auto font = reinterpret_cast<HFONT>(SendMessageA(label, WM_GETFONT, 0, 0));
  HGDIOBJ old = SelectObject(dc, font ? static_cast<HGDIOBJ>(font) : GetStockObject(DEFAULT_GUI_FONT));
  SIZE size{};
  GetTextExtentPoint32A(dc, text, static_cast<int>(strlen(text)), &size);
  SelectObject(dc, old);
  ReleaseDC(label, dc);
  // Two spare pixels are added each way. A text 100 wide gives 102, which a limit of 193 leaves
  // alone, while one 250 wide is cut to 193.
  int width = size.cx + 2;
  if (max_width > 0) width = std::min(width, max_width);
  SetWindowPos(label, nullptr, 0, 0, width, size.cy + 2, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void WinAboutBox::SetTitleCaption(const std::string& caption) {
  if (!Dialog()) return;
  SetDlgItemTextA(dialog_, IDC_ABOUT_TITLE, caption.c_str());
  FitToText(IDC_ABOUT_TITLE, 0);
}

void WinAboutBox::SetTextCaption(const std::string& caption) {
  if (!Dialog()) return;
  SetDlgItemTextA(dialog_, IDC_ABOUT_TEXT, caption.c_str());
}

void WinAboutBox::SetLinkCaption(const std::string& caption) {
  if (!Dialog()) return;
  SetDlgItemTextA(dialog_, IDC_ABOUT_LINK, caption.c_str());
  FitToText(IDC_ABOUT_LINK, Scaled(kLinkMaxWidth, dpi_));
}

void WinAboutBox::SetLinkVisible(bool visible) {
  if (!Dialog()) return;
  ShowWindow(GetDlgItem(dialog_, IDC_ABOUT_LINK), visible ? SW_SHOWNA : SW_HIDE);
}

// Runs the dialog until Proc sets done_. The flag is cleared before the loop starts, since the
// same dialog is reused and the last run left it set. The window is hidden afterwards, not
// destroyed, so captions and layout last until the next showing.
void WinAboutBox::ShowModal() {
  if (!Dialog()) return;
  RECT r;
  GetWindowRect(dialog_, &r);
  const int w = r.right - r.left;
  const int h = r.bottom - r.top;
  // Centres on the primary screen: a window 420 wide on a screen 1920 wide starts at 750.
  SetWindowPos(dialog_, HWND_TOP, (GetSystemMetrics(SM_CXSCREEN) - w) / 2, (GetSystemMetrics(SM_CYSCREEN) - h) / 2,
               0, 0, SWP_NOSIZE);
  HWND owner = owner_;
  EnableWindow(owner, FALSE);
  done_ = false;
  ShowWindow(dialog_, SW_SHOW);
  SetForegroundWindow(dialog_);
  SetFocus(GetDlgItem(dialog_, IDOK));
  loop_.RunModal(dialog_, done_);
  // The owner is enabled before the dialog is hidden; in the opposite order Windows would find it
  // disabled and could activate another program's window.
  EnableWindow(owner, TRUE);
  ShowWindow(dialog_, SW_HIDE);
  if (IsWindow(owner)) SetForegroundWindow(owner);
}

INT_PTR CALLBACK WinAboutBox::Proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_INITDIALOG) {
    // Keeps the object pointer passed at creation with the window. Messages that arrive earlier
    // find null there and get the default handling below.
    SetWindowLongPtrA(hwnd, DWLP_USER, lparam);
    return FALSE;
  }
  auto* self = reinterpret_cast<WinAboutBox*>(GetWindowLongPtrA(hwnd, DWLP_USER));
  if (!self) return FALSE;
  switch (message) {
    case WM_COMMAND:
      if (LOWORD(wparam) == IDOK || LOWORD(wparam) == IDCANCEL) {
        self->done_ = true;
        return TRUE;
      }
      if (LOWORD(wparam) == IDC_ABOUT_LINK && HIWORD(wparam) == STN_CLICKED) {
        if (platform::PlatformEvents* events = self->events_.Get()) events->OnAboutLinkClick();
        return TRUE;
      }
      return FALSE;
    case WM_CLOSE:
      self->done_ = true;
      return TRUE;
    case WM_DPICHANGED:
      self->ApplyDpi(LOWORD(wparam), *reinterpret_cast<const RECT*>(lparam));
      return TRUE;
    case WM_CTLCOLORSTATIC:
      if (reinterpret_cast<HWND>(lparam) == GetDlgItem(hwnd, IDC_ABOUT_LINK)) {
        auto dc = reinterpret_cast<HDC>(wparam);
        SetTextColor(dc, RGB(0, 0, 255));
        SetBkMode(dc, TRANSPARENT);
        // For this message the dialog procedure returns the brush itself. A system colour brush
        // belongs to the system and must not be deleted.
        return reinterpret_cast<INT_PTR>(GetSysColorBrush(COLOR_BTNFACE));
      }
      return FALSE;
    case WM_SETCURSOR:
      if (reinterpret_cast<HWND>(wparam) == GetDlgItem(hwnd, IDC_ABOUT_LINK)) {
        SetCursor(LoadCursor(nullptr, IDC_HAND));
        // A dialog procedure's return value only says that the message was handled; the actual
        // result, TRUE to stop further cursor processing, has to be stored in DWLP_MSGRESULT.
        SetWindowLongPtrA(hwnd, DWLP_MSGRESULT, TRUE);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace gs::win32
