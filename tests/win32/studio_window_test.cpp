// Glimmerset Studio's window as Windows drives it: the list's own drag
// (LVN_BEGINDRAG, the mouse captured, let go over another picture), files
// dropped from Explorer (WM_DROPFILES), thumbnails coming from the workers,
// and the layout after a move to a monitor of another DPI.
#include "win32/studio/studio_window.h"

#include <windows.h>

#include <commctrl.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "win32/dpi.h"
#include "win32/resource.h"
#include "win32/utf8.h"
#include "win32/window_support.h"

namespace gs::win32::studio {
namespace {

// Handles the window's messages until `done`, or for ten seconds at most.
template <typename F>
bool PumpUntil(F done) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessageW(&m);
    }
    Sleep(5);
  }
  return true;
}

class StudioWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing::CanMakeWindows()) GTEST_SKIP() << "no display to make windows on";
    testing::OpenCommonControls();
    dir_ = testing::NewTempFolder(L"gs-studio-window-");
    // The names are in Greek and Japanese: the drop passes UTF-16 names.
    const wchar_t* names[] = {L"a.bmp", L"b \u03a9.bmp", L"c \u6771\u4eac.bmp", L"d.bmp", L"e.bmp", L"f.bmp"};
    for (int i = 0; i < 6; ++i) {
      paths_.push_back(dir_ + L"\\" + names[i]);
      testing::WriteBmp(paths_.back(), 4, 4, gfx::Rgb(40 * i, 100, 200));
    }
    window_ = std::make_unique<StudioWindow>(GetModuleHandleW(nullptr),
                                             [this](const gs::studio::ItemSource&, const std::string&, int w, int h) {
                                               {
                                                 std::lock_guard<std::mutex> lock(mutex_);
                                                 decoded_on_.push_back(std::this_thread::get_id());
                                               }
                                               gs::studio::Thumbnail t;
                                               t.pixels = gfx::Bitmap(w / 2, h / 2);
                                               t.pixels.Fill(gfx::Rgb(10, 200, 30));
                                               t.natural_width = w / 2;
                                               t.natural_height = h / 2;
                                               return t;
                                             });
    ASSERT_NE(window_->Hwnd(), nullptr);
    window_->warn = [this](const std::wstring& text) { warnings_.push_back(text); };
    window_->ask_unsaved = [] { return IDNO; };
    ShowWindow(window_->Hwnd(), SW_SHOWNOACTIVATE);
  }

  void TearDown() override {
    window_.reset();
    for (const std::wstring& p : paths_) DeleteFileW(p.c_str());
    if (!dir_.empty()) RemoveDirectoryW(dir_.c_str());
  }

  void AddFour() {
    std::vector<std::string> four;
    for (int i = 0; i < 4; ++i) four.push_back(NarrowToUtf8(paths_[static_cast<std::size_t>(i)]));
    window_->AddFiles(four);
    ASSERT_TRUE(warnings_.empty()) << NarrowToUtf8(warnings_.front());
    ASSERT_EQ(Names(), "a.bmp|b \u03a9.bmp|c \u6771\u4eac.bmp|d.bmp");
  }

  std::string Names() const {
    std::string out;
    for (const gs::studio::ItemPtr& item : window_->Document().Pictures()) out += (out.empty() ? "" : "|") + item->name;
    return out;
  }

  // The names as the list shows them, row by row.
  std::string ListNames() const {
    std::string out;
    const auto n = static_cast<int>(SendMessageW(window_->List(), LVM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
      wchar_t text[256] = {};
      LVITEMW item{};
      item.iSubItem = 0;
      item.pszText = text;
      item.cchTextMax = 256;
      SendMessageW(window_->List(), LVM_GETITEMTEXTW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
      out += (out.empty() ? "" : "|") + NarrowToUtf8(text);
    }
    return out;
  }

  // A point of the list's item `row` in the window's client coordinates:
  // over its left half, or over its right half.
  POINT Over(int row, bool right_half) const {
    RECT r{};
    r.left = LVIR_BOUNDS;
    SendMessageW(window_->List(), LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&r));
    POINT p{right_half ? r.right - 3 : r.left + 3, (r.top + r.bottom) / 2};
    MapWindowPoints(window_->List(), window_->Hwnd(), &p, 1);
    return p;
  }

  // What the list does when the user starts dragging its selection, and
  // the mouse moving to `to` and let go there.
  void Drag(POINT to, bool let_go = true) {
    NMLISTVIEW begin{};
    begin.hdr.hwndFrom = window_->List();
    begin.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(window_->List()));
    begin.hdr.code = LVN_BEGINDRAG;
    begin.iItem = window_->SelectedRows().empty() ? -1 : window_->SelectedRows().front();
    SendMessageW(window_->Hwnd(), WM_NOTIFY, begin.hdr.idFrom, reinterpret_cast<LPARAM>(&begin));
    SendMessageW(window_->Hwnd(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to.x, to.y));
    if (let_go) SendMessageW(window_->Hwnd(), WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
  }

  std::wstring dir_;
  std::vector<std::wstring> paths_;
  std::unique_ptr<StudioWindow> window_;
  std::vector<std::wstring> warnings_;
  std::mutex mutex_;
  std::vector<std::thread::id> decoded_on_;
};

