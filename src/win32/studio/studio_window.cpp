/*
 * Runs the studio's main window, a tabbed editor over one saver document with pages for pictures,
 * settings and melodies. Messages come in through the window procedures and become calls on the
 * document; its change callback then refills the controls, so the document holds the truth and the
 * controls only show it. The flag showing_ marks such a refill, so that what the controls report
 * meanwhile is not taken for an edit. Text fields reach the document when they lose the focus, so
 * commands that save, replace or play it commit them first. Thumbnails and saves are worked on by
 * other threads, which wake the window with posted messages and leave the controls to it.
 */
#include "win32/studio/studio_window.h"

#include <commctrl.h>
#include <commdlg.h>
#include <shellapi.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <exception>
#include <span>
#include <string_view>
#include <thread>

#include "authoring/installed_player.h"
#include "settings/effect_list.h"
#include "settings/settings.h"
#include "win32/dib_canvas.h"
#include "win32/image_control.h"
#include "win32/metafile.h"
#include "win32/studio/studio_resource.h"
#include "win32/utf8.h"

namespace gs::win32::studio {
namespace {

constexpr wchar_t kWindowClass[] = L"GlimmersetStudio";
constexpr wchar_t kPageClass[] = L"GlimmersetStudioPage";
constexpr wchar_t kAppName[] = L"Glimmerset Studio";
// Repeats for as long as the window lives and drives the effect demo; kCloseTimer, in contrast,
// fires once and then asks for the close again.
constexpr UINT_PTR kDemoTimer = 1;
constexpr UINT_PTR kCloseTimer = 2;
// In milliseconds, so the demo gets at most five ticks a second.
constexpr int kDemoInterval = 200;

// Control ids of the studio's own fields.
constexpr int kTabs = 100;
// These ids are looked at only when a control's handle comes with WM_COMMAND. Menu commands and
// accelerators come without one, and Command sorts them in a switch of their own.
constexpr int kList = 101;
constexpr int kTitle = 110;
constexpr int kAbout = 111;
constexpr int kWeb = 112;
constexpr int kExit = 113;
constexpr int kGradient = 120;
constexpr int kColour1 = 121;
constexpr int kColour2 = 122;
constexpr int kSwatch1 = 123;
constexpr int kSwatch2 = 124;
constexpr int kBackground = 125;
constexpr int kNoBackground = 126;
constexpr int kBackgroundName = 127;
constexpr int kFit = 130;
constexpr int kKeep = 131;
constexpr int kMelodyList = 140;
constexpr int kMelodyAdd = 141;
constexpr int kMelodyRemove = 142;
constexpr int kMelodyUp = 143;
constexpr int kMelodyDown = 144;
constexpr int kShape = 150;

// The window's client area at 96 DPI, and the settings page's.
constexpr int kDesignClientWidth = 920;
// Leaves 60 units over the settings page's 420 for the tab row and the margins, as the width
// leaves 24 over its 896. A page that grows needs these two to grow with it.
constexpr int kDesignClientHeight = 480;
constexpr int kPageWidth = 896;
constexpr int kPageHeight = 420;
constexpr int kMelodyPageWidth = 540;
constexpr int kMelodyPageHeight = 320;
// The preview's column beside the pictures at 96 DPI: at most this wide,
// and never more than half the page; the shape's choice above it.
constexpr int kPreviewColumn = 360;
constexpr int kPreviewGap = 8;
constexpr int kShapeRow = 30;

// The payload's background styles 1..8, in the order it numbers them.
constexpr const wchar_t* kGradientNames[] = {L"Vertical",          L"Horizontal",      L"Elliptic",      L"Rectangular",
                                             L"Horizontal mirror", L"Vertical mirror", L"Centre wedges", L"Bow tie"};

// The fitting boxes offered; a box the document holds that is not among
// them is added to the list when shown.
constexpr std::pair<int, int> kFitBoxes[] = {{1280, 720}, {1920, 1080}, {1920, 1200}, {2560, 1440}, {3840, 2160}};

// A path for the window; a name that is not UTF-8 (never made here) shows
// as its bytes.
std::wstring Wide(const std::string& utf8) {
  // The exception stops here, so titles, list rows and warnings can be built from a path without a
  // try of their own.
  try {
    return WidenUtf8(utf8);
  } catch (const EncodingError&) {
    return std::wstring(utf8.begin(), utf8.end());
  }
}

// An empty result stands for text that could not be converted, so a caller has to tell it from a
// real path. DropFiles leaves such a file out.
std::string Narrow(const std::wstring& wide) {
  try {
    return NarrowToUtf8(wide);
  } catch (const EncodingError&) {
    return {};
  }
}

// The saver's texts are bytes of the Windows-1252 code page, whatever the
// system's own is.
std::wstring FromSaverText(const std::string& bytes) {
  if (bytes.empty()) return {};
  // The first call only measures and the second fills. As the length is passed in, n counts no
  // closing zero and the string is exactly as long as the text.
  const int n = MultiByteToWideChar(1252, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(1252, 0, bytes.data(), static_cast<int>(bytes.size()), out.data(), n);
  return out;
}

// Only ever raises lossy and never clears it, so TextsEdited can run several fields through with
// one flag and warn once.
std::string ToSaverText(const std::wstring& text, bool& lossy) {
  if (text.empty()) return {};
  BOOL used_default = FALSE;
  // Without WC_NO_BEST_FIT_CHARS the system may swap a character for a look-alike, such as a plain
  // A for an A with a macron, and not report it. With the flag it becomes the default character
  // and used_default is set.
  const int n = WideCharToMultiByte(1252, WC_NO_BEST_FIT_CHARS, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                    nullptr, &used_default);
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(1252, WC_NO_BEST_FIT_CHARS, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr,
                      &used_default);
  lossy = lossy || used_default;
  return out;
}

std::wstring TextOf(HWND control) {
  const int n = GetWindowTextLengthW(control);
  // One place more than the text, since GetWindowTextW writes a closing zero; the resize below
  // cuts it off again.
  std::wstring text(static_cast<std::size_t>(n) + 1, L'\0');
  GetWindowTextW(control, text.data(), n + 1);
  text.resize(static_cast<std::size_t>(n));
  return text;
}

std::wstring FileName(const std::string& path) {
  const std::wstring wide = Wide(path);
  // Both separators count, so "C:\a/b.scr" gives "b.scr". A path without one comes back whole.
  const std::size_t slash = wide.find_last_of(L"\\/");
  return slash == std::wstring::npos ? wide : wide.substr(slash + 1);
}

std::wstring ProgramPath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return {};
    // A path that does not fit is cut and the returned count equals the buffer's size, so only a
    // smaller count proves the path complete. Otherwise the buffer doubles and the call is made
    // again: 260, 520, 1040 characters.
    if (n < path.size()) {
      path.resize(n);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

// The file names a common dialog gave back: one path, or with several a
// folder followed by the names in it, each ended by a zero.
std::vector<std::string> DialogPaths(const wchar_t* buffer) {
  std::vector<std::wstring> parts;
  // Stops at the first empty string, which is the double zero that ends the list. "C:\Pics",
  // "a.bmp", "b.bmp" make three parts and give "C:\Pics\a.bmp" and "C:\Pics\b.bmp"; a single part
  // is already a full path.
  for (const wchar_t* p = buffer; *p; p += wcslen(p) + 1) parts.emplace_back(p);
  std::vector<std::string> out;
  if (parts.size() == 1) {
    out.push_back(Narrow(parts[0]));
  } else if (parts.size() > 1) {
    std::wstring folder = parts[0];
    // The root of a drive comes with its backslash, as in "C:\", while other folders come without
    // one.
    if (!folder.empty() && folder.back() != L'\\') folder += L'\\';
    for (std::size_t i = 1; i < parts.size(); ++i) out.push_back(Narrow(folder + parts[i]));
  }
  return out;
}

// Pairs of caption and pattern, each ended by a zero. The literal's own closing zero after the
// last written one makes the double zero that ends the list.
constexpr const wchar_t* kSaverFilter = L"Screen savers (*.scr)\0*.scr\0";

// One of the common file dialogs: what it asks, and how.
struct FileDialog {
  const wchar_t* title;
  const wchar_t* filter;
  const wchar_t* default_extension;  // null: none
  DWORD flags;                        // beyond the ones every dialog here has
  bool save = false;
};

// The files chosen (several with OFN_ALLOWMULTISELECT), as UTF-8 paths;
// none when the user cancels. `initial` is the name the dialog starts with.
std::vector<std::string> AskForFiles(HWND owner, const FileDialog& dialog, const std::string& initial = {}) {
  // In characters: 131072 when many names may come back, 32768 for a single path. The zeros it is
  // filled with matter, because DialogPaths reads on until it meets an empty string.
  std::vector<wchar_t> buffer((dialog.flags & OFN_ALLOWMULTISELECT) ? (1 << 17) : 32768, L'\0');
  const std::wstring start = Wide(initial);
  // Copies at most one character less than the buffer holds, so the starting name keeps its
  // closing zero.
  std::copy_n(start.begin(), std::min(start.size(), buffer.size() - 1), buffer.begin());
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner;
  ofn.lpstrFilter = dialog.filter;
  ofn.lpstrFile = buffer.data();
  ofn.nMaxFile = static_cast<DWORD>(buffer.size());
  ofn.lpstrTitle = dialog.title;
  ofn.lpstrDefExt = dialog.default_extension;
  // OFN_EXPLORER makes a multiple choice come back separated by zeros, the form DialogPaths
  // splits. OFN_NOCHANGEDIR keeps the dialog from moving the process's working folder, against
  // which relative paths are resolved.
  ofn.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | dialog.flags;
  if (!(dialog.save ? GetSaveFileNameW(&ofn) : GetOpenFileNameW(&ofn))) return {};
  return DialogPaths(buffer.data());
}

void SetFont(HWND control, HFONT font) { SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE); }

}  // namespace

// ------------------------------------------------------------ demo pump

void DemoPump::ProcessMessages() {
  // Runs while a demo step is still on the stack, so the window stays alive during an effect.
  // Messages take the same way as in the program's own loop, PreTranslate first, so that keys
  // behave alike in both. Anything dispatched here may therefore run inside a step, and WM_CLOSE
  // has to allow for that.
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    // Peeking takes WM_QUIT out of the queue, and the program's loop would not see it unless it is
    // posted again.
    if (message.message == WM_QUIT) {
      // For the loop that runs the program, once the demo has returned.
      PostQuitMessage(static_cast<int>(message.wParam));
      // Asks the running step to end. The return after it is needed as well: another pass would
      // find the quit just posted and post it once more, without end.
      window_.transitions_.StopRequested = true;
      return;
    }
    if (window_.PreTranslate(message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

std::uint64_t DemoPump::ClockSeed() {
  return static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

// The settings panel reports its buttons and list clicks as the player's
// core expects them; the studio takes only those.
class StudioWindow::PanelEvents : public platform::PlatformEvents {
 public:
  explicit PanelEvents(StudioWindow& window) : window_(window) {}
  void OnCloseRequested() override {}
  void OnSlideTimer() override {}
  void OnDemoTimer() override {}
  void OnMediaNotify(platform::MediaResult) override {}
  void OnInputMessage(const platform::InputMessage&) override {}
  void OnPanelCommand(platform::PanelCommand command) override { window_.OnPanelCommand(command); }
  void OnAboutLinkClick() override {}

 private:
  StudioWindow& window_;
};

// ------------------------------------------------------------ window

StudioWindow::StudioWindow(HINSTANCE instance, gs::studio::ThumbnailDecoder thumbnails)
    : instance_(instance),
      files_(platform::MakeFileSystem()),
      doc_(*files_),
      decoder_(std::move(thumbnails)),
      panel_events_(std::make_unique<PanelEvents>(*this)),
      panel_(instance, events_) {
  // The panel was handed events_ when it was constructed; the receiver behind it is set here,
  // before BuildSettingsPage creates the panel's window and anything can be reported.
  events_.Set(panel_events_.get());
  // Messages and file questions go through these function members, so the editing code sees
  // nothing but their answers. For the choose_ members an empty path or an empty list means that
  // the user chose nothing, and the callers then leave the document as it is.
  warn = [this](const std::wstring& text) { MessageBoxW(hwnd_, text.c_str(), kAppName, MB_OK | MB_ICONWARNING); };
  ask_unsaved = [this] {
    return MessageBoxW(hwnd_, L"The saver has unsaved changes. Save them?", kAppName, MB_YESNOCANCEL | MB_ICONWARNING);
  };
  choose_save_file = [this](const std::string& suggested) -> std::string {
    const std::vector<std::string> paths =
        AskForFiles(hwnd_, {L"Save saver", kSaverFilter, L"scr", OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST, true},
                    suggested);
    return paths.empty() ? std::string() : paths[0];
  };
  choose_open_file = [this]() -> std::string {
    const std::vector<std::string> paths = AskForFiles(
        hwnd_, {L"Open saver", L"Screen savers (*.scr)\0*.scr\0All files (*.*)\0*.*\0", nullptr, OFN_FILEMUSTEXIST});
    return paths.empty() ? std::string() : paths[0];
  };
  choose_files_to_add = [this]() -> std::vector<std::string> {
    return AskForFiles(hwnd_, {L"Add pictures, videos or melodies",
                               L"Pictures, videos and melodies\0*.bmp;*.ico;*.wmf;*.emf;*.jpg;*.jpeg;*.gif;*.png;*.webp;"
                               L"*.tif;*.tiff;*.avi;*.mpeg;*.mpg;*.wav;*.mp3;*.mid;*.midi;*.rmi\0All files (*.*)\0*.*\0",
                               nullptr, OFN_FILEMUSTEXIST | OFN_ALLOWMULTISELECT});
  };
  choose_background = [this]() -> std::string {
    const std::vector<std::string> paths = AskForFiles(
        hwnd_, {L"Background picture", L"Pictures\0*.bmp;*.ico;*.jpg;*.jpeg;*.gif;*.png\0All files (*.*)\0*.*\0",
                nullptr, OFN_FILEMUSTEXIST});
    return paths.empty() ? std::string() : paths[0];
  };
  choose_player = [this]() -> std::string {
    const std::vector<std::string> paths = AskForFiles(
        hwnd_, {L"Windows player the saver starts with (glimmerset-player.scr)", kSaverFilter, nullptr, OFN_FILEMUSTEXIST});
    return paths.empty() ? std::string() : paths[0];
  };

  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpfnWndProc = WindowProc;
  wc.lpszClassName = kWindowClass;
  wc.lpszMenuName = MAKEINTRESOURCEW(IDR_STUDIO_MENU);
  wc.hIcon = LoadIcon(nullptr, IDI_APPLICATION);
  RegisterClassExW(&wc);
  WNDCLASSEXW page{};
  page.cbSize = sizeof page;
  page.hInstance = instance;
  page.hCursor = LoadCursor(nullptr, IDC_ARROW);
  page.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  page.lpfnWndProc = PageProc;
  page.lpszClassName = kPageClass;
  RegisterClassExW(&page);
  WinImageControl::RegisterWindowClass(instance);
  keys_ = LoadAcceleratorsW(instance, MAKEINTRESOURCEW(IDR_STUDIO_KEYS));

  // The last argument carries this object to WM_NCCREATE, where WindowProc ties it to the handle.
  // The size is provisional: the wanted one depends on the DPI, which is read from the finished
  // window and applied further down.
  hwnd_ = CreateWindowExW(WS_EX_CONTROLPARENT | WS_EX_ACCEPTFILES, kWindowClass, kAppName,
                          WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT, CW_USEDEFAULT, 800, 600, nullptr,
                          nullptr, instance, this);
  // Leaves an object without a window; the program checks Hwnd() right after construction and ends
  // with code 1.
  if (!hwnd_) return;
  dpi_ = DpiOf(hwnd_);
  font_ = CreatePointFont("Tahoma", 8, dpi_);

  tabs_ = CreateWindowExW(0, WC_TABCONTROLW, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_TABSTOP, 0, 0, 10, 10,
                          hwnd_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kTabs)), instance, nullptr);
  const wchar_t* names[] = {L"Pictures", L"Settings", L"Melodies"};
  for (int i = 0; i < 3; ++i) {
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<wchar_t*>(names[i]);
    SendMessageW(tabs_, TCM_INSERTITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
  }
  list_ = CreateWindowExW(WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"",
                          WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_ICON | LVS_AUTOARRANGE | LVS_SHOWSELALWAYS, 0, 0, 10,
                          10, hwnd_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kList)), instance, nullptr);
  SendMessageW(list_, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_DOUBLEBUFFER, LVS_EX_DOUBLEBUFFER);
  // The list and the pages are siblings of the tab control and not its children, so each has to be
  // raised above it or the tab control would lie over them.
  SetWindowPos(list_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  shape_label_ = CreateWindowExW(0, L"STATIC", L"Screen &shape:", WS_CHILD | WS_VISIBLE | SS_LEFT, 0, 0, 10, 10, hwnd_,
                                 nullptr, instance, nullptr);
  shape_ = CreateWindowExW(0, WC_COMBOBOXW, L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0,
                           0, 10, 10, hwnd_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kShape)), instance, nullptr);
  // The captions go in in the order of kScreenShapes, so a row of the box is directly an index
  // into that table, and Command stores it as shape_index_.
  for (const gs::studio::ScreenShape& screen : gs::studio::kScreenShapes) {
    const std::wstring caption = Wide(screen.caption);
    SendMessageW(shape_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(caption.c_str()));
  }
  SendMessageW(shape_, CB_SETCURSEL, static_cast<WPARAM>(shape_index_), 0);
  preview_.Create(hwnd_, 0, 0, 1, 1, true);
  // Above the tab control, the label just before the choice in the tab
  // order: its mnemonic moves the focus there.
  for (HWND w : {preview_.Hwnd(), shape_, shape_label_})
    SetWindowPos(w, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  BuildSettingsPage();
  BuildMelodiesPage();
  MakeImageList();
  for (HWND w : {tabs_, list_, shape_label_, shape_}) SetFont(w, font_);

  // Connected only after the pages and the image list exist, because DocumentChanged writes into
  // the controls of all pages.
  doc_.changed = [this](const gs::studio::Change& change) { DocumentChanged(change); };
  doc_.modified_changed = [this](bool) { UpdateTitle(); };
  // A new saver starts with the Windows player installed with the studio.
  gs::studio::SaveOptions options = doc_.Options();
  options.player = InstalledPlayer();
  doc_.SetOptions(options);
  // The document reported nothing while it was being connected, so a full reset is played by hand
  // to fill the list, the settings and the saving options once.
  DocumentChanged({gs::studio::Change::What::kReset});

  // Where the system put the window, with the client area the pages need.
  RECT placed{};
  GetWindowRect(hwnd_, &placed);
  PlaceWithClientSize(hwnd_, placed.left, placed.top, Scaled(kDesignClientWidth, dpi_),
                      Scaled(kDesignClientHeight, dpi_));
  // Called outright as well, since WM_SIZE comes only when the size has really changed.
  Layout();
  ShowPage(0);
  demo_.Start();
  SetTimer(hwnd_, kDemoTimer, kDemoInterval, nullptr);
}

StudioWindow::~StudioWindow() {
  // From here on the document must not reach the window: its hooks call members that are about to
  // go.
  doc_.changed = nullptr;
  doc_.modified_changed = nullptr;
  transitions_.StopRequested = true;
  // The workers go first: none may post to a window that is gone.
  pool_.reset();
  if (hwnd_ && IsWindow(hwnd_)) {
    // With the pointer cleared, WindowProc hands what follows to the default procedure. The
    // WM_DESTROY raised by DestroyWindow then runs no member and posts no quit.
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    DestroyWindow(hwnd_);
  }
  if (images_) ImageList_Destroy(images_);
  if (font_) DeleteObject(font_);
  if (swatch_brush1_) DeleteObject(swatch_brush1_);
  if (swatch_brush2_) DeleteObject(swatch_brush2_);
  // The shows played; one the player still runs stays behind.
  for (const std::wstring& file : played_) DeleteFileW(file.c_str());
  // Removes the folder only when it is empty, so it stays as long as a show's file could not be
  // deleted.
  if (!play_dir_.empty()) RemoveDirectoryW(play_dir_.c_str());
}

// Takes its place in units at 96 DPI and records those in placed_, not the scaled pixels. ApplyDpi
// can then work out each place anew from the design; at 144 DPI a left of 20 becomes 30, and going
// back gives 20 again with no rounding left over.
HWND StudioWindow::AddControl(HWND parent, const wchar_t* cls, const wchar_t* text, DWORD style, int left, int top,
                              int width, int height, int id, DWORD ex_style) {
  HWND control = CreateWindowExW(ex_style, cls, text, WS_CHILD | WS_VISIBLE | style, Scaled(left, dpi_),
                                 Scaled(top, dpi_), Scaled(width, dpi_), Scaled(height, dpi_), parent,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance_, nullptr);
  placed_.push_back({control, left, top, width, height});
  return control;
}

void StudioWindow::BuildSettingsPage() {
  // Created without WS_VISIBLE, as ShowPage decides which page is seen. The last argument ties the
  // page to this window for PageProc, which receives what the page's controls send to their
  // parent.
  settings_ = CreateWindowExW(WS_EX_CONTROLPARENT, kPageClass, L"", WS_CHILD | WS_CLIPCHILDREN, 0, 0,
                              Scaled(kPageWidth, dpi_), Scaled(kPageHeight, dpi_), hwnd_, nullptr, instance_, this);
  SetWindowPos(settings_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);

  // The player's own settings panel, without its dialog buttons.
  panel_.Create(settings_);
  panel_.SetEffectNames(settings::EffectListNames());
  for (int id : {IDC_ABOUT, IDC_WEBSITE, IDOK}) ShowWindow(GetDlgItem(panel_.Hwnd(), id), SW_HIDE);
  SetWindowPos(panel_.Hwnd(), nullptr, Scaled(8, dpi_), Scaled(8, dpi_), 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  ShowWindow(panel_.Hwnd(), SW_SHOWNA);
  // ShowSettings fills the panel with the document's own values; an edit reported during that time
  // would only write them back.
  panel_.edited = [this] {
    if (!showing_) SettingsEdited();
  };

  const DWORD label = SS_LEFT;
  const DWORD edit = WS_TABSTOP | ES_AUTOHSCROLL;
  AddControl(settings_, L"BUTTON", L"Texts", BS_GROUPBOX, 548, 8, 340, 305);
  // Controls are walked by Tab in the order they are made, and a label's mnemonic moves the focus
  // to the next control that can take it. Each label must therefore be made just before its field.
  AddControl(settings_, L"STATIC", L"&Title:", label, 560, 34, 84, 14);
  title_ = AddControl(settings_, L"EDIT", L"", edit, 648, 30, 228, 21, kTitle, WS_EX_CLIENTEDGE);
  AddControl(settings_, L"STATIC", L"A&bout text:", label, 560, 62, 84, 14);
  about_ = AddControl(settings_, L"EDIT", L"", WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN,
                      648, 58, 228, 150, kAbout, WS_EX_CLIENTEDGE);
  AddControl(settings_, L"STATIC", L"&Web address:", label, 560, 224, 84, 14);
  web_ = AddControl(settings_, L"EDIT", L"", edit, 648, 220, 228, 21, kWeb, WS_EX_CLIENTEDGE);
  AddControl(settings_, L"STATIC", L"E&xit address:", label, 560, 256, 84, 14);
  exit_ = AddControl(settings_, L"EDIT", L"", edit, 648, 252, 228, 21, kExit, WS_EX_CLIENTEDGE);
  // The limit holds for typing and pasting, not for a text set by the program. The document may
  // still refuse a text that fits here; TextsEdited deals with that.
  for (HWND e : {title_, about_, web_, exit_}) SendMessageW(e, EM_SETLIMITTEXT, 65535, 0);

  AddControl(settings_, L"BUTTON", L"Background", BS_GROUPBOX, 8, 322, 531, 89);
  AddControl(settings_, L"STATIC", L"Gradient &style:", label, 20, 348, 100, 14);
  // The 200 is the height with the list dropped down, not that of the closed box. Rows follow
  // kGradientNames, so row 0 is style 1 and row 7 is style 8.
  gradient_ = AddControl(settings_, WC_COMBOBOXW, L"", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 124, 344, 160, 200,
                         kGradient);
  for (const wchar_t* name : kGradientNames) SendMessageW(gradient_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
  AddControl(settings_, L"BUTTON", L"Colour &1...", WS_TABSTOP | BS_PUSHBUTTON, 20, 376, 90, 25, kColour1);
  // Without SS_NOTIFY a static control reports no clicks, and a click on the swatch could not open
  // the colour dialog.
  swatch1_ = AddControl(settings_, L"STATIC", L"", SS_NOTIFY, 116, 380, 32, 17, kSwatch1, WS_EX_STATICEDGE);
  AddControl(settings_, L"BUTTON", L"Colour &2...", WS_TABSTOP | BS_PUSHBUTTON, 168, 376, 90, 25, kColour2);
  swatch2_ = AddControl(settings_, L"STATIC", L"", SS_NOTIFY, 264, 380, 32, 17, kSwatch2, WS_EX_STATICEDGE);
  // A background picture is drawn tiled instead of the gradient.
  background_name_ =
      AddControl(settings_, L"STATIC", L"", SS_LEFT | SS_NOPREFIX | SS_ENDELLIPSIS, 316, 348, 212, 14, kBackgroundName);
  AddControl(settings_, L"BUTTON", L"&Picture...", WS_TABSTOP | BS_PUSHBUTTON, 316, 376, 100, 25, kBackground);
  no_background_ = AddControl(settings_, L"BUTTON", L"&Gradient instead", WS_TABSTOP | BS_PUSHBUTTON, 424, 376, 104, 25,
                              kNoBackground);

  AddControl(settings_, L"BUTTON", L"Saving", BS_GROUPBOX, 548, 322, 340, 89);
  AddControl(settings_, L"STATIC", L"&Fit pictures into:", label, 560, 348, 100, 14);
  fit_ = AddControl(settings_, WC_COMBOBOXW, L"", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 664, 344, 140, 200, kFit);
  keep_ = AddControl(settings_, L"BUTTON", L"&Keep the pictures as they are", WS_TABSTOP | BS_AUTOCHECKBOX, 560, 378,
                     250, 17, kKeep);
  for (const Placed& p : placed_) SetFont(p.hwnd, font_);
}

void StudioWindow::BuildMelodiesPage() {
  melodies_page_ =
      CreateWindowExW(WS_EX_CONTROLPARENT, kPageClass, L"", WS_CHILD | WS_CLIPCHILDREN, 0, 0,
                      Scaled(kMelodyPageWidth, dpi_), Scaled(kMelodyPageHeight, dpi_), hwnd_, nullptr, instance_, this);
  SetWindowPos(melodies_page_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  // The controls of the settings page are already in placed_; starting here gives the font only to
  // those added for this page.
  const std::size_t first = placed_.size();
  AddControl(melodies_page_, L"STATIC", L"The melodies play in this order while the show runs.", SS_LEFT, 8, 8, 400,
             14);
  melodies_ = AddControl(melodies_page_, L"LISTBOX", L"", WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT,
                         8, 28, 400, 284, kMelodyList, WS_EX_CLIENTEDGE);
  AddControl(melodies_page_, L"BUTTON", L"&Add...", WS_TABSTOP | BS_PUSHBUTTON, 420, 28, 110, 25, kMelodyAdd);
  AddControl(melodies_page_, L"BUTTON", L"&Remove", WS_TABSTOP | BS_PUSHBUTTON, 420, 60, 110, 25, kMelodyRemove);
  AddControl(melodies_page_, L"BUTTON", L"Move &up", WS_TABSTOP | BS_PUSHBUTTON, 420, 92, 110, 25, kMelodyUp);
  AddControl(melodies_page_, L"BUTTON", L"Move &down", WS_TABSTOP | BS_PUSHBUTTON, 420, 124, 110, 25, kMelodyDown);
  for (std::size_t i = first; i < placed_.size(); ++i) SetFont(placed_[i].hwnd, font_);
}

void StudioWindow::MelodyCommand(int id) {
  // Is -1 when no melody is selected, which is why each case tests the row before it uses it.
  const auto row = static_cast<int>(SendMessageW(melodies_, LB_GETCURSEL, 0, 0));
  const int n = static_cast<int>(doc_.Melodies().size());
  switch (id) {
    case kMelodyAdd: {
      const std::vector<std::string> paths = choose_files_to_add();
      if (!paths.empty()) AddFiles(paths);
      break;
    }
    case kMelodyRemove:
      if (row >= 0 && row < n) doc_.Remove(gs::studio::List::kMelodies, {row});
      break;
    case kMelodyUp:
    case kMelodyDown: {
      // The row the melody would land on. With five melodies the last is row 4, so moving it down
      // asks for row 5 and nothing happens.
      const int to = row + (id == kMelodyUp ? -1 : 1);
      if (row < 0 || row >= n || to < 0 || to >= n) break;
      doc_.Step(gs::studio::List::kMelodies, {row}, id == kMelodyUp ? -1 : 1);
      // Refilling the box keeps the selected row number, not the melody, so the selection is moved
      // after it. Pressing the button again then moves the same melody on.
      SendMessageW(melodies_, LB_SETCURSEL, static_cast<WPARAM>(to), 0);
      break;
    }
    default:
      break;
  }
}

void StudioWindow::Layout() {
  if (!hwnd_) return;
  RECT client{};
  GetClientRect(hwnd_, &client);
  const int margin = Scaled(4, dpi_);
  SetWindowPos(tabs_, nullptr, margin, margin, client.right - 2 * margin, client.bottom - 2 * margin,
               SWP_NOZORDER | SWP_NOACTIVATE);
  RECT area{};
  GetWindowRect(tabs_, &area);
  MapWindowPoints(nullptr, hwnd_, reinterpret_cast<POINT*>(&area), 2);
  // Turns the tab control's outer rectangle into the area below its tabs, in the window's own
  // coordinates. It has to follow the resize above, whose result it starts from.
  SendMessageW(tabs_, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
  // The pictures on the left, the preview of the selected one on the right.
  const int column = std::min(Scaled(kPreviewColumn, dpi_), static_cast<int>(area.right - area.left) / 2);
  // At 96 DPI, an area 600 wide gives the column min(360, 300) = 300 and leaves the list 292 after
  // the gap. An area 900 wide gives it the full 360.
  const int column_left = area.right - column;
  SetWindowPos(list_, nullptr, area.left, area.top,
               std::max(0, column_left - Scaled(kPreviewGap, dpi_) - static_cast<int>(area.left)),
               area.bottom - area.top, SWP_NOZORDER | SWP_NOACTIVATE);
  SetWindowPos(shape_label_, nullptr, column_left, area.top + Scaled(7, dpi_), Scaled(84, dpi_), Scaled(14, dpi_),
               SWP_NOZORDER | SWP_NOACTIVATE);
  SetWindowPos(shape_, nullptr, column_left + Scaled(88, dpi_), area.top + Scaled(3, dpi_),
               std::min(Scaled(160, dpi_), std::max(0, column - Scaled(88, dpi_))), Scaled(200, dpi_),
               SWP_NOZORDER | SWP_NOACTIVATE);
  // Kept for UpdatePreview, which fits the screen's shape into the same box when it draws later.
  preview_box_ = {column_left, area.top + Scaled(kShapeRow, dpi_), area.right, area.bottom};
  // Placed at once, with the slide it shows stretched until it is drawn
  // again for the new size.
  const gfx::Rect place =
      gs::studio::PreviewRect(gs::studio::kScreenShapes[shape_index_], preview_box_.right - preview_box_.left,
                              preview_box_.bottom - preview_box_.top);
  preview_.Place(preview_box_.left + place.left, preview_box_.top + place.top, place.right - place.left,
                 place.bottom - place.top);
  PreviewDue();
  // The settings keep their designed size, at the window's DPI.
  SetWindowPos(settings_, nullptr, area.left, area.top, Scaled(kPageWidth, dpi_), Scaled(kPageHeight, dpi_),
               SWP_NOZORDER | SWP_NOACTIVATE);
  SetWindowPos(melodies_page_, nullptr, area.left, area.top, Scaled(kMelodyPageWidth, dpi_),
               Scaled(kMelodyPageHeight, dpi_), SWP_NOZORDER | SWP_NOACTIVATE);
  SendMessageW(list_, LVM_ARRANGE, LVA_DEFAULT, 0);
}

void StudioWindow::ApplyDpi(UINT dpi) {
  // A repeated or empty DPI would rebuild the image list and decode all thumbnails again for
  // nothing.
  if (dpi == 0 || dpi == dpi_) return;
  dpi_ = dpi;
  HFONT fresh = CreatePointFont("Tahoma", 8, dpi_);
  // If no font can be made for the new DPI, the old one stays in use and font_ remains valid for
  // the controls.
  if (fresh) {
    if (font_) DeleteObject(font_);
    font_ = fresh;
  }
  for (const Placed& p : placed_) {
    PlaceAtDpi({p.hwnd, double(p.left), double(p.top), double(p.width), double(p.height)}, dpi_);
    SetFont(p.hwnd, font_);
  }
  for (HWND w : {tabs_, list_, shape_label_, shape_}) SetFont(w, font_);
  // The panel lays itself out at its parent's corner; it is moved to its
  // place on the page after.
  panel_.ApplyDpi(dpi_);
  SetWindowPos(panel_.Hwnd(), nullptr, Scaled(8, dpi_), Scaled(8, dpi_), 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  // Thumbnails are decoded again for the new size of their box.
  MakeImageList();
  // An empty argument makes FillList keep the selection it finds. It is needed here as well
  // because it asks for the thumbnails that MakeImageList has just dropped.
  FillList({});
  Layout();
  RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void StudioWindow::MakeImageList() {
  // The pool goes first, as its workers decode for the old size. It is made again at the end, once
  // the new size and the list for it are set.
  pool_.reset();
  thumbs_posted_ = false;
  // Image numbers belong to the old list and requests to the old pool. With both forgotten,
  // RequestThumbnails asks again for each row.
  image_of_.clear();
  requested_.clear();
  thumb_size_ = Scaled(kThumbnailSize, dpi_);
  if (images_) ImageList_Destroy(images_);
  images_ = ImageList_Create(thumb_size_, thumb_size_, ILC_COLOR32, 16, 16);
  // Image 0 is the placeholder: a frame that a thumbnail fills in.
  {
    DibCanvas canvas(thumb_size_, thumb_size_);
    gfx::Bitmap frame(thumb_size_, thumb_size_);
    const COLORREF face = GetSysColor(COLOR_WINDOW);
    frame.Fill(gfx::FromColorRef(face));
    const gfx::Pixel edge = gfx::Rgb(200, 200, 200);
    // The frame sits an eighth of the box in from the edge: in a box of 96 pixels its lines run at
    // 12 and at 83.
    const int inset = thumb_size_ / 8;
    for (int i = inset; i < thumb_size_ - inset; ++i) {
      frame.At(i, inset) = frame.At(i, thumb_size_ - inset - 1) = edge;
      frame.At(inset, i) = frame.At(thumb_size_ - inset - 1, i) = edge;
    }
    for (int y = 0; y < thumb_size_; ++y)
      for (gfx::Pixel *p = frame.Row(y), *end = p + thumb_size_; p != end; ++p) *p |= 0xFF000000u;
    if (canvas.Ok()) {
      canvas.CopyFrom(frame);
      HBITMAP bitmap = static_cast<HBITMAP>(GetCurrentObject(canvas.Dc(), OBJ_BITMAP));
      // The list takes a copy; the canvas keeps its own.
      HBITMAP copy = static_cast<HBITMAP>(CopyImage(bitmap, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
      ImageList_Add(images_, copy ? copy : bitmap, nullptr);
      if (copy) DeleteObject(copy);
    }
  }
  SendMessageW(list_, LVM_SETIMAGELIST, LVSIL_NORMAL, reinterpret_cast<LPARAM>(images_));
  SendMessageW(list_, LVM_SETICONSPACING, 0,
               MAKELPARAM(thumb_size_ + Scaled(28, dpi_), thumb_size_ + Scaled(40, dpi_)));
  pool_ = std::make_unique<gs::studio::ThumbnailPool>(thumb_size_, thumb_size_, 0, decoder_);
  // May be called from the pool's workers, so it does no more than swap a flag and post a message.
  // The list is touched only in TakeThumbnails, on the window's own thread.
  pool_->ready = [this] {
    // One message at a time: the window takes every result waiting.
    if (!thumbs_posted_.exchange(true)) PostMessageW(hwnd_, kThumbnailsReady, 0, 0);
  };
}

void StudioWindow::RequestThumbnails() {
  // Brings the pool in line with the rows shown: it asks for items with neither an image nor a
  // request, then cancels requests for items that have left. Images of items removed stay in
  // image_of_, so a removal that is undone shows its thumbnail at once. Inserting into requested_
  // doubles as the test against asking twice.
  std::set<std::uint64_t> present;
  for (const gs::studio::ItemPtr& item : rows_) {
    present.insert(item->id);
    if (!image_of_.count(item->id) && requested_.insert(item->id).second) pool_->Request(item);
  }
  for (auto it = requested_.begin(); it != requested_.end();) {
    if (!present.count(*it) && !image_of_.count(*it)) {
      pool_->Cancel(*it);
      it = requested_.erase(it);
    } else {
      ++it;
    }
  }
}

void StudioWindow::TakeThumbnails() {
  // Cleared before the results are taken. A result that comes in after that posts a new message;
  // cleared afterwards, one arriving in between would wait with no message to fetch it.
  thumbs_posted_ = false;
  if (!pool_) return;
  for (gs::studio::Thumbnail& t : pool_->TakeReady()) {
    requested_.erase(t.id);
    if (t.pixels.Empty()) {
      image_of_[t.id] = 0;  // a video, a damaged file: the frame stays
      continue;
    }
    gfx::Bitmap cell(thumb_size_, thumb_size_);
    cell.Fill(gfx::FromColorRef(GetSysColor(COLOR_WINDOW)));
    // The cell has a fixed size, so the thumbnail is limited to it and centred. In a box of 96, a
    // picture of 96 x 64 starts at 0 across and at 16 down.
    const int w = std::min(t.pixels.Width(), thumb_size_);
    const int h = std::min(t.pixels.Height(), thumb_size_);
    const int x0 = (thumb_size_ - w) / 2;
    const int y0 = (thumb_size_ - h) / 2;
    for (int y = 0; y < h; ++y) std::memcpy(&cell.At(x0, y0 + y), t.pixels.Row(y), sizeof(gfx::Pixel) * w);
    // Opaque: a 32-bit image with an alpha channel of 0 may be drawn as
    // transparent by the list.
    for (int y = 0; y < thumb_size_; ++y)
      for (gfx::Pixel *p = cell.Row(y), *end = p + thumb_size_; p != end; ++p) *p |= 0xFF000000u;
    const BITMAPINFO info = TopDownInfo(thumb_size_, thumb_size_);
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap) continue;
    // One copy for the whole image: rows of 32-bit pixels need no padding, and the top-down header
    // gives the section the row order of the bitmap.
    std::memcpy(bits, cell.Data(), sizeof(gfx::Pixel) * cell.Width() * cell.Height());
    const int index = ImageList_Add(images_, bitmap, nullptr);
    DeleteObject(bitmap);
    // The request was already struck off and no image is recorded, so the item counts as not yet
    // asked for, and the next RequestThumbnails tries it again.
    if (index < 0) continue;
    image_of_[t.id] = index;
    // The row is looked up by id, since rows may have moved while the picture was decoded. If the
    // item is gone, the image is still kept for its return.
    for (std::size_t row = 0; row < rows_.size(); ++row) {
      if (rows_[row]->id != t.id) continue;
      LVITEMW item{};
      item.mask = LVIF_IMAGE;
      item.iItem = static_cast<int>(row);
      item.iImage = index;
      SendMessageW(list_, LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    }
  }
}

int StudioWindow::PendingThumbnails() const {
  // An item whose decoding gave nothing has an entry with image 0 and is not counted, so the count
  // can reach zero although some rows keep the placeholder.
  int n = 0;
  for (const gs::studio::ItemPtr& item : rows_) n += image_of_.count(item->id) ? 0 : 1;
  return n;
}

int StudioWindow::ImageOf(std::uint64_t id) const {
  // Image 0, the placeholder frame, stands both for not decoded yet and for nothing to show.
  const auto it = image_of_.find(id);
  return it == image_of_.end() ? 0 : it->second;
}

bool StudioWindow::PreTranslate(MSG& message) {
  // While a save runs, messages are offered to its dialog alone; shortcuts must not reach the
  // document that is being written.
  if (saving_) return IsDialogMessageW(saving_, &message) != FALSE;
  if (!hwnd_) return false;
  HWND root = GetAncestor(message.hwnd, GA_ROOT);
  // Only messages of this window and its children are translated; those of another top-level
  // window are left to the ordinary dispatch.
  if (root != hwnd_) return false;
  if (message.message == WM_KEYDOWN && (GetKeyState(VK_CONTROL) & 0x8000)) {
    // An edit field keeps its own undo and its own Ctrl+A.
    wchar_t cls[16] = {};
    GetClassNameW(GetFocus(), cls, 16);
    const bool in_edit = lstrcmpiW(cls, L"Edit") == 0;
    // Returning false here skips the accelerators, so the key is dispatched to the field. Ctrl+Z
    // in the title then takes back typing and not the last change to the document.
    if (in_edit && (message.wParam == 'Z' || message.wParam == 'Y' || message.wParam == 'A')) return false;
  }
  if (keys_ && TranslateAcceleratorW(hwnd_, keys_, &message)) return true;
  // Enter in the multi-line field is a new line, not the panel's button.
  if (message.message == WM_KEYDOWN && message.wParam == VK_RETURN && message.hwnd == about_) return false;
  // Gives a window that is no dialog the keys of one: Tab, the arrows and the mnemonics. A true
  // result means the message is used up and must not be dispatched again.
  return IsDialogMessageW(hwnd_, &message) != FALSE;
}

LRESULT CALLBACK StudioWindow::WindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* self = static_cast<StudioWindow*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
    // Set already here because CreateWindowExW has not returned yet, and the messages it sends
    // after this one need the handle in Proc.
    self->hwnd_ = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<StudioWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  // Some messages come before WM_NCCREATE, when no object is tied to the handle, and others after
  // the destructor has cleared it.
  if (!self) return DefWindowProcW(hwnd, message, wparam, lparam);
  return self->Proc(message, wparam, lparam);
}

// The settings page hands what its fields report to the window.
LRESULT CALLBACK StudioWindow::PageProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    SetWindowLongPtrW(hwnd, GWLP_USERDATA,
                      reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams));
  }
  auto* self = reinterpret_cast<StudioWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (self) {
    switch (message) {
      case WM_COMMAND:
        if (self->Command(LOWORD(wparam), HIWORD(wparam), reinterpret_cast<HWND>(lparam))) return 0;
        break;
      // A static control asks its parent for its background, so this arrives at the page and not
      // in Proc. The swatches have no text, and the brush returned fills them with the colour. The
      // brush stays the window's to delete.
      case WM_CTLCOLORSTATIC: {
        const auto control = reinterpret_cast<HWND>(lparam);
        if (control == self->swatch1_ && self->swatch_brush1_) return reinterpret_cast<LRESULT>(self->swatch_brush1_);
        if (control == self->swatch2_ && self->swatch_brush2_) return reinterpret_cast<LRESULT>(self->swatch_brush2_);
        break;
      }
      default:
        break;
    }
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

LRESULT StudioWindow::Proc(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_SIZE:
      Layout();
      return 0;
    case WM_SETFOCUS:
      // Back from another window: the keys go to the page shown, the
      // pictures' list first.
      if (page_ == 0) {
        SetFocus(list_);
      } else {
        HWND page = page_ == 1 ? settings_ : melodies_page_;
        HWND first = GetNextDlgTabItem(page, nullptr, FALSE);
        SetFocus(first ? first : page);
      }
      return 0;
    case WM_NEXTDLGCTL: {
      // The dialog manager's way of following a label's mnemonic, sent here
      // by IsDialogMessage although the window is no dialog: the focus goes
      // to the given control (lparam) or to the next or previous one.
      HWND target = lparam ? reinterpret_cast<HWND>(wparam) : GetNextDlgTabItem(hwnd_, GetFocus(), wparam != 0);
      if (target) SetFocus(target);
      return 0;
    }
    case WM_GETMINMAXINFO: {
      auto* info = reinterpret_cast<MINMAXINFO*>(lparam);
      info->ptMinTrackSize = {Scaled(480, dpi_), Scaled(360, dpi_)};
      return 0;
    }
    case WM_DPICHANGED: {
      const auto* suggested = reinterpret_cast<const RECT*>(lparam);
      // The move may bring a WM_SIZE that is laid out at the old DPI. ApplyDpi comes after it, so
      // the last layout is the one at the new DPI.
      SetWindowPos(hwnd_, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                   suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
      ApplyDpi(LOWORD(wparam));
      return 0;
    }
    case WM_COMMAND:
      if (Command(LOWORD(wparam), HIWORD(wparam), reinterpret_cast<HWND>(lparam))) return 0;
      break;
    case WM_NOTIFY:
      return Notify(*reinterpret_cast<const NMHDR*>(lparam));
    case WM_INITMENUPOPUP:
      UpdateMenu(reinterpret_cast<HMENU>(wparam));
      return 0;
    case WM_TIMER:
      if (wparam == kDemoTimer) {
        demo_.Tick();
      } else if (wparam == kCloseTimer) {
        // Makes the timer fire once. If the demo step is still running when the posted WM_CLOSE
        // comes, that starts the timer again.
        KillTimer(hwnd_, kCloseTimer);
        PostMessageW(hwnd_, WM_CLOSE, 0, 0);
      }
      return 0;
    case kThumbnailsReady:
      TakeThumbnails();
      return 0;
    case kPreviewDue:
      // The flag, not the message, says whether drawing is wanted; a message that finds it already
      // cleared does nothing.
      if (preview_due_) UpdatePreview();
      return 0;
    case WM_DROPFILES:
      DropFiles(reinterpret_cast<HDROP>(wparam));
      return 0;
    case WM_MOUSEMOVE:
      if (dragging_) {
        // With the mouse captured the pointer can be left of or above the window. The casts to
        // short keep such coordinates negative instead of turning them into large numbers.
        POINT at{static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))};
        MapWindowPoints(hwnd_, list_, &at, 1);
        const int row = DropRow(at);
        // The mark is tied to an item, while DropRow may name the place behind the last one. With
        // five pictures, row 5 becomes "after item 4" and row 2 is simply "before item 2".
        LVINSERTMARK mark{sizeof mark, row < static_cast<int>(rows_.size()) ? 0u : DWORD(LVIM_AFTER),
                          row < static_cast<int>(rows_.size()) ? row : row - 1, 0};
        SendMessageW(list_, LVM_SETINSERTMARK, 0, reinterpret_cast<LPARAM>(&mark));
        return 0;
      }
      break;
    case WM_LBUTTONUP:
      if (dragging_) {
        EndDrag(true, {static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))});
        return 0;
      }
      break;
    case WM_KEYDOWN:
      if (dragging_ && wparam == VK_ESCAPE) {
        EndDrag(false, {});
        return 0;
      }
      break;
    case WM_CAPTURECHANGED:
      // Something else has taken the mouse, so its release will not arrive here; the drag ends
      // with nothing moved.
      if (dragging_ && reinterpret_cast<HWND>(lparam) != hwnd_) EndDrag(false, {});
      return 0;
    case WM_CLOSE:
      // A demo step is on the stack: let it stop before the window goes.
      if (transitions_.InTransition) {
        // Waiting here would not help, as the step can only finish once this call has returned to
        // it. The close is put off by 50 ms and then tried again.
        transitions_.StopRequested = true;
        SetTimer(hwnd_, kCloseTimer, 50, nullptr);
        return 0;
      }
      // A text still being typed is not in the document yet. Without this, MaybeSave could find
      // the document unmodified and the text would be lost.
      CommitFields();
      if (!MaybeSave()) return 0;
      KillTimer(hwnd_, kDemoTimer);
      DestroyWindow(hwnd_);
      return 0;
    case WM_DESTROY:
      KillTimer(hwnd_, kDemoTimer);
      // As in the destructor, the workers must be gone before the handle they post to.
      pool_.reset();
      PostQuitMessage(0);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(hwnd_, message, wparam, lparam);
}

bool StudioWindow::Command(int id, int code, HWND control) {
  // A handle means a control is reporting; menu commands and accelerators have none and go to the
  // second switch. A false result hands the message on to the default procedure.
  if (control) {
    switch (id) {
      case kTitle:
      case kWeb:
      case kExit:
      case kAbout:
        // Taken when the field is left, not at each letter. Commands that can be given with the
        // focus still in a field call CommitFields for the same effect.
        if (code == EN_KILLFOCUS && !showing_) TextsEdited();
        return true;
      case kGradient:
        if (code == CBN_SELCHANGE && !showing_) GradientEdited();
        return true;
      case kShape:
        if (code == CBN_SELCHANGE) {
          const auto i = static_cast<int>(SendMessageW(shape_, CB_GETCURSEL, 0, 0));
          if (i >= 0 && i < gs::studio::kScreenShapeCount && i != shape_index_) {
            shape_index_ = i;
            // Decoded again for the new screen, and placed in its shape.
            picture_key_.reset();
            background_key_.reset();
            Layout();
          }
        }
        return true;
      case kFit:
        if (code == CBN_SELCHANGE && !showing_) OptionsEdited();
        return true;
      case kKeep:
        if (code == BN_CLICKED && !showing_) OptionsEdited();
        return true;
      case kColour1:
      case kColour2:
        if (code == BN_CLICKED) PickColour(id == kColour1);
        return true;
      case kSwatch1:
      case kSwatch2:
        if (code == STN_CLICKED) PickColour(id == kSwatch1);
        return true;
      case kBackground:
        if (code == BN_CLICKED) {
          const std::string path = choose_background();
          if (!path.empty()) {
            if (auto refusal = doc_.SetBackground(path)) warn(Wide(gs::studio::RefusalLines({*refusal})));
          }
        }
        return true;
      case kNoBackground:
        if (code == BN_CLICKED) doc_.SetBackground({});
        return true;
      case kMelodyAdd:
      case kMelodyRemove:
      case kMelodyUp:
      case kMelodyDown:
        if (code == BN_CLICKED) MelodyCommand(id);
        return true;
      case kMelodyList:
        return true;
      default:
        return false;
    }
  }
  switch (id) {
    case IDM_NEW: {
      CommitFields();
      if (!MaybeSave()) return true;
      // Read before New() and put into the new document's options, so a player chosen by hand need
      // not be chosen again for the next saver.
      const std::string player = doc_.Options().player;
      doc_.New();
      gs::studio::SaveOptions options = doc_.Options();
      options.player = player.empty() ? InstalledPlayer() : player;
      doc_.SetOptions(options);
      ShowOptions();
      return true;
    }
    case IDM_OPEN: {
      CommitFields();
      if (!MaybeSave()) return true;
      const std::string path = choose_open_file();
      if (!path.empty()) Open(path);
      return true;
    }
    case IDM_SAVE:
      Save();
      return true;
    case IDM_SAVE_AS:
      SaveAs();
      return true;
    case IDM_ADD: {
      const std::vector<std::string> paths = choose_files_to_add();
      if (!paths.empty()) AddFiles(paths);
      return true;
    }
    case IDM_PLAY:
      Play();
      return true;
    case IDM_EXIT:
      // Goes the way of the close box, with the same wait for a demo step and the same question
      // about unsaved changes.
      PostMessageW(hwnd_, WM_CLOSE, 0, 0);
      return true;
    case IDM_UNDO:
      // Text still in a field is made an edit first, so that it is what gets undone and not an
      // older change beneath it.
      CommitFields();
      if (doc_.Undo().CanUndo()) doc_.Undo().Undo();
      return true;
    case IDM_REDO:
      CommitFields();
      if (doc_.Undo().CanRedo()) doc_.Undo().Redo();
      return true;
    case IDM_REMOVE:
      RemoveSelected();
      return true;
    case IDM_MOVE_UP:
      MoveSelected(-1);
      return true;
    case IDM_MOVE_DOWN:
      MoveSelected(1);
      return true;
    case IDM_SELECT_ALL: {
      std::vector<int> all(rows_.size());
      for (std::size_t i = 0; i < all.size(); ++i) all[i] = static_cast<int>(i);
      SelectRows(all);
      return true;
    }
    case IDM_SHOW_PICTURES:
      ShowPage(0);
      return true;
    case IDM_SHOW_SETTINGS:
      ShowPage(1);
      return true;
    case IDM_SHOW_MELODIES:
      ShowPage(2);
      return true;
    default:
      return false;
  }
}

LRESULT StudioWindow::Notify(const NMHDR& header) {
  if (header.hwndFrom == tabs_ && header.code == TCN_SELCHANGE) {
    ShowPage(static_cast<int>(SendMessageW(tabs_, TCM_GETCURSEL, 0, 0)));
    return 0;
  }
  if (header.hwndFrom != list_) return 0;
  switch (header.code) {
    case LVN_BEGINDRAG:
      BeginDrag();
      return 0;
    case LVN_ITEMCHANGED: {
      const auto& change = reinterpret_cast<const NMLISTVIEW&>(header);
      // The exclusive or leaves the state bits that changed; only a change of selection or focus
      // can alter which slide is previewed. Filling the list causes many of these, and PreviewDue
      // folds them into one drawing.
      if ((change.uChanged & LVIF_STATE) && ((change.uOldState ^ change.uNewState) & (LVIS_SELECTED | LVIS_FOCUSED)))
        PreviewDue();
      return 0;
    }
    case LVN_KEYDOWN: {
      const auto& key = reinterpret_cast<const NMLVKEYDOWN&>(header);
      if (key.wVKey == VK_DELETE) RemoveSelected();
      if (key.wVKey == 'A' && (GetKeyState(VK_CONTROL) & 0x8000)) Command(IDM_SELECT_ALL, 0, nullptr);
      return 0;
    }
    default:
      return 0;
  }
}

void StudioWindow::ShowPage(int index) {
  // The tab control gives -1 when no tab is selected; that and other numbers out of range lead to
  // the pictures.
  page_ = index >= 0 && index <= 2 ? index : 0;
  for (HWND w : {list_, shape_label_, shape_, preview_.Hwnd()}) ShowWindow(w, page_ == 0 ? SW_SHOW : SW_HIDE);
  ShowWindow(settings_, page_ == 1 ? SW_SHOW : SW_HIDE);
  ShowWindow(melodies_page_, page_ == 2 ? SW_SHOW : SW_HIDE);
  // Setting the tab by message raises no TCN_SELCHANGE, so this does not lead back here through
  // Notify.
  SendMessageW(tabs_, TCM_SETCURSEL, static_cast<WPARAM>(page_), 0);
  // Hidden during construction, the window must not take the focus; WM_SETFOCUS gives it to the
  // list later.
  if (page_ == 0 && IsWindowVisible(hwnd_)) SetFocus(list_);
}

void StudioWindow::UpdateMenu(HMENU menu) {
  const gs::studio::UndoStack& undo = doc_.Undo();
  auto set = [menu](UINT id, bool enabled, const std::wstring* text) {
    if (text) ModifyMenuW(menu, id, MF_BYCOMMAND | MF_STRING, id, text->c_str());
    EnableMenuItem(menu, id, MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
  };
  // The message comes for whichever popup is about to open. A state of -1 means the popup has no
  // Undo entry, so there is nothing in it to update.
  if (GetMenuState(menu, IDM_UNDO, MF_BYCOMMAND) != static_cast<UINT>(-1)) {
    const std::wstring undo_text =
        undo.CanUndo() ? L"&Undo " + Wide(undo.UndoText()) + L"\tCtrl+Z" : std::wstring(L"&Undo\tCtrl+Z");
    const std::wstring redo_text =
        undo.CanRedo() ? L"&Redo " + Wide(undo.RedoText()) + L"\tCtrl+Y" : std::wstring(L"&Redo\tCtrl+Y");
    set(IDM_UNDO, undo.CanUndo(), &undo_text);
    set(IDM_REDO, undo.CanRedo(), &redo_text);
    const bool any = !SelectedRows().empty();
    set(IDM_REMOVE, any, nullptr);
    set(IDM_MOVE_UP, any, nullptr);
    set(IDM_MOVE_DOWN, any, nullptr);
  }
}

// ------------------------------------------------------------ showing

void StudioWindow::DocumentChanged(const gs::studio::Change& change) {
  using What = gs::studio::Change::What;
  // The way back from the document to the screen. The picture list is rebuilt only when its rows
  // changed, as that resets its scrolling and selection; the settings are refilled after each
  // change, and the saving options only on a reset.
  const bool pictures = change.list == gs::studio::List::kPictures;
  const bool list_changed =
      change.what == What::kReset || (pictures && (change.what == What::kInserted || change.what == What::kRemoved ||
                                                   change.what == What::kReplaced || change.what == What::kReordered));
  if (list_changed) {
    // The selection is kept by the items' ids: rows move under it.
    std::vector<std::uint64_t> selected;
    // Here rows_ is still the list as it was before the change, which is what the selected row
    // numbers refer to. FillList replaces it further down.
    for (int row : SelectedRows()) selected.push_back(rows_[static_cast<std::size_t>(row)]->id);
    const std::vector<gs::studio::ItemPtr>& now = doc_.Pictures();
    if (change.what == What::kInserted) {
      selected.clear();
      for (int i = 0; i < change.count; ++i)
        if (change.first + i < static_cast<int>(now.size()))
          selected.push_back(now[static_cast<std::size_t>(change.first + i)]->id);
    } else if (change.what == What::kReset) {
      selected.clear();
      if (!now.empty()) selected.push_back(now.front()->id);
    } else if (change.what == What::kRemoved && !now.empty()) {
      // If all selected pictures were removed, a neighbour is selected. Removing rows 2 and 3 of
      // five leaves three, and min(2, 2) picks the former row 4. Removing row 4 of five leaves
      // four, and min(4, 3) picks the new last row.
      bool left = false;
      for (const gs::studio::ItemPtr& item : now)
        left = left || std::find(selected.begin(), selected.end(), item->id) != selected.end();
      // The picture that took the place of the first one removed.
      if (!left && !selected.empty())
        selected = {now[static_cast<std::size_t>(std::min(change.first, static_cast<int>(now.size()) - 1))]->id};
    }
    FillList(selected);
  }
  // Covers both refills below, whose controls may report changes that are not the user's.
  showing_ = true;
  ShowSettings();
  if (change.what == What::kReset) ShowOptions();
  showing_ = false;
  UpdateTitle();
  // The display mode, the gradient, the background or the slide changed.
  PreviewDue();
}

void StudioWindow::PreviewDue() {
  // However many changes come in a row, one message is posted until UpdatePreview clears the flag.
  // Drawing then happens once, after they are all in place.
  if (preview_due_ || !hwnd_) return;
  preview_due_ = true;
  PostMessageW(hwnd_, kPreviewDue, 0, 0);
}

const imaging::Picture* StudioWindow::Decoded(const gs::studio::ItemPtr& item, std::optional<imaging::Picture>& cache,
                                              std::optional<gs::studio::ItemSource>& key) {
  if (!item) return nullptr;
  // The key holds the item's source and not the screen shape, so code that changes shape_index_
  // must reset both keys, or a picture decoded for the old shape is shown again.
  if (key != item->source) {
    // Set before decoding, so that a picture that gives no result is remembered as such and not
    // decoded again at each drawing. The pointer returned stays good only until the same cache is
    // filled anew.
    key = item->source;
    const imaging::MetafileHook metafiles = [](std::string_view ext, std::span<const std::uint8_t> bytes,
                                               imaging::ShownSize) { return DecodeMetafile(ext, bytes); };
    cache = gs::studio::DecodeForScreen(*files_, *item, gs::studio::kScreenShapes[shape_index_], metafiles);
  }
  return cache ? &*cache : nullptr;
}

void StudioWindow::UpdatePreview() {
  // Cleared first, so that a change made from here on posts a new message.
  preview_due_ = false;
  // The slide with the focus, when it is selected; else the first selected.
  int row = static_cast<int>(SendMessageW(list_, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
  // The focus can rest on a row that is not selected, for instance after Ctrl was used to deselect
  // it.
  if (row < 0 || !(SendMessageW(list_, LVM_GETITEMSTATE, static_cast<WPARAM>(row), LVIS_SELECTED) & LVIS_SELECTED)) {
    const std::vector<int> selected = SelectedRows();
    row = selected.empty() ? -1 : selected.front();
  }
  const gs::studio::ItemPtr item =
      row >= 0 && row < static_cast<int>(rows_.size()) ? rows_[static_cast<std::size_t>(row)] : nullptr;
  const gs::studio::ScreenShape& screen = gs::studio::kScreenShapes[shape_index_];
  const gfx::Rect place =
      gs::studio::PreviewRect(screen, preview_box_.right - preview_box_.left, preview_box_.bottom - preview_box_.top);
  const int w = place.right - place.left;
  const int h = place.bottom - place.top;
  // In a very small window there is no room for a preview, and the drawing is left out until
  // Layout asks again.
  if (w <= 0 || h <= 0) return;
  // Picture and background have a cache each, so stepping through the slides does not decode the
  // background again.
  const imaging::Picture* picture = Decoded(item, picture_, picture_key_);
  const imaging::Picture* background = Decoded(doc_.Background(), background_, background_key_);
  preview_.Resize(w, h);
  preview_.Place(preview_box_.left + place.left, preview_box_.top + place.top, w, h);
  // Composed at the full size of the chosen screen and only then scaled to the preview, so sizes
  // and positions are worked out for that screen and not for the small box.
  gs::studio::DrawSlideScaled(preview_.Picture(), gs::studio::ComposeSlide(doc_.GetDefaults(), picture, background,
                                                                           screen.width, screen.height));
  preview_.Invalidate({0, 0, w, h});
}

void StudioWindow::FillList(const std::vector<std::uint64_t>& selection) {
  std::vector<std::uint64_t> keep = selection;
  // An empty argument means "as it is now". The ids are read before rows_ is replaced, while the
  // row numbers still fit it.
  if (keep.empty())
    for (int row : SelectedRows()) keep.push_back(rows_[static_cast<std::size_t>(row)]->id);
  rows_ = doc_.Pictures();
  // Drawing is off while the rows are replaced, to avoid flicker; it must be switched on again
  // below, followed by a repaint of the whole list.
  SendMessageW(list_, WM_SETREDRAW, FALSE, 0);
  SendMessageW(list_, LVM_DELETEALLITEMS, 0, 0);
  int focus = -1;
  for (std::size_t row = 0; row < rows_.size(); ++row) {
    const std::wstring name = Wide(rows_[row]->name);
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_STATE;
    item.iItem = static_cast<int>(row);
    item.pszText = const_cast<wchar_t*>(name.c_str());
    item.iImage = ImageOf(rows_[row]->id);
    const bool selected = std::find(keep.begin(), keep.end(), rows_[row]->id) != keep.end();
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    item.state = selected ? LVIS_SELECTED : 0;
    // Several rows may be selected but one item holds the focus: the first selected, which is also
    // scrolled into view and previewed.
    if (selected && focus < 0) {
      item.state |= LVIS_FOCUSED;
      focus = static_cast<int>(row);
    }
    SendMessageW(list_, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
  }
  SendMessageW(list_, WM_SETREDRAW, TRUE, 0);
  if (focus >= 0) SendMessageW(list_, LVM_ENSUREVISIBLE, static_cast<WPARAM>(focus), FALSE);
  InvalidateRect(list_, nullptr, TRUE);
  RequestThumbnails();
}

void StudioWindow::ShowSettings() {
  // The caller must have set showing_, since the fields written here report changes as if they
  // were typed in.
  const gs::studio::Defaults& d = doc_.GetDefaults();
  try {
    settings::FillPanel(panel_, d.show);
  } catch (const std::exception&) {
    // An effect list naming effects outside the list (only another
    // program writes one): shown as none checked until the author picks.
    panel_.SetEffectChecks(std::vector<bool>(settings::kEffectListSize, false));
  }
  auto set_text = [](HWND e, const std::string& bytes) {
    std::wstring t = FromSaverText(bytes);
    // Written only when it differs: setting a text puts the caret back to the start and drops the
    // field's own undo.
    if (e != nullptr && TextOf(e) != t) SetWindowTextW(e, t.c_str());
  };
  const gs::studio::Texts& texts = doc_.GetTexts();
  set_text(title_, texts.title);
  set_text(web_, texts.web_address);
  set_text(exit_, texts.exit_address);
  // The multi-line field shows the saver's line ends as Windows writes them.
  std::string about;
  // "a\nb" becomes "a\r\nb", while a line end that already has its \r is left alone. TextsEdited
  // takes the added ones out again.
  for (std::size_t i = 0; i < texts.about.size(); ++i) {
    if (texts.about[i] == '\n' && (i == 0 || texts.about[i - 1] != '\r')) about += '\r';
    about += texts.about[i];
  }
  set_text(about_, about);
  const int style = d.gradient_style;
  // A style outside 1 to 8 is shown as the first row; the document itself is not changed by that.
  SendMessageW(gradient_, CB_SETCURSEL, static_cast<WPARAM>(style >= 1 && style <= 8 ? style - 1 : 0), 0);
  const gs::studio::ItemPtr& background = doc_.Background();
  EnableWindow(gradient_, background == nullptr);
  EnableWindow(no_background_, background != nullptr);
  const std::wstring shown = background ? L"Picture: " + Wide(background->name) : L"No picture: the gradient";
  SetWindowTextW(background_name_, shown.c_str());
  for (HBRUSH* brush : {&swatch_brush1_, &swatch_brush2_}) {
    if (*brush) DeleteObject(*brush);
  }
  // A COLORREF uses the low 24 bits, so whatever the upper byte holds is masked off. The new
  // brushes show once the swatches are repainted and PageProc hands them out.
  swatch_brush1_ = CreateSolidBrush(d.color1 & 0xFFFFFF);
  swatch_brush2_ = CreateSolidBrush(d.color2 & 0xFFFFFF);
  InvalidateRect(swatch1_, nullptr, TRUE);
  InvalidateRect(swatch2_, nullptr, TRUE);
  const auto melody = static_cast<int>(SendMessageW(melodies_, LB_GETCURSEL, 0, 0));
  SendMessageW(melodies_, LB_RESETCONTENT, 0, 0);
  for (const gs::studio::ItemPtr& m : doc_.Melodies()) {
    const std::wstring name = Wide(m->name);
    SendMessageW(melodies_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
  }
  const int count = static_cast<int>(doc_.Melodies().size());
  // After the last of three melodies is removed, the old row 2 becomes row 1; with none selected,
  // -1 becomes row 0. The test for an empty list comes first because std::clamp needs its lower
  // limit not above the upper one.
  if (count > 0) SendMessageW(melodies_, LB_SETCURSEL, static_cast<WPARAM>(std::clamp(melody, 0, count - 1)), 0);
}

void StudioWindow::ShowOptions() {
  // Called both inside DocumentChanged and on its own. Restoring the old value, and not simply
  // false, keeps an outer refill marked as one.
  const bool was_showing = showing_;
  showing_ = true;
  SendMessageW(fit_, CB_RESETCONTENT, 0, 0);
  const gs::studio::SaveOptions& options = doc_.Options();
  int current = -1;
  bool listed = false;
  auto add = [&](int w, int h) {
    const std::wstring text = std::to_wstring(w) + L" x " + std::to_wstring(h);
    const auto i = static_cast<int>(SendMessageW(fit_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str())));
    // Packs the box into one number, the width in the low 16 bits and the height in the high 16.
    // OptionsEdited unpacks it, so it never has to read the caption.
    SendMessageW(fit_, CB_SETITEMDATA, static_cast<WPARAM>(i), MAKELPARAM(w, h));
    if (w == options.fit_width && h == options.fit_height) current = i;
  };
  for (const auto& [w, h] : kFitBoxes) {
    listed = listed || (w == options.fit_width && h == options.fit_height);
    add(w, h);
  }
  if (!listed && options.fit_width > 0 && options.fit_height > 0) add(options.fit_width, options.fit_height);
  // Without a usable box in the options current is still -1, which leaves the field empty.
  SendMessageW(fit_, CB_SETCURSEL, static_cast<WPARAM>(current), 0);
  SendMessageW(keep_, BM_SETCHECK, options.keep_originals ? BST_CHECKED : BST_UNCHECKED, 0);
  EnableWindow(fit_, !options.keep_originals);
  showing_ = was_showing;
}

void StudioWindow::UpdateTitle() {
  const std::string& path = doc_.Path();
  std::wstring title = path.empty() ? std::wstring(L"Untitled") : FileName(path);
  if (doc_.IsModified()) title += L"*";
  title += L" - ";
  title += kAppName;
  SetWindowTextW(hwnd_, title.c_str());
}

std::vector<int> StudioWindow::SelectedRows() const {
  std::vector<int> rows;
  // Each search starts after the row given, so -1 begins at the first one. The rows come out in
  // ascending order.
  int i = -1;
  while ((i = static_cast<int>(SendMessageW(list_, LVM_GETNEXTITEM, static_cast<WPARAM>(i), LVNI_SELECTED))) >= 0)
    rows.push_back(i);
  return rows;
}

void StudioWindow::SelectRows(const std::vector<int>& rows) {
  LVITEMW none{};
  none.stateMask = LVIS_SELECTED;
  // Item -1 means all rows, so the old selection goes before the new one is set.
  SendMessageW(list_, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&none));
  bool first = true;
  for (int r : rows) {
    if (r < 0 || r >= static_cast<int>(rows_.size())) continue;
    LVITEMW item{};
    item.stateMask = LVIS_SELECTED | (first ? LVIS_FOCUSED : 0u);
    item.state = item.stateMask;
    SendMessageW(list_, LVM_SETITEMSTATE, static_cast<WPARAM>(r), reinterpret_cast<LPARAM>(&item));
    if (first) SendMessageW(list_, LVM_ENSUREVISIBLE, static_cast<WPARAM>(r), FALSE);
    first = false;
  }
}

// ------------------------------------------------------------ edits

void StudioWindow::AddFiles(const std::vector<std::string>& paths, int row) {
  try {
    // The call can report files it did not add in its text, or fail with an exception; both end in
    // a warning, so callers need no handling of their own.
    const std::string not_added = gs::studio::AddFiles(doc_, paths, row);
    if (!not_added.empty()) warn(Wide(not_added));
  } catch (const gs::studio::DocumentError& e) {
    warn(Wide(e.what()));
  }
}

void StudioWindow::RemoveSelected() {
  const std::vector<int> rows = SelectedRows();
  if (!rows.empty()) doc_.Remove(gs::studio::List::kPictures, rows);
}

// The selection follows the pictures, because DocumentChanged carries it over a change of order by
// id.
void StudioWindow::MoveSelected(int delta) { gs::studio::StepPictures(doc_, SelectedRows(), delta); }

void StudioWindow::MoveRows(std::vector<int> rows, int row) {
  // By the time this returns, the change callback has put the new order into rows_, so the ids
  // moved can be looked up there. Nothing comes back when nothing moved.
  const std::vector<std::uint64_t> moved = gs::studio::MovePicturesBefore(doc_, std::move(rows), row);
  if (moved.empty()) return;
  // The pictures dragged are the selection where they land.
  std::vector<int> selection;
  for (std::size_t i = 0; i < rows_.size(); ++i)
    if (std::find(moved.begin(), moved.end(), rows_[i]->id) != moved.end()) selection.push_back(static_cast<int>(i));
  SelectRows(selection);
}

int StudioWindow::DropRow(POINT point) const {
  // Gives the place to insert at, from 0 to the number of rows, for a point in the list's own
  // coordinates. Over item 2 lying between x = 100 and 200, a point at 130 gives 2 and one at 170
  // gives 3.
  const int n = static_cast<int>(rows_.size());
  for (int i = 0; i < n; ++i) {
    RECT r{};
    // The message reads from this field which part of the item is wanted, before it overwrites the
    // rectangle.
    r.left = LVIR_BOUNDS;
    if (!SendMessageW(list_, LVM_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r))) continue;
    // Before the item over whose left half the point is, after it over
    // its right half.
    if (point.y >= r.top && point.y < r.bottom && point.x >= r.left && point.x < r.right)
      return point.x < (r.left + r.right) / 2 ? i : i + 1;
  }
  // Between items of a row: before the first item to the right on that row.
  for (int i = 0; i < n; ++i) {
    RECT r{};
    r.left = LVIR_BOUNDS;
    if (!SendMessageW(list_, LVM_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r))) continue;
    if (point.y >= r.top && point.y < r.bottom && point.x < r.left) return i;
  }
  // Right of the last item on its row, or below them all: the place after the last picture.
  return n;
}

void StudioWindow::BeginDrag() {
  // The rows are noted when the drag begins, and the drop moves these. With the capture on the
  // main window, the mouse messages come to Proc even when the pointer is over another control or
  // outside.
  drag_rows_ = SelectedRows();
  if (drag_rows_.empty()) return;
  dragging_ = true;
  SetCapture(hwnd_);
  SetCursor(LoadCursor(nullptr, IDC_SIZEALL));
}

void StudioWindow::EndDrag(bool drop, POINT at_window) {
  if (!dragging_) return;
  // Cleared before the capture is released: ReleaseCapture sends WM_CAPTURECHANGED, which would
  // otherwise end the same drag a second time.
  dragging_ = false;
  LVINSERTMARK none{sizeof none, 0, -1, 0};
  SendMessageW(list_, LVM_SETINSERTMARK, 0, reinterpret_cast<LPARAM>(&none));
  if (GetCapture() == hwnd_) ReleaseCapture();
  if (!drop) return;
  POINT at = at_window;
  MapWindowPoints(hwnd_, list_, &at, 1);
  RECT client{};
  GetClientRect(list_, &client);
  // Let go outside the list: nothing moves.
  if (!PtInRect(&client, at)) return;
  MoveRows(drag_rows_, DropRow(at));
}

void StudioWindow::DropFiles(HDROP drop) {
  // The index 0xFFFFFFFF asks for the number of files. Below, a call without a buffer gives a
  // name's length without its closing zero, hence the one added and then cut off.
  const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  std::vector<std::string> paths;
  for (UINT i = 0; i < count; ++i) {
    const UINT length = DragQueryFileW(drop, i, nullptr, 0);
    std::wstring name(length + 1, L'\0');
    DragQueryFileW(drop, i, name.data(), length + 1);
    name.resize(length);
    const std::string path = Narrow(name);
    if (!path.empty()) paths.push_back(path);
  }
  POINT at{};
  // Must come before DragFinish, which frees the handle. The point is in the main window's
  // coordinates and is mapped to the list below.
  DragQueryPoint(drop, &at);
  DragFinish(drop);
  // Dropped on the list: before the picture under the mouse; elsewhere
  // after the last one.
  MapWindowPoints(hwnd_, list_, &at, 1);
  RECT client{};
  GetClientRect(list_, &client);
  const int row = page_ == 0 && PtInRect(&client, at) ? DropRow(at) : -1;
  // A saver dropped alone opens, as File, Open would.
  if (paths.size() == 1 && gs::studio::KindOf(paths[0]) == gs::studio::FileKind::kSaver) {
    CommitFields();
    if (MaybeSave()) Open(paths[0]);
    return;
  }
  if (!paths.empty()) AddFiles(paths, row);
}

void StudioWindow::CommitFields() {
  // Only the text fields can hold something not yet in the document; the other controls hand on
  // their value as soon as it is changed.
  if (showing_) return;
  TextsEdited();
}

void StudioWindow::SettingsEdited() {
  try {
    // Works on a copy and replaces only the part the panel edits, so the gradient and the colours
    // pass through untouched. If the document refuses, the panel is filled again from what it
    // still holds.
    gs::studio::Defaults d = doc_.GetDefaults();
    d.show = settings::SettingsFromPanel(panel_);
    doc_.SetDefaults(d);
  } catch (const gs::studio::DocumentError& e) {
    warn(Wide(e.what()));
    showing_ = true;
    ShowSettings();
    showing_ = false;
  }
}

void StudioWindow::TextsEdited() {
  if (showing_ || !title_) return;
  bool lossy = false;
  gs::studio::Texts t = doc_.GetTexts();
  const gs::studio::Texts was = t;
  t.title = ToSaverText(TextOf(title_), lossy);
  // The saver keeps the About text's line ends as they were written.
  std::string about = ToSaverText(TextOf(about_), lossy);
  // The old text decides. If it has no "\r\n", the \r characters added for the field are taken
  // out: "a\nb" was shown as "a\r\nb" and comes back as "a\nb". Left in, they would make an
  // untouched text look edited.
  const bool crlf = was.about.find("\r\n") != std::string::npos;
  if (!crlf) about.erase(std::remove(about.begin(), about.end(), '\r'), about.end());
  t.about = about;
  t.web_address = ToSaverText(TextOf(web_), lossy);
  t.exit_address = ToSaverText(TextOf(exit_), lossy);
  // Leaving a field without a change must not mark the document as modified.
  if (t == was) return;
  try {
    doc_.SetTexts(t);
  } catch (const gs::studio::DocumentError& e) {
    // Too long for the saver: the fields go back to what the saver holds.
    warn(Wide(e.what()));
    showing_ = true;
    ShowSettings();
    showing_ = false;
    return;
  }
  if (lossy)
    warn(
        L"A saver stores its texts in the Western European (Windows-1252) characters; those outside them were "
        L"saved as \"?\".");
}

void StudioWindow::GradientEdited() {
  const auto i = static_cast<int>(SendMessageW(gradient_, CB_GETCURSEL, 0, 0));
  if (i < 0) return;
  gs::studio::Defaults d = doc_.GetDefaults();
  d.gradient_style = i + 1;
  doc_.SetDefaults(d);
}

void StudioWindow::PickColour(bool first) {
  gs::studio::Defaults d = doc_.GetDefaults();
  // Refers into the local copy, so cancelling the dialog leaves the document as it was.
  std::uint32_t& field = first ? d.color1 : d.color2;
  // Static, so the custom colours mixed in the dialog are still there the next time it opens, for
  // as long as the program runs.
  static COLORREF custom[16] = {};
  CHOOSECOLORW choose{};
  choose.lStructSize = sizeof choose;
  choose.hwndOwner = hwnd_;
  choose.rgbResult = field & 0xFFFFFF;
  choose.lpCustColors = custom;
  choose.Flags = CC_RGBINIT | CC_FULLOPEN;
  if (!ChooseColorW(&choose)) return;
  field = choose.rgbResult & 0xFFFFFF;
  doc_.SetDefaults(d);
}

void StudioWindow::OptionsEdited() {
  gs::studio::SaveOptions options = doc_.Options();
  const auto i = SendMessageW(fit_, CB_GETCURSEL, 0, 0);
  // With no box selected, the width and height already in the options are kept.
  if (i >= 0) {
    const auto box = static_cast<DWORD>(SendMessageW(fit_, CB_GETITEMDATA, static_cast<WPARAM>(i), 0));
    options.fit_width = LOWORD(box);
    options.fit_height = HIWORD(box);
  }
  options.keep_originals = SendMessageW(keep_, BM_GETCHECK, 0, 0) == BST_CHECKED;
  doc_.SetOptions(options);
  // Fills the fields again from the options, which also switches the box off or on to match the
  // check mark.
  ShowOptions();
}

void StudioWindow::OnPanelCommand(platform::PanelCommand command) {
  switch (command) {
    case platform::PanelCommand::EffectsClick:
      demo_.Click();
      break;
    case platform::PanelCommand::SelectAll:
    case platform::PanelCommand::SelectNone:
      panel_.SetEffectChecks(
          std::vector<bool>(settings::kEffectListSize, command == platform::PanelCommand::SelectAll));
      // The checks were set by the program and not by a click on the list, so the edit is passed
      // on by hand.
      SettingsEdited();
      break;
    default:
      // The dialog's own buttons (About, Website, Close) are not shown here.
      break;
  }
}

// ------------------------------------------------------------ files

void StudioWindow::OpenArguments(const std::vector<std::string>& paths) {
  const gs::studio::OpenPlan plan = gs::studio::PlanOpen(paths);
  // If the saver cannot be opened, the other files are not put into the empty document in its
  // stead.
  if (!plan.saver.empty() && !Open(plan.saver)) return;
  if (!plan.others.empty()) AddFiles(plan.others);
}

bool StudioWindow::Open(const std::string& path) {
  // The document keeps the path it was given: a full one, so that a later
  // change of the working folder does not move it.
  std::string full = path;
  std::wstring wide = Wide(path);
  // The first call gives the size with the closing zero, the second the length without it. For
  // "a.scr" in "C:\b" that is 11 and then 10, and the resize drops the zero. If either fails, the
  // path is used as given.
  if (DWORD n = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr); n > 0) {
    std::wstring buffer(n, L'\0');
    n = GetFullPathNameW(wide.c_str(), n, buffer.data(), nullptr);
    buffer.resize(n);
    if (n > 0) full = Narrow(buffer);
  }
  try {
    // Replaces the document without asking. Where there may be unsaved changes, callers settle
    // them first with CommitFields and MaybeSave.
    doc_.Open(full);
    return true;
  } catch (const std::exception& e) {
    warn(Wide(full) + L" cannot be opened: " + Wide(e.what()));
    return false;
  }
}

bool StudioWindow::Save() {
  CommitFields();
  return doc_.Path().empty() ? SaveAs() : SaveTo(doc_.Path());
}

bool StudioWindow::SaveAs() {
  CommitFields();
  std::string suggested = doc_.Path();
  if (suggested.empty()) {
    // A new saver gets its file name from its title: "Sea: 1/2." becomes "Sea  1 2.scr". Dots and
    // spaces at the end are cut before the extension is added, and a title with nothing left gives
    // "Untitled.scr".
    std::wstring name = FromSaverText(doc_.GetTexts().title);
    // Characters a file name cannot hold become spaces.
    for (wchar_t& c : name)
      if (c < 32 || wcschr(L"\\/:*?\"<>|", c)) c = L' ';
    while (!name.empty() && (name.back() == L' ' || name.back() == L'.')) name.pop_back();
    suggested = Narrow((name.empty() ? std::wstring(L"Untitled") : name) + L".scr");
  }
  const std::string path = choose_save_file(suggested);
  if (path.empty()) return false;
  return SaveTo(path);
}

// The player is settled first; if the user cancels that choice, no file is written.
bool StudioWindow::SaveTo(const std::string& path) { return EnsurePlayer() && RunSave(path, true); }

std::string StudioWindow::InstalledPlayer() const { return authoring::FindInstalledPlayer(Narrow(ProgramPath())); }

bool StudioWindow::EnsurePlayer() {
  // The question comes only for a document that has neither a player nor a file of its own.
  if (!doc_.Options().player.empty() || !doc_.Path().empty()) return true;
  const std::string player = choose_player();
  if (player.empty()) return false;
  gs::studio::SaveOptions options = doc_.Options();
  options.player = player;
  doc_.SetOptions(options);
  return true;
}

namespace {

// Lives on RunSave's stack while the dialog holds a pointer to it, so the dialog must be destroyed
// before RunSave returns.
struct SavingState {
  std::atomic<bool> cancelled{false};
};

}  // namespace

INT_PTR CALLBACK StudioWindow::SavingProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrW(hwnd, DWLP_USER, lparam);
    return TRUE;
  }
  // Still null for messages that arrive before WM_INITDIALOG, hence the tests below.
  auto* state = reinterpret_cast<SavingState*>(GetWindowLongPtrW(hwnd, DWLP_USER));
  if (message == WM_COMMAND && LOWORD(wparam) == IDCANCEL && state) {
    // Only leaves a mark; the loop in RunSave sees it and cancels the job. The button is switched
    // off to show that the click has been taken.
    state->cancelled = true;
    EnableWindow(GetDlgItem(hwnd, IDCANCEL), FALSE);
    return TRUE;
  }
  if (message == WM_CLOSE && state) {
    // Closing counts as Cancel. The dialog is not destroyed here, as RunSave still updates it
    // until the writer has ended.
    state->cancelled = true;
    return TRUE;
  }
  return FALSE;
}

bool StudioWindow::RunSave(const std::string& path, bool finish) {
  std::unique_ptr<gs::studio::SaveJob> job;
  try {
    job = doc_.BeginSave(path);
  } catch (const gs::studio::DocumentError& e) {
    warn(Wide(path) + L" was not saved: " + Wide(e.what()));
    return false;
  }
  SavingState state;
  // The save does not depend on the dialog: if it cannot be created, each use of it below is
  // skipped and the file is still written.
  HWND dialog =
      CreateDialogParamW(instance_, MAKEINTRESOURCEW(IDD_SAVING), hwnd_, SavingProc, reinterpret_cast<LPARAM>(&state));
  HWND bar = dialog ? GetDlgItem(dialog, IDC_SAVING_BAR) : nullptr;
  if (dialog) {
    const std::wstring text = L"Saving " + FileName(path) + L"...";
    SetDlgItemTextW(dialog, IDC_SAVING_TEXT, text.c_str());
    SendMessageW(bar, PBM_SETRANGE32, 0, 100);
    ShowWindow(dialog, SW_SHOW);
  }
  // The window is out of reach while the file is written on a thread of
  // its own; the saving dialog stays drawn and its Cancel answers.
  const bool was_enabled = IsWindowEnabled(hwnd_) != FALSE;
  // The loop below goes on dispatching messages, and a command given meanwhile could change the
  // document under the writer.
  EnableWindow(hwnd_, FALSE);
  saving_ = dialog;
  std::atomic<int> percent{0};
  std::atomic<bool> done{false};
  // Written by the writer thread and read only after the join, so it needs no lock.
  std::exception_ptr failure;
  gs::studio::SaveJob& j = *job;
  if (watch_save) watch_save(dialog);
  if (state.cancelled) j.Cancel();
  const HWND owner = hwnd_;
  // The thread works on locals of this function by reference, so nothing may leave the function
  // before the join. An exception must not leave the thread either, as that would end the process;
  // it is carried over in failure.
  std::thread writer([&] {
    try {
      j.Run([&](const gs::studio::SaveStatus& status) { percent = gs::studio::Percent(status); });
    } catch (...) {
      failure = std::current_exception();
    }
    // Set after failure has its value, since it ends the loop. The empty message wakes the wait at
    // once; without it the loop would notice only at its next 50 ms timeout.
    done = true;
    PostMessageW(owner, WM_NULL, 0, 0);
  });
  bool quit = false;
  int quit_code = 0;
  while (!done) {
    // Wakes for any message, and at the latest after 50 ms, so that the bar moves on while the
    // user does nothing.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      // The quit is held back while the job is cancelled and wound up, and posted again after the
      // join for the program's own loop.
      if (message.message == WM_QUIT) {
        quit = true;
        quit_code = static_cast<int>(message.wParam);
        j.Cancel();
        continue;
      }
      if (dialog && IsDialogMessageW(dialog, &message)) continue;
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    // Stops at 99, so that the full bar shows only once the writer has really ended.
    if (bar) SendMessageW(bar, PBM_SETPOS, static_cast<WPARAM>(std::clamp(percent.load(), 0, 99)), 0);
    if (watch_save) watch_save(dialog);
    if (state.cancelled) j.Cancel();
  }
  writer.join();
  if (bar) SendMessageW(bar, PBM_SETPOS, 100, 0);
  saving_ = nullptr;
  // Enabled before the dialog goes: if its owner were still disabled at that moment, Windows would
  // activate some other program's window.
  EnableWindow(hwnd_, was_enabled ? TRUE : FALSE);
  if (dialog) DestroyWindow(dialog);
  SetActiveWindow(hwnd_);
  if (quit) PostQuitMessage(quit_code);
  try {
    if (failure) std::rethrow_exception(failure);
    // Left out when playing: the file is then only a copy for the show and must not become the
    // document's own.
    if (finish) doc_.FinishSave(j);
  } catch (const gs::studio::SaveCancelled&) {
    // The user asked for this, so there is no warning; the false result still stops whatever was
    // to follow the save.
    return false;
  } catch (const std::exception& e) {
    warn(Wide(path) + L" was not saved: " + Wide(e.what()));
    return false;
  }
  return true;
}

bool StudioWindow::MaybeSave() {
  // True means the caller may go on and drop the document. A save that fails or is cancelled gives
  // false, just as Cancel does. Callers commit the text fields first, or a text just typed would
  // not count as a change.
  if (!doc_.IsModified()) return true;
  switch (ask_unsaved()) {
    case IDYES:
      return Save();
    case IDNO:
      return true;
    default:
      return false;
  }
}

// ------------------------------------------------------------ play

void StudioWindow::Play() {
  CommitFields();
  const std::string installed = InstalledPlayer();
  if (installed.empty() && doc_.Options().player.empty() && doc_.Path().empty()) {
    warn(L"The player glimmerset-player.scr is not installed beside the studio.");
    return;
  }
  // A folder of this run in the user's own temporary folder, which only
  // the user (and administrators) may read.
  if (play_dir_.empty()) {
    wchar_t temp[MAX_PATH + 1] = {};
    const DWORD n = GetTempPathW(MAX_PATH + 1, temp);
    if (n == 0 || n > MAX_PATH) {
      warn(L"No temporary folder for the show can be found.");
      return;
    }
    std::wstring dir = std::wstring(temp) + L"glimmerset-studio-" + std::to_wstring(GetCurrentProcessId());
    // A folder that already exists is accepted: an earlier run with the same process id may have
    // left it behind. play_dir_ is set only after this succeeds, so a failure is tried again at
    // the next Play.
    if (!CreateDirectoryW(dir.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
      warn(L"No temporary folder for the show can be made: " + dir);
      return;
    }
    play_dir_ = dir;
  }
  // Shows played before and ended since are no longer needed.
  played_.erase(std::remove_if(played_.begin(), played_.end(),
                               [](const std::wstring& f) { return DeleteFileW(f.c_str()) != FALSE; }),
                played_.end());
  // A new number each time, as the file of a show that is still running cannot be written over.
  const std::wstring file = play_dir_ + L"\\show-" + std::to_wstring(++plays_) + L".scr";
  // The show starts with the player beside the studio; the document keeps
  // its own for its saves.
  const gs::studio::SaveOptions options = doc_.Options();
  // The exchange lasts only for the save below. If no player is installed beside the studio, the
  // document's own options are used.
  if (!installed.empty()) {
    gs::studio::SaveOptions with = options;
    with.player = installed;
    doc_.SetOptions(with);
  }
  const bool written = RunSave(Narrow(file), false);
  // Put back before the result is looked at, so that a failed or cancelled save restores them as
  // well.
  doc_.SetOptions(options);
  if (!written) return;
  // Noted before the start, so the file is cleaned up even if the show cannot be started.
  played_.push_back(file);
  // Kept in a string of its own because CreateProcessW may write into the command line it is
  // given. The quotes keep a path with spaces in one piece, and /s is the switch that makes a
  // screen saver run.
  std::wstring command = L"\"" + file + L"\" /s";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(file.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, play_dir_.c_str(), &startup,
                      &process)) {
    warn(L"The show could not be started: " + file);
    return;
  }
  // Closing the handles does not end the show; it runs on by itself and the studio does not wait
  // for it.
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
}

}  // namespace gs::win32::studio
