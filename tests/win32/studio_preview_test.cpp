// The slide preview beside the pictures: what it shows is the core's
// drawing of the selected slide at the chosen screen's size, drawn smaller,
// and it follows the selection, the display mode, the gradient and the
// background.
#include <windows.h>

#include <commctrl.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gfx/bitmap.h"
#include "platform/files.h"
#include "studio/slide.h"
#include "win32/dib_canvas.h"
#include "win32/resource.h"
#include "win32/studio/studio_window.h"
#include "win32/utf8.h"
#include "win32/window_support.h"

namespace gs::win32::studio {
namespace {

constexpr gfx::Pixel kGradient = gfx::Rgb(200, 30, 60);
constexpr gfx::Pixel kRed = gfx::Rgb(250, 0, 0);
constexpr gfx::Pixel kBlue = gfx::Rgb(0, 0, 240);
constexpr gfx::Pixel kTile = gfx::Rgb(20, 160, 90);

class StudioPreviewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing::CanMakeWindows()) GTEST_SKIP() << "no display to make windows on";
    testing::OpenCommonControls();
    dir_ = testing::NewTempFolder(L"gs-studio-preview-");
    // Squares of 240 pixels: at natural size an eighth of a 1920-wide
    // screen, the whole height of a 1080-high one when fitted.
    for (const auto& [name, colour] : {std::pair{L"red.bmp", kRed}, {L"blue.bmp", kBlue}, {L"tile.bmp", kTile}}) {
      paths_.push_back(dir_ + L"\\" + name);
      const int side = name == std::wstring(L"tile.bmp") ? 8 : 240;
      testing::WriteBmp(paths_.back(), side, side, colour);
    }
    window_ = std::make_unique<StudioWindow>(GetModuleHandleW(nullptr),
                                             [](const gs::studio::ItemSource&, const std::string&, int w, int h) {
                                               gs::studio::Thumbnail t;
                                               t.pixels = gfx::Bitmap(w, h);
                                               return t;
                                             });
    ASSERT_NE(window_->Hwnd(), nullptr);
    window_->warn = [this](const std::wstring& text) { warnings_.push_back(text); };
    window_->ask_unsaved = [] { return IDNO; };
    ShowWindow(window_->Hwnd(), SW_SHOWNOACTIVATE);
    window_->AddFiles({NarrowToUtf8(paths_[0]), NarrowToUtf8(paths_[1])});
    ASSERT_TRUE(warnings_.empty());
    gs::studio::Defaults d = window_->Document().GetDefaults();
    d.color1 = d.color2 = gfx::ToColorRef(kGradient);
    d.show.Stretch = 0;  // no resize
    window_->Document().SetDefaults(d);
    window_->SelectRows({0});
    ASSERT_TRUE(Drawn());
  }

  void TearDown() override {
    window_.reset();
    for (const std::wstring& p : paths_) DeleteFileW(p.c_str());
    if (!dir_.empty()) RemoveDirectoryW(dir_.c_str());
  }

  // Handles the window's messages until the preview has been drawn again.
  bool Drawn() {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (window_->PreviewPending()) {
      if (std::chrono::steady_clock::now() > end) return false;
      MSG m;
      while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessageW(&m);
      }
    }
    return true;
  }

  // What the preview paints, read back from GDI.
  gfx::Bitmap Painted() {
    WinImageControl& preview = window_->Preview();
    const int w = preview.Width();
    const int h = preview.Height();
    DibCanvas dib(w, h);
    EXPECT_TRUE(dib.Ok());
    preview.Paint(dib.Dc(), RECT{0, 0, w, h});
    gfx::Bitmap out(w, h);
    dib.CopyTo(out);
    return out;
  }

  // The core's drawing of the window's document with `row` selected, at
  // the shape chosen, scaled to `w` x `h`.
  gfx::Bitmap CoresDrawing(int row, int w, int h) {
    const gs::studio::Document& doc = window_->Document();
    const gs::studio::ScreenShape& screen = gs::studio::kScreenShapes[window_->Shape()];
    auto files = platform::MakeFileSystem();
    const auto picture = gs::studio::DecodeForScreen(*files, *doc.Pictures()[static_cast<std::size_t>(row)], screen);
    std::optional<imaging::Picture> background;
    if (doc.Background()) background = gs::studio::DecodeForScreen(*files, *doc.Background(), screen);
    gfx::Bitmap out(w, h);
    gs::studio::DrawSlideScaled(
        out, gs::studio::ComposeSlide(doc.GetDefaults(), picture ? &*picture : nullptr,
                                      background ? &*background : nullptr, screen.width, screen.height));
    return out;
  }

  std::wstring dir_;
  std::vector<std::wstring> paths_;
  std::unique_ptr<StudioWindow> window_;
  std::vector<std::wstring> warnings_;
};

std::string Hex(gfx::Pixel p) {
  char text[16];
  std::snprintf(text, sizeof text, "%06X", static_cast<unsigned>(p & 0xFFFFFF));
  return text;
}