TEST_F(StudioWindowTest, DraggingPicturesInsideTheListMovesThemWhereTheyAreLetGo) {
  AddFour();
  struct Case {
    std::vector<int> selected;
    int over;
    bool right_half;
    const char* order;
    std::vector<int> selected_after;
  };
  const Case cases[] = {
      // Over the left half of a picture: before it.
      {{0}, 3, false, "b \u03a9.bmp|c \u6771\u4eac.bmp|a.bmp|d.bmp", {2}},
      // Over the right half of the last one: at the end.
      {{0}, 3, true, "b \u03a9.bmp|c \u6771\u4eac.bmp|d.bmp|a.bmp", {3}},
      // Towards the front, two pictures apart keep their order and close up.
      {{1, 3}, 0, false, "b \u03a9.bmp|d.bmp|a.bmp|c \u6771\u4eac.bmp", {0, 1}},
  };
  for (const Case& c : cases) {
    window_->SelectRows(c.selected);
    Drag(Over(c.over, c.right_half));
    EXPECT_EQ(Names(), c.order);
    EXPECT_EQ(ListNames(), c.order);
    EXPECT_EQ(window_->SelectedRows(), c.selected_after);
    EXPECT_EQ(GetCapture(), nullptr) << "the mouse stays captured after the drop";
    // One edit, undone at once.
    EXPECT_EQ(window_->Document().Undo().Index(), 2u);
    window_->Document().Undo().Undo();
    EXPECT_EQ(Names(), "a.bmp|b \u03a9.bmp|c \u6771\u4eac.bmp|d.bmp");
    EXPECT_EQ(ListNames(), Names());
    EXPECT_EQ(window_->Document().Undo().Index(), 1u);
  }
}

