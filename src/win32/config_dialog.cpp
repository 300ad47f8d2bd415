// The configuration panel's pages, their controls, and the commands they
// send to the core.
#include "win32/config_dialog.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdlib>

#include "settings/config_panel.h"

namespace gs::win32 {
namespace {

// The size at which the demo image is created; SizeCodeLaidParts later places its window to suit
// the frame.
constexpr int kDemoWidth = 119;
constexpr int kDemoHeight = 95;

HWND Item(HWND page, int id) { return GetDlgItem(page, id); }

}  // namespace

// Destroying the panel takes its pages and controls with it, so the font they use is deleted only
// afterwards. The parent may have destroyed the panel already, hence the IsWindow test.
WinConfigPanel::~WinConfigPanel() {
  if (dialog_ && IsWindow(dialog_)) DestroyWindow(dialog_);
  if (font_) DeleteObject(font_);
}

// Builds the panel in a fixed order: the tabs, the three pages over them, the starting values of
// the controls, then the demo image. Only when all of these exist can the parts be sized and the
// layout recorded. If the panel itself cannot be made, dialog_ stays null and nothing else is
// built.
void WinConfigPanel::Create(HWND parent) {
  HINSTANCE instance = instance_;
  dialog_ = CreateDialogParamA(instance, MAKEINTRESOURCEA(IDD_CFGBOX), parent, PanelProc,
                               reinterpret_cast<LPARAM>(this));
  if (!dialog_) return;
  HWND tabs = Item(dialog_, IDC_PAGES);
  // The order of the names matches the page order in the loop below and in ShowPage, which use a
  // tab's index as the page's index.
  const char* names[] = {"Images", "Effects", "Sound"};
  for (int i = 0; i < 3; ++i) {
    TCITEMA item{};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<char*>(names[i]);
    SendMessageA(tabs, TCM_INSERTITEMA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
  }
  dpi_ = DpiOf(dialog_);
  KeepDialogScalingToProgram(dialog_);

  RECT area;
  GetWindowRect(tabs, &area);
  // The tab control's rectangle comes in screen coordinates, while the pages are placed as
  // children of the panel. TCM_ADJUSTRECT with FALSE then shrinks the window rectangle to the
  // display area below the tabs.
  MapWindowPoints(nullptr, dialog_, reinterpret_cast<POINT*>(&area), 2);
  SendMessageA(tabs, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
  HWND* pages[] = {&images_, &effects_, &sound_};
  const int ids[] = {IDD_PAGE_IMAGES, IDD_PAGE_EFFECTS, IDD_PAGE_SOUND};
  HWND after = tabs;
  for (int i = 0; i < 3; ++i) {
    HWND page = CreateDialogParamA(instance, MAKEINTRESOURCEA(ids[i]), dialog_, PanelProc,
                                   reinterpret_cast<LPARAM>(this));
    *pages[i] = page;
    KeepDialogScalingToProgram(page);
    // Right after the tab control in the tab order, over its display area.
    SetWindowPos(page, after, area.left, area.top, area.right - area.left, area.bottom - area.top,
                 SWP_NOACTIVATE);
    // Each page is inserted behind the one before it, which keeps the tab order Images, Effects,
    // Sound.
    after = page;
  }

  // Images page.
  SendMessageA(Item(images_, IDC_SECONDS_SPIN), UDM_SETRANGE32, 1, 60);
  SendMessageA(Item(images_, IDC_SECONDS_SPIN), UDM_SETPOS32, 0, 5);
  for (const char* s : {"Sequential", "Random", "Mixed"})
    SendMessageA(Item(images_, IDC_IMAGE_ORDER), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  for (const char* s : {"No resize", "Stretch image to fit desktop", "Resize image to fit desktop"})
    SendMessageA(Item(images_, IDC_DISPLAY_MODE), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  SetImageOrder(0);
  SetDisplayMode(0);

  // Effects page.
  HWND speed = Item(effects_, IDC_SPEED);
  SendMessageA(speed, TBM_SETRANGE, TRUE, MAKELPARAM(1, 10));
  SendMessageA(speed, TBM_SETPAGESIZE, 0, 1);
  SendMessageA(speed, TBM_SETTICFREQ, 1, 0);
  SendMessageA(speed, TBM_SETPOS, TRUE, 4);
  HWND list = Item(effects_, IDC_EFFECTS);
  SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT,
               LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
  LVCOLUMNA column{};
  column.mask = LVCF_WIDTH;
  SendMessageA(list, LVM_INSERTCOLUMNA, 0, reinterpret_cast<LPARAM>(&column));
  demo_.Create(effects_, 0, 0, kDemoWidth, kDemoHeight, true);
  // A new child goes below the template's controls; under the frame, which
  // covers it whole, the clipped image would never be seen.
  SetWindowPos(demo_.Hwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  // Sizing comes before recording, so that the stored rectangles hold the final places of the
  // field and its spin buttons, not the template's.
  SizeCodeLaidParts();
  RecordLayout();

  // Sound page.
  SetLoop(true);
  ShowPage(0);
}

// What the template does not say is sized here, for the panel's DPI.
void WinConfigPanel::SizeCodeLaidParts() {
  HWND tabs = Item(dialog_, IDC_PAGES);
  // Both sizes are design pixels: at one and a half times the design DPI a tab becomes 105 by 30.
  SendMessageA(tabs, TCM_SETITEMSIZE, 0, MAKELPARAM(Scaled(70, dpi_), Scaled(20, dpi_)));
  SendMessageA(Item(effects_, IDC_SPEED), TBM_SETTHUMBLENGTH, static_cast<WPARAM>(Scaled(13, dpi_)), 0);
  // The spin buttons take a scroll bar's width off the right of their field.
  HWND field = Item(images_, IDC_SECONDS);
  HWND spin = Item(images_, IDC_SECONDS_SPIN);
  RECT fr{}, sr{};
  GetWindowRect(field, &fr);
  GetWindowRect(spin, &sr);
  MapWindowPoints(nullptr, images_, reinterpret_cast<POINT*>(&fr), 2);
  MapWindowPoints(nullptr, images_, reinterpret_cast<POINT*>(&sr), 2);
  // Taking the larger right edge makes this step repeatable. With a field from 10 to 80, spin
  // buttons ending at 80 and a scroll bar 17 wide, the field becomes 10 to 63 and the buttons 63
  // to 80; on the next run the larger edge is 80 again.
  const int right = std::max(fr.right, sr.right);
  const int spin_width = MetricForDpi(SM_CXVSCROLL, dpi_);
  SetWindowPos(field, nullptr, fr.left, fr.top, right - spin_width - fr.left, fr.bottom - fr.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
  SetWindowPos(spin, nullptr, right - spin_width, fr.top, spin_width, fr.bottom - fr.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
  // One column as wide as the list, less its scroll bar.
  HWND list = Item(effects_, IDC_EFFECTS);
  RECT lr{};
  GetClientRect(list, &lr);
  // Room for the vertical scroll bar is left even when it is not showing, so its appearance does
  // not make the column wider than the view.
  SendMessageA(list, LVM_SETCOLUMNWIDTH, 0, MAKELPARAM(lr.right - MetricForDpi(SM_CXVSCROLL, dpi_), 0));
  // The demo image fills its bevel frame but for one pixel all round; its
  // picture keeps the demo pictures' size and is drawn scaled to it.
  RECT bevel{};
  GetWindowRect(Item(effects_, IDC_BEVEL), &bevel);
  MapWindowPoints(nullptr, effects_, reinterpret_cast<POINT*>(&bevel), 2);
  // A frame of 121 by 97 leaves 119 by 95, exactly the size the demo image was created with.
  demo_.Place(bevel.left + 1, bevel.top + 1, bevel.right - bevel.left - 2, bevel.bottom - bevel.top - 2);
}

// Every control but the demo image (which follows its frame), in 96-DPI
// pixels as the template put them at the panel's DPI.
void WinConfigPanel::RecordLayout() {
  layout_.clear();
  panel_design_ = DesignRectOf(dialog_, dpi_);
  // The enumeration also goes into children of children, so the pages and the controls on them are
  // all recorded, along with the panel's direct children.
  EnumChildWindows(dialog_, RecordChild, reinterpret_cast<LPARAM>(this));
}

BOOL CALLBACK WinConfigPanel::RecordChild(HWND child, LPARAM lparam) {
  auto* self = reinterpret_cast<WinConfigPanel*>(lparam);
  // Returning TRUE goes on to the next window; FALSE would end the enumeration and leave the rest
  // unrecorded.
  if (child == self->demo_.Hwnd()) return TRUE;
  char cls[32] = {};
  GetClassNameA(child, cls, sizeof cls);
  int height = -1;
  // A drop-down list's window is as high as its list when dropped.
  if (lstrcmpiA(cls, "ComboBox") == 0) {
    RECT dropped{};
    SendMessageA(child, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
    // Setting a combo box's height sets the room for its dropped list. Recording only the closed
    // height would leave the list no room after a relayout. Other controls pass -1.
    height = dropped.bottom - dropped.top;
  }
  self->layout_.push_back(DesignRectOf(child, self->dpi_, height));
  return TRUE;
}

// Lays the panel out from the recorded design rectangles, not from current positions, so repeated
// changes do not add up rounding errors. A DPI already in force returns at once, which lets
// several messages report the same change.
void WinConfigPanel::ApplyDpi(UINT dpi) {
  if (!dialog_ || dpi == 0 || dpi == dpi_) return;
  // Stored before the steps below because SizeCodeLaidParts scales by dpi_.
  dpi_ = dpi;
  DesignRect panel = panel_design_;
  // Only the recorded size is wanted here; the corner goes to 0, 0.
  panel.left = panel.top = 0;
  PlaceAtDpi(panel, dpi);
  RelayoutAtDpi(layout_, dpi, font_);
  // Has to follow the relayout, which sets controls from the record: scroll bar widths are asked
  // for at the new DPI, and the demo image, left out of the record, takes its place from the moved
  // frame.
  SizeCodeLaidParts();
  RedrawWindow(dialog_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

SIZE WinConfigPanel::PixelSize() const {
  // Zeroed so that the size is 0 by 0 when there is no window to measure.
  RECT r{};
  GetWindowRect(dialog_, &r);
  return {r.right - r.left, r.bottom - r.top};
}

// Shows one page and hides the others; an index outside 0 to 2 hides all three. Setting the tab by
// message does not send TCN_SELCHANGE, so Notify is not entered again from here.
void WinConfigPanel::ShowPage(int index) {
  HWND pages[] = {images_, effects_, sound_};
  for (int i = 0; i < 3; ++i) ShowWindow(pages[i], i == index ? SW_SHOW : SW_HIDE);
  SendMessageA(Item(dialog_, IDC_PAGES), TCM_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void WinConfigPanel::SetSeconds(int seconds) {
  SendMessageA(Item(images_, IDC_SECONDS_SPIN), UDM_SETPOS32, 0, settings::ClampSeconds(seconds));
}

// Reads the field's text, not the spin position, so that a number typed by hand counts.
int WinConfigPanel::Seconds() {
  char text[32] = {};
  GetWindowTextA(Item(images_, IDC_SECONDS), text, sizeof text);
  return settings::SecondsFromText(text);
}

// Reads the typed text and writes it back through the clamp, so the field ends up showing the
// value that is actually used.
void WinConfigPanel::NormaliseSeconds() { SetSeconds(Seconds()); }

void WinConfigPanel::SetEffectSpeed(int position) {
  SendMessageA(Item(effects_, IDC_SPEED), TBM_SETPOS, TRUE, settings::ClampEffectSpeed(position));
}

int WinConfigPanel::EffectSpeed() {
  return static_cast<int>(SendMessageA(Item(effects_, IDC_SPEED), TBM_GETPOS, 0, 0));
}

// Fills the list afresh, each row's index being its index in names; SetEffectChecks and
// EffectChecks rely on the same numbering. filling_ is up meanwhile because the list sends change
// notifications for these steps too, and they must not pass for the user's edits.
void WinConfigPanel::SetEffectNames(const std::vector<std::string>& names) {
  HWND list = Item(effects_, IDC_EFFECTS);
  filling_ = true;
  SendMessageA(list, LVM_DELETEALLITEMS, 0, 0);
  for (std::size_t i = 0; i < names.size(); ++i) {
    LVITEMA item{};
    item.mask = LVIF_TEXT;
    item.iItem = static_cast<int>(i);
    item.pszText = const_cast<char*>(names[i].c_str());
    SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
  }
  filling_ = false;
}

void WinConfigPanel::SetEffectChecks(const std::vector<bool>& checks) {
  HWND list = Item(effects_, IDC_EFFECTS);
  const int count = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
  filling_ = true;
  for (int i = 0; i < count; ++i) {
    // Rows beyond the end of checks are unticked and surplus flags are ignored: with five rows and
    // three flags, rows 3 and 4 end up off.
    const bool on = static_cast<std::size_t>(i) < checks.size() && checks[static_cast<std::size_t>(i)];
    LVITEMA item{};
    item.stateMask = LVIS_STATEIMAGEMASK;
    // The list view keeps a check box as a state image number, 1 for unticked and 2 for ticked,
    // stored from bit 12 up: 0x1000 or 0x2000.
    item.state = INDEXTOSTATEIMAGEMASK(on ? 2 : 1);
    SendMessageA(list, LVM_SETITEMSTATE, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
  }
  filling_ = false;
}

std::vector<bool> WinConfigPanel::EffectChecks() {
  HWND list = Item(effects_, IDC_EFFECTS);
  const int count = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
  std::vector<bool> checks(static_cast<std::size_t>(count), false);
  for (int i = 0; i < count; ++i) {
    const auto state = static_cast<UINT>(SendMessageA(list, LVM_GETITEMSTATE, static_cast<WPARAM>(i),
                                                      LVIS_STATEIMAGEMASK));
    // Undoes the packing used in SetEffectChecks: 0x2000 shifted right by 12 gives 2, a ticked
    // row.
    checks[static_cast<std::size_t>(i)] = ((state & LVIS_STATEIMAGEMASK) >> 12) == 2;
  }
  return checks;
}

// Searching from -1 starts before the first row; the result is -1 when no row is selected.
int WinConfigPanel::SelectedEffect() {
  return static_cast<int>(
      SendMessageA(Item(effects_, IDC_EFFECTS), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

void WinConfigPanel::SetWebsiteVisible(bool visible) {
  ShowWindow(Item(dialog_, IDC_WEBSITE), visible ? SW_SHOWNA : SW_HIDE);
}

void WinConfigPanel::SetCombo(HWND page, int id, int index) {
  // Both combo boxes have three entries. Any other index is sent as -1, which clears the
  // selection, and Combo then reports -1.
  SendMessageA(Item(page, id), CB_SETCURSEL, static_cast<WPARAM>(index >= 0 && index <= 2 ? index : -1), 0);
}

int WinConfigPanel::Combo(HWND page, int id) {
  const LRESULT r = SendMessageA(Item(page, id), CB_GETCURSEL, 0, 0);
  return r == CB_ERR ? -1 : static_cast<int>(r);
}

void WinConfigPanel::SetCheck(HWND page, int id, bool checked) {
  SendMessageA(Item(page, id), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

bool WinConfigPanel::Check(HWND page, int id) {
  return SendMessageA(Item(page, id), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

// The single way out for changes made by the user. It stays silent while the code itself fills the
// effects list, and when no callback is set.
void WinConfigPanel::Edited() {
  if (!filling_ && edited) edited();
}

void WinConfigPanel::Send(platform::PanelCommand command) {
  if (platform::PlatformEvents* events = events_.Get()) events->OnPanelCommand(command);
}

// Handles WM_COMMAND for the panel and its pages; page is the window that received it. The focus
// and selection codes are dealt with first, because the BN_CLICKED test after them turns away
// everything else. Ids are checked along with codes, since different control classes reuse the
// same code values.
INT_PTR WinConfigPanel::Command(HWND page, WPARAM wparam, LPARAM) {
  const int id = LOWORD(wparam);
  const int code = HIWORD(wparam);
  // The number is put right when the field loses the focus, not at each key, so a half-typed value
  // is left alone.
  if (page == images_ && id == IDC_SECONDS && code == EN_KILLFOCUS) {
    NormaliseSeconds();
    Edited();
    return TRUE;
  }
  if (code == CBN_SELCHANGE && (id == IDC_IMAGE_ORDER || id == IDC_DISPLAY_MODE)) {
    Edited();
    return TRUE;
  }
  if (code != BN_CLICKED) return FALSE;
  switch (id) {
    case IDOK:
    // Enter and Escape can arrive as these ids through the dialog manager, so they close the panel
    // just as a button does.
    case IDCANCEL:
      Send(platform::PanelCommand::Close);
      return TRUE;
    case IDC_ABOUT:
      Send(platform::PanelCommand::About);
      return TRUE;
    case IDC_WEBSITE:
      Send(platform::PanelCommand::Website);
      return TRUE;
    case IDC_SELECT_ALL:
      Send(platform::PanelCommand::SelectAll);
      return TRUE;
    case IDC_SELECT_NONE:
      Send(platform::PanelCommand::SelectNone);
      return TRUE;
    case IDC_DESKTOP:
    case IDC_LOOP:
    case IDC_SHUFFLE:
    case IDC_MUTE:
      Edited();
      return TRUE;
    default:
      return FALSE;
  }
}

INT_PTR WinConfigPanel::Notify(const NMHDR& header) {
  if (header.idFrom == IDC_PAGES && header.code == TCN_SELCHANGE) {
    ShowPage(static_cast<int>(SendMessageA(header.hwndFrom, TCM_GETCURSEL, 0, 0)));
    return TRUE;
  }
  // Besides other controls, this drops what the list sends while SetEffectNames or SetEffectChecks
  // is at work.
  if (header.idFrom != IDC_EFFECTS || filling_) return FALSE;
  if (header.code == LVN_ITEMCHANGED) {
    const auto& change = reinterpret_cast<const NMLISTVIEW&>(header);
    // A new selection by mouse or keyboard is a click in the list.
    if ((change.uChanged & LVIF_STATE) && (change.uNewState & LVIS_SELECTED) &&
        !(change.uOldState & LVIS_SELECTED))
      Send(platform::PanelCommand::EffectsClick);
    // The exclusive or finds a changed check box: from 0x1000 to 0x2000 it gives 0x3000, while a
    // mere change of selection leaves these bits at zero.
    if ((change.uChanged & LVIF_STATE) &&
        ((change.uNewState ^ change.uOldState) & LVIS_STATEIMAGEMASK) && change.iItem >= 0)
      Edited();
  } else if (header.code == NM_CLICK) {
    const auto& click = reinterpret_cast<const NMITEMACTIVATE&>(header);
    // Clicking the row that is already selected changes no state, so only NM_CLICK tells of it. A
    // click on empty space has iItem -1 and is ignored.
    if (click.iItem >= 0) Send(platform::PanelCommand::EffectsClick);
  }
  return FALSE;
}

// The panel and its three pages share one procedure: every control reports
// to the same handlers wherever it sits.
INT_PTR CALLBACK WinConfigPanel::PanelProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_INITDIALOG) {
    // The panel and each page are created with the same object pointer, so whichever window gets a
    // message, it leads to this one object.
    SetWindowLongPtrA(hwnd, DWLP_USER, lparam);
    return FALSE;
  }
  auto* self = reinterpret_cast<WinConfigPanel*>(GetWindowLongPtrA(hwnd, DWLP_USER));
  if (!self) return FALSE;
  switch (message) {
    // The main window hands its own change of DPI on (the panel is its
    // child); the system tells each child after its top-level window.
    case WM_DPICHANGED:
      if (hwnd != self->dialog_) return FALSE;
      self->ApplyDpi(LOWORD(wparam));
      return TRUE;
    case WM_DPICHANGED_AFTERPARENT:
      // Only the panel acts, as it lays out its pages too. If the main window has already passed
      // the new DPI on, ApplyDpi sees no difference and returns.
      if (hwnd == self->dialog_) self->ApplyDpi(DpiOf(hwnd));
      return FALSE;
    case WM_COMMAND:
      return self->Command(hwnd, wparam, lparam);
    case WM_VSCROLL:
      // The seconds' spin buttons, released.
      if (reinterpret_cast<HWND>(lparam) != Item(self->images_, IDC_SECONDS_SPIN)) return FALSE;
      // Holding a button down sends many scroll messages; only the closing one counts as an edit.
      if (LOWORD(wparam) == SB_ENDSCROLL) self->Edited();
      return TRUE;
    case WM_HSCROLL:
      if (reinterpret_cast<HWND>(lparam) != Item(self->effects_, IDC_SPEED)) return FALSE;
      // One report when the thumb comes to rest, not one per pixel dragged.
      if (LOWORD(wparam) != TB_THUMBTRACK) self->Edited();
      return TRUE;
    case WM_NOTIFY:
      return self->Notify(*reinterpret_cast<const NMHDR*>(lparam));
    default:
      return FALSE;
  }
}

}  // namespace gs::win32