TEST_F(StudioPreviewTest, ShowsTheCoresDrawingOfTheSelectedSlideInTheScreensShape) {
  WinImageControl& preview = window_->Preview();
  const int w = preview.Width();
  const int h = preview.Height();
  ASSERT_GT(w, 100);
  // 16:9, as wide as the box or as high: the rounding of one side only.
  EXPECT_TRUE(h == w * 1080 / 1920 || w == h * 1920 / 1080) << w << " x " << h;
  const gfx::Bitmap shown = Painted();
  EXPECT_TRUE(shown == CoresDrawing(0, w, h)) << "the preview is not the core's drawing";
  // By hand: the picture at its natural size, an eighth of the screen's
  // width, in the middle; around it the gradient of one colour.
  const int half = 120 * w / 1920;
  EXPECT_EQ(Hex(shown.At(0, 0)), Hex(kGradient));
  EXPECT_EQ(Hex(shown.At(w - 1, h - 1)), Hex(kGradient));
  EXPECT_EQ(Hex(shown.At(w / 2, h / 2)), Hex(kRed));
  EXPECT_EQ(Hex(shown.At(w / 2 - half + 2, h / 2)), Hex(kRed));
  EXPECT_EQ(Hex(shown.At(w / 2 - half - 3, h / 2)), Hex(kGradient));
  EXPECT_EQ(Hex(shown.At(w / 2, h / 2 + half + 3)), Hex(kGradient));

  // Alt+S, the label's mnemonic, goes to the choice of the screen's shape.
  SetFocus(window_->List());
  MSG alt_s{window_->List(), WM_SYSCHAR, 's', 1 << 29, 0, {}};
  EXPECT_TRUE(window_->PreTranslate(alt_s));
  {
    wchar_t cls[64] = {}, text[64] = {};
    GetClassNameW(GetFocus(), cls, 64);
    GetWindowTextW(GetFocus(), text, 64);
    EXPECT_EQ(GetFocus(), window_->ShapeChoice()) << NarrowToUtf8(cls) << " " << NarrowToUtf8(text);
  }

  // The 4:3 screen: a box of that shape, the picture a quarter of its
  // 1024 pixels' width.
  SendMessageW(window_->ShapeChoice(), CB_SETCURSEL, 2, 0);
  testing::Notify(window_->ShapeChoice(), CBN_SELCHANGE);
  ASSERT_TRUE(Drawn());
  EXPECT_EQ(window_->Shape(), 2);
  const int w43 = preview.Width();
  const int h43 = preview.Height();
  EXPECT_TRUE(h43 == w43 * 3 / 4 || w43 == h43 * 4 / 3) << w43 << " x " << h43;
  const gfx::Bitmap four_three = Painted();
  EXPECT_TRUE(four_three == CoresDrawing(0, w43, h43));
  const int half43 = 120 * w43 / 1024;
  EXPECT_EQ(Hex(four_three.At(w43 / 2 - half43 + 2, h43 / 2)), Hex(kRed));
  EXPECT_EQ(Hex(four_three.At(w43 / 2 - half43 - 3, h43 / 2)), Hex(kGradient));
}

TEST_F(StudioPreviewTest, FollowsTheSelectionTheDisplayModeTheGradientAndTheBackground) {
  WinImageControl& preview = window_->Preview();
  const int w = preview.Width();
  const int h = preview.Height();
  // A point between the picture at its natural size and the picture fitted
  // to the screen's height.
  const int x = w / 2 - h / 4;
  const int y = h / 2;

  window_->SelectRows({1});
  ASSERT_TRUE(Drawn());
  gfx::Bitmap shown = Painted();
  EXPECT_EQ(Hex(shown.At(w / 2, y)), Hex(kBlue));
  EXPECT_EQ(Hex(shown.At(x, y)), Hex(kGradient));
  EXPECT_TRUE(shown == CoresDrawing(1, w, h));

  // "Resize image to fit desktop", chosen on the settings page.
  const HWND display_mode = testing::ControlById(window_->Panel().Hwnd(), IDC_DISPLAY_MODE);
  ASSERT_NE(display_mode, nullptr);
  SendMessageW(display_mode, CB_SETCURSEL, 2, 0);
  testing::Notify(display_mode, CBN_SELCHANGE);
  ASSERT_EQ(window_->Document().GetDefaults().show.Stretch, 2);
  ASSERT_TRUE(Drawn());
  shown = Painted();
  EXPECT_EQ(Hex(shown.At(x, y)), Hex(kBlue));
  EXPECT_EQ(Hex(shown.At(0, 0)), Hex(kGradient));
  EXPECT_TRUE(shown == CoresDrawing(1, w, h));

  // Another colour of the gradient.
  gs::studio::Defaults d = window_->Document().GetDefaults();
  d.color1 = d.color2 = 0x00FF00;
  window_->Document().SetDefaults(d);
  ASSERT_TRUE(Drawn());
  EXPECT_EQ(Hex(Painted().At(0, 0)), Hex(gfx::Rgb(0, 255, 0)));

  // A background picture, tiled in place of the gradient.
  ASSERT_FALSE(window_->Document().SetBackground(NarrowToUtf8(paths_[2])));
  ASSERT_TRUE(Drawn());
  shown = Painted();
  EXPECT_EQ(Hex(shown.At(0, 0)), Hex(kTile));
  EXPECT_EQ(Hex(shown.At(w / 2, y)), Hex(kBlue));
  EXPECT_TRUE(shown == CoresDrawing(1, w, h));

  // Back to the first picture, by undoing nothing but the selection.
  window_->SelectRows({0});
  ASSERT_TRUE(Drawn());
  EXPECT_EQ(Hex(Painted().At(x, y)), Hex(kRed));
}

}  // namespace
}  // namespace gs::win32::studio