TEST_F(StudioWindowTest, ADragLetGoOutsideTheListOrCancelledWithEscapeMovesNothing) {
  AddFour();
  window_->ShowPage(0);
  window_->SelectRows({0});
  RECT list{};
  GetWindowRect(window_->List(), &list);
  MapWindowPoints(nullptr, window_->Hwnd(), reinterpret_cast<POINT*>(&list), 2);
  Drag({list.left - 2, list.top - 2});
  EXPECT_EQ(Names(), "a.bmp|b \u03a9.bmp|c \u6771\u4eac.bmp|d.bmp");
  EXPECT_EQ(window_->Document().Undo().Index(), 1u);

  window_->SelectRows({0});
  Drag(Over(3, false), false);
  SendMessageW(window_->Hwnd(), WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_EQ(GetCapture(), nullptr);
  SendMessageW(window_->Hwnd(), WM_LBUTTONUP, 0, MAKELPARAM(Over(3, false).x, Over(3, false).y));
  EXPECT_EQ(Names(), "a.bmp|b \u03a9.bmp|c \u6771\u4eac.bmp|d.bmp");
  EXPECT_EQ(window_->Document().Undo().Index(), 1u);
}

// The HDROP Explorer hands over: a DROPFILES header, then the names in
// UTF-16, each ended by a zero, and one more zero.
HGLOBAL MakeDrop(const std::vector<std::wstring>& files, POINT at) {
  std::size_t chars = 1;
  for (const std::wstring& f : files) chars += f.size() + 1;
  HGLOBAL memory = GlobalAlloc(GHND, sizeof(DROPFILES) + chars * sizeof(wchar_t));
  auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
  drop->pFiles = sizeof(DROPFILES);
  drop->pt = at;
  drop->fNC = FALSE;
  drop->fWide = TRUE;
  auto* names = reinterpret_cast<wchar_t*>(reinterpret_cast<char*>(drop) + sizeof(DROPFILES));
  for (const std::wstring& f : files) {
    std::memcpy(names, f.c_str(), (f.size() + 1) * sizeof(wchar_t));
    names += f.size() + 1;
  }
  *names = L'\0';
  GlobalUnlock(memory);
  return memory;
}

TEST_F(StudioWindowTest, FilesDroppedFromExplorerGoBeforeThePictureUnderTheMouse) {
  AddFour();
  const POINT over_b = Over(1, false);
  SendMessageW(window_->Hwnd(), WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop({paths_[4], paths_[5]}, over_b)), 0);
  EXPECT_EQ(Names(), "a.bmp|e.bmp|f.bmp|b \u03a9.bmp|c \u6771\u4eac.bmp|d.bmp");
  EXPECT_EQ(window_->SelectedRows(), (std::vector<int>{1, 2}));
  // A file that is no picture is refused by name, the others are added.
  const std::wstring text = dir_ + L"\\notes \u03a9.txt";
  { std::ofstream(text.c_str()) << "not a picture"; }
  paths_.push_back(text);
  RECT client{};
  GetClientRect(window_->List(), &client);
  POINT below{client.right - 4, client.bottom - 4};
  MapWindowPoints(window_->List(), window_->Hwnd(), &below, 1);
  SendMessageW(window_->Hwnd(), WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop({text, paths_[0]}, below)), 0);
  EXPECT_EQ(Names(), "a.bmp|e.bmp|f.bmp|b \u03a9.bmp|c \u6771\u4eac.bmp|d.bmp|a.bmp");
  ASSERT_EQ(warnings_.size(), 1u);
  EXPECT_NE(warnings_[0].find(L"notes \u03a9.txt"), std::wstring::npos);
}

TEST_F(StudioWindowTest, ThumbnailsAreDecodedOnWorkersAndShownByTheWindowsThread) {
  AddFour();
  EXPECT_TRUE(PumpUntil([&] { return window_->PendingThumbnails() == 0; }));
  std::set<int> images;
  for (int row = 0; row < 4; ++row) {
    LVITEMW item{};
    item.mask = LVIF_IMAGE;
    item.iItem = row;
    SendMessageW(window_->List(), LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    EXPECT_GT(item.iImage, 0) << "row " << row << " still shows the placeholder";
    images.insert(item.iImage);
  }
  EXPECT_EQ(images.size(), 4u);
  std::lock_guard<std::mutex> lock(mutex_);
  ASSERT_EQ(decoded_on_.size(), 4u);
  for (const std::thread::id& id : decoded_on_) EXPECT_NE(id, std::this_thread::get_id());
}

// --- the manifest -----------------------------------------------------------------

// The studio's resources are linked into this test, its manifest with them.
TEST(StudioManifest, DeclaresPerMonitorAwarenessAndTheVersion6CommonControls) {
  HRSRC res = FindResourceW(nullptr, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
  ASSERT_NE(res, nullptr);
  const auto* bytes = static_cast<const char*>(LockResource(LoadResource(nullptr, res)));
  ASSERT_NE(bytes, nullptr);
  const std::string manifest(bytes, SizeofResource(nullptr, res));
  EXPECT_NE(manifest.find("<dpiAwareness xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">"
                          "PerMonitorV2, PerMonitor</dpiAwareness>"),
            std::string::npos)
      << manifest;
  EXPECT_NE(
      manifest.find("<dpiAware xmlns=\"http://schemas.microsoft.com/SMI/2005/WindowsSettings\">true/pm</dpiAware>"),
      std::string::npos);
  EXPECT_NE(manifest.find("name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""), std::string::npos);
}


// --- the settings page and saving ----------------------------------------------------

// A control of the settings panel's pages, found by its id.
HWND PanelControl(StudioWindow& window, int id) {
  return testing::ControlById(window.Panel().Hwnd(), id);
}


TEST_F(StudioWindowTest, WhatTheUserChangesOnTheSettingsPageIsAnEditOfTheSaver) {
  gs::studio::Document& doc = window_->Document();
  const std::size_t start = doc.Undo().Index();
  // The player's panel: a check box clicked, a drop-down list chosen from,
  // the speed slider let go, an effect's check mark taken off.
  HWND loop = PanelControl(*window_, IDC_LOOP);
  ASSERT_NE(loop, nullptr);
  ASSERT_TRUE(doc.GetDefaults().show.Loop);
  SendMessageW(loop, BM_CLICK, 0, 0);
  EXPECT_FALSE(doc.GetDefaults().show.Loop);
  HWND order = PanelControl(*window_, IDC_IMAGE_ORDER);
  SendMessageW(order, CB_SETCURSEL, 2, 0);
  testing::Notify(order, CBN_SELCHANGE);
  EXPECT_EQ(doc.GetDefaults().show.DisplayOrder, 2);
  HWND speed = PanelControl(*window_, IDC_SPEED);
  SendMessageW(speed, TBM_SETPOS, TRUE, 9);
  SendMessageW(GetParent(speed), WM_HSCROLL, MAKEWPARAM(TB_ENDTRACK, 0), reinterpret_cast<LPARAM>(speed));
  EXPECT_EQ(doc.GetDefaults().show.EffectSpeed, 9);
  HWND effects = PanelControl(*window_, IDC_EFFECTS);
  LVITEMW off{};
  off.stateMask = LVIS_STATEIMAGEMASK;
  off.state = INDEXTOSTATEIMAGEMASK(1);
  SendMessageW(effects, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&off));
  EXPECT_EQ(doc.GetDefaults().show.Effect.size(), 101u);
  EXPECT_EQ(static_cast<unsigned char>(doc.GetDefaults().show.Effect.front()), 2u);
  EXPECT_EQ(doc.Undo().Index(), start + 4);
  // Undone, the controls show the saver's values again.
  doc.Undo().Undo();
  EXPECT_EQ(doc.GetDefaults().show.Effect.size(), 102u);
  doc.Undo().Undo();
  EXPECT_EQ(SendMessageW(speed, TBM_GETPOS, 0, 0), 4);
  doc.Undo().Undo();
  doc.Undo().Undo();
  EXPECT_EQ(SendMessageW(loop, BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(SendMessageW(order, CB_GETCURSEL, 0, 0), 0);

  // A label's mnemonic leads to its field.
  window_->ShowPage(1);
  SetFocus(window_->FitChoice());
  MSG alt_b{window_->FitChoice(), WM_SYSCHAR, 'b', 1 << 29, 0, {}};
  window_->PreTranslate(alt_b);
  wchar_t label[32] = {};
  GetWindowTextW(GetWindow(GetFocus(), GW_HWNDPREV), label, 32);
  EXPECT_EQ(NarrowToUtf8(label), "A&bout text:");

  // The studio's fields: a text when its field loses the focus, the
  // fitting box when chosen.
  SetWindowTextW(window_->TitleField(), L"Caf\u00e9 Family");
  testing::Notify(window_->TitleField(), EN_KILLFOCUS);
  EXPECT_EQ(doc.GetTexts().title, "Caf\xe9 Family");  // Windows-1252, as the saver stores it
  EXPECT_TRUE(warnings_.empty());
  SendMessageW(window_->FitChoice(), CB_SETCURSEL, 0, 0);
  testing::Notify(window_->FitChoice(), CBN_SELCHANGE);
  EXPECT_EQ(doc.Options().fit_width, 1280);
  EXPECT_EQ(doc.Options().fit_height, 720);
  // A background picture in place of the gradient, and back.
  window_->choose_background = [&] { return NarrowToUtf8(paths_[1]); };
  SendMessageW(FindWindowExW(window_->SettingsPage(), nullptr, L"BUTTON", L"&Picture..."), BM_CLICK, 0, 0);
  ASSERT_NE(doc.Background(), nullptr);
  EXPECT_EQ(doc.Background()->name, "b \u03a9.bmp");
  HWND gradient_instead = FindWindowExW(window_->SettingsPage(), nullptr, L"BUTTON", L"&Gradient instead");
  EXPECT_TRUE(IsWindowEnabled(gradient_instead));
  SendMessageW(gradient_instead, BM_CLICK, 0, 0);
  EXPECT_EQ(doc.Background(), nullptr);
  EXPECT_FALSE(IsWindowEnabled(gradient_instead));
  // A character the saver cannot store is said so, not dropped silently.
  SetWindowTextW(window_->TitleField(), L"\u6771\u4eac");
  testing::Notify(window_->TitleField(), EN_KILLFOCUS);
  EXPECT_EQ(doc.GetTexts().title, "??");
  ASSERT_EQ(warnings_.size(), 1u);
  EXPECT_NE(warnings_[0].find(L"Windows-1252"), std::wstring::npos);
}

TEST_F(StudioWindowTest, SavingRunsBehindItsDialogAndItsCancelLeavesNoFile) {
  AddFour();
  // Any file serves as the program in front of the payload here.
  const std::wstring player = dir_ + L"\\player.scr";
  { std::ofstream(player.c_str(), std::ios::binary) << "MZ stand-in"; }
  paths_.push_back(player);
  gs::studio::SaveOptions options = window_->Document().Options();
  options.player = NarrowToUtf8(player);
  window_->Document().SetOptions(options);
  const std::wstring target = dir_ + L"\\Family \u03a9.scr";
  paths_.push_back(target);
  window_->choose_save_file = [&](const std::string&) { return NarrowToUtf8(target); };
  int watched = 0;
  window_->watch_save = [&](HWND dialog) {
    ++watched;
    EXPECT_NE(dialog, nullptr);
    EXPECT_FALSE(IsWindowEnabled(window_->Hwnd())) << "the window takes edits while it saves";
    SendMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
  };
  EXPECT_FALSE(window_->Save());
  EXPECT_GT(watched, 0);
  EXPECT_EQ(GetFileAttributesW(target.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_TRUE(window_->Document().IsModified());
  EXPECT_TRUE(IsWindowEnabled(window_->Hwnd()));
  EXPECT_TRUE(warnings_.empty());

  window_->watch_save = nullptr;
  EXPECT_TRUE(window_->Save());
  EXPECT_NE(GetFileAttributesW(target.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_FALSE(window_->Document().IsModified());
  wchar_t title[256] = {};
  GetWindowTextW(window_->Hwnd(), title, 256);
  EXPECT_STREQ(title, L"Family \u03a9.scr - Glimmerset Studio");
}

TEST_F(StudioWindowTest, ClosingWithUnsavedChangesAsksAndCancelKeepsTheWindow) {
  AddFour();
  int asked = 0;
  window_->ask_unsaved = [&] {
    ++asked;
    return IDCANCEL;
  };
  SendMessageW(window_->Hwnd(), WM_CLOSE, 0, 0);
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(IsWindow(window_->Hwnd()));
  window_->ask_unsaved = [&] {
    ++asked;
    return IDNO;
  };
  SendMessageW(window_->Hwnd(), WM_CLOSE, 0, 0);
  EXPECT_EQ(asked, 2);
  EXPECT_FALSE(IsWindow(window_->Hwnd()));
  // The quit the window posted as it went is not for the next test.
  MSG m;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
  }
}

// A short silent WAV: 8 kHz, 8 bits, mono.
void WriteWav(const std::wstring& path) {
  const std::uint32_t samples = 800;
  std::vector<unsigned char> f(44 + samples, 128);
  auto put32 = [&](std::size_t at, std::uint32_t v) { std::memcpy(&f[at], &v, 4); };
  auto put16 = [&](std::size_t at, std::uint16_t v) { std::memcpy(&f[at], &v, 2); };
  std::memcpy(&f[0], "RIFF", 4);
  put32(4, static_cast<std::uint32_t>(f.size() - 8));
  std::memcpy(&f[8], "WAVEfmt ", 8);
  put32(16, 16);
  put16(20, 1);
  put16(22, 1);
  put32(24, 8000);
  put32(28, 8000);
  put16(32, 1);
  put16(34, 8);
  std::memcpy(&f[36], "data", 4);
  put32(40, samples);
  std::ofstream(path.c_str(), std::ios::binary)
      .write(reinterpret_cast<const char*>(f.data()), static_cast<std::streamsize>(f.size()));
}

TEST_F(StudioWindowTest, MelodiesAreListedInOrderAndMovedAndRemovedWithTheirButtons) {
  const std::wstring one = dir_ + L"\\one \u03a9.wav";
  const std::wstring two = dir_ + L"\\two.wav";
  WriteWav(one);
  WriteWav(two);
  paths_.push_back(one);
  paths_.push_back(two);
  // As "Open with" passes them: melodies beside a picture.
  window_->OpenArguments({NarrowToUtf8(one), NarrowToUtf8(paths_[0]), NarrowToUtf8(two)});
  ASSERT_TRUE(warnings_.empty()) << NarrowToUtf8(warnings_.front());
  EXPECT_EQ(Names(), "a.bmp");
  HWND list = window_->MelodyList();
  auto listed = [&] {
    std::string out;
    const auto n = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
      wchar_t text[256] = {};
      SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
      out += (out.empty() ? "" : "|") + NarrowToUtf8(text);
    }
    return out;
  };
  EXPECT_EQ(listed(), "one \u03a9.wav|two.wav");
  auto press = [&](const wchar_t* caption) {
    HWND button = FindWindowExW(window_->MelodiesPage(), nullptr, L"BUTTON", caption);
    ASSERT_NE(button, nullptr);
    SendMessageW(button, BM_CLICK, 0, 0);
  };
  SendMessageW(list, LB_SETCURSEL, 0, 0);
  press(L"Move &down");
  EXPECT_EQ(listed(), "two.wav|one \u03a9.wav");
  EXPECT_EQ(window_->Document().Melodies().back()->name, "one \u03a9.wav");
  EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 1);
  press(L"Move &down");  // already last: nothing moves
  EXPECT_EQ(listed(), "two.wav|one \u03a9.wav");
  press(L"&Remove");
  EXPECT_EQ(listed(), "two.wav");
  window_->Document().Undo().Undo();
  EXPECT_EQ(listed(), "two.wav|one \u03a9.wav");
}

// --- the layout at 96 and 144 DPI ---------------------------------------------------

int FontPixels(HWND control) {
  auto font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
  LOGFONTW lf{};
  if (!font || !GetObjectW(font, sizeof lf, &lf)) return 0;
  return std::abs(static_cast<int>(lf.lfHeight));
}

void MoveToDpi(HWND window, UINT from, UINT to) {
  RECT r{};
  GetWindowRect(window, &r);
  RECT suggested{r.left, r.top, r.left + MulDiv(r.right - r.left, static_cast<int>(to), static_cast<int>(from)),
                 r.top + MulDiv(r.bottom - r.top, static_cast<int>(to), static_cast<int>(from))};
  SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(to, to), reinterpret_cast<LPARAM>(&suggested));
}

TEST_F(StudioWindowTest, TheSettingsPageAndTheThumbnailsAreLaidOutAfreshAt144AndBackAt96Dpi) {
  AddFour();
  window_->ShowPage(1);
  HWND page = window_->SettingsPage();
  // Laid out for 96 DPI first, whatever the test's screen has.
  const UINT start = window_->Dpi();
  if (start != kDesignDpi) MoveToDpi(window_->Hwnd(), start, kDesignDpi);
  ASSERT_EQ(window_->Dpi(), kDesignDpi);
  const std::vector<testing::Placed> at96 = testing::Descendants(page);
  ASSERT_GT(at96.size(), 40u);
  int w = 0, h = 0;
  auto icon_size = [&] {
    auto list = reinterpret_cast<HIMAGELIST>(SendMessageW(window_->List(), LVM_GETIMAGELIST, LVSIL_NORMAL, 0));
    ImageList_GetIconSize(list, &w, &h);
  };
  icon_size();
  EXPECT_EQ(w, 128);
  EXPECT_EQ(FontPixels(window_->TitleField()), MulDiv(8, 96, 72));
  // The pictures' page: the list, the screen's shape and the preview.
  window_->ShowPage(0);
  ASSERT_TRUE(PumpUntil([&] { return !window_->PreviewPending(); }));
  auto in_client = [&](HWND control) {
    RECT r{};
    GetWindowRect(control, &r);
    MapWindowPoints(nullptr, window_->Hwnd(), reinterpret_cast<POINT*>(&r), 2);
    return r;
  };
  const std::vector<HWND> beside = {window_->List(), window_->ShapeChoice(), window_->Preview().Hwnd()};
  std::vector<RECT> beside96;
  for (HWND c : beside) beside96.push_back(in_client(c));
  EXPECT_EQ(window_->Preview().Width(), beside96[2].right - beside96[2].left);
  window_->ShowPage(1);

  MoveToDpi(window_->Hwnd(), kDesignDpi, 144);
  EXPECT_EQ(window_->Dpi(), 144u);
  EXPECT_EQ(window_->Panel().Dpi(), 144u);
  const std::vector<testing::Placed> at144 = testing::Descendants(page);
  ASSERT_EQ(at144.size(), at96.size());
  for (std::size_t i = 0; i < at96.size(); ++i) {
    const testing::Placed& b = at96[i];
    const testing::Placed& a = at144[i];
    ASSERT_EQ(b.hwnd, a.hwnd);
    // The effect list shows no column headers: its header control is never
    // seen, and is as wide as the column, which the panel sizes itself.
    if (b.cls == "SysHeader32") continue;
    // Nothing is cut off by its parent.
    EXPECT_TRUE(a.rect.left >= 0 && a.rect.top >= 0 && a.rect.right <= a.parent.right &&
                a.rect.bottom <= a.parent.bottom)
        << a.cls << " at " << a.rect.left << "," << a.rect.top << "," << a.rect.right << "," << a.rect.bottom
        << " outside its parent's " << a.parent.right << " x " << a.parent.bottom;
    auto close_to = [](int was, int now) { return std::abs(now - static_cast<int>(std::lround(was * 1.5))) <= 2; };
    EXPECT_TRUE(close_to(b.rect.left, a.rect.left) && close_to(b.rect.top, a.rect.top) &&
                close_to(b.rect.right - b.rect.left, a.rect.right - a.rect.left))
        << b.cls << " " << b.rect.left << "," << b.rect.top << " " << (b.rect.right - b.rect.left) << " wide became "
        << a.rect.left << "," << a.rect.top << " " << (a.rect.right - a.rect.left) << " wide";
    // A drop-down list's window is as high as its edit part, which follows
    // the font.
    if (b.cls != "ComboBox") {
      EXPECT_TRUE(close_to(b.rect.bottom - b.rect.top, a.rect.bottom - a.rect.top))
          << b.cls << " " << (b.rect.bottom - b.rect.top) << " high became " << (a.rect.bottom - a.rect.top);
    }
  }
  EXPECT_EQ(FontPixels(window_->TitleField()), MulDiv(8, 144, 72));
  // The thumbnails come again at the new size of their box.
  icon_size();
  EXPECT_EQ(w, 192);
  EXPECT_EQ(h, 192);
  EXPECT_TRUE(PumpUntil([&] { return window_->PendingThumbnails() == 0; }));
  // The list fills the tab's area, under its tabs.
  RECT tabs{}, list{};
  GetWindowRect(window_->Tabs(), &tabs);
  GetWindowRect(window_->List(), &list);
  EXPECT_TRUE(list.left > tabs.left && list.right < tabs.right && list.top > tabs.top && list.bottom < tabs.bottom);
  // Beside it the screen's shape above the preview. The window is as wide
  // as the screen lets it be, so the preview's column is placed from the
  // list's edge, at sizes of the new DPI.
  ASSERT_TRUE(PumpUntil([&] { return !window_->PreviewPending(); }));
  const RECT list144 = in_client(window_->List());
  const RECT shape144 = in_client(window_->ShapeChoice());
  const RECT preview144 = in_client(window_->Preview().Hwnd());
  const RECT list96 = beside96[0], shape96 = beside96[1], preview96 = beside96[2];
  auto scaled_from = [](LONG was, LONG now) { return std::abs(now - std::lround(was * 1.5)) <= 2; };
  EXPECT_TRUE(scaled_from(shape96.left - list96.right, shape144.left - list144.right))
      << (shape96.left - list96.right) << " became " << (shape144.left - list144.right);
  EXPECT_TRUE(scaled_from(shape96.top - list96.top, shape144.top - list144.top));
  EXPECT_TRUE(scaled_from(shape96.right - shape96.left, shape144.right - shape144.left));
  EXPECT_EQ(FontPixels(window_->ShapeChoice()), MulDiv(8, 144, 72));
  // Nothing overlaps, nothing is cut off.
  RECT area{};
  GetWindowRect(window_->Tabs(), &area);
  MapWindowPoints(nullptr, window_->Hwnd(), reinterpret_cast<POINT*>(&area), 2);
  SendMessageW(window_->Tabs(), TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
  EXPECT_GT(preview96.left, list96.right);
  EXPECT_GT(preview144.left, list144.right);
  EXPECT_GE(preview144.top, shape144.bottom);
  EXPECT_LE(preview144.right, area.right);
  EXPECT_LE(preview144.bottom, area.bottom);
  EXPECT_GT(preview144.right - preview144.left, preview96.right - preview96.left);
  // Drawn again at its new size, in the screen's shape.
  EXPECT_EQ(window_->Preview().Width(), preview144.right - preview144.left);
  EXPECT_EQ(window_->Preview().Height(), preview144.bottom - preview144.top);
  const int pw = window_->Preview().Width(), ph = window_->Preview().Height();
  EXPECT_TRUE(ph == pw * 1080 / 1920 || pw == ph * 1920 / 1080) << pw << " x " << ph;

  MoveToDpi(window_->Hwnd(), 144, kDesignDpi);
  const std::vector<testing::Placed> back = testing::Descendants(page);
  for (std::size_t i = 0; i < at96.size(); ++i) {
    EXPECT_TRUE(std::abs(back[i].rect.left - at96[i].rect.left) <= 1 &&
                std::abs(back[i].rect.top - at96[i].rect.top) <= 1 &&
                std::abs(back[i].rect.right - at96[i].rect.right) <= 1)
        << at96[i].cls << " did not come back to its place";
  }
  icon_size();
  EXPECT_EQ(w, 128);
}

}  // namespace
}  // namespace gs::win32::studio
