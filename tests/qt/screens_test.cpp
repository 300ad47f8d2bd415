// The front-end on a desktop of three screens, one left of the primary with
// negative coordinates and one above-right of it, without a display: Qt's
// off-screen platform reads the screens from a configuration file.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QScreen>
#include <QTemporaryDir>
#include <QWindow>
#include <fstream>

#include "../payload/saver_builder.h"
#include "imaging/bmp.h"
#include "qt/event_loop.h"
#include "qt/qt_platform.h"
#include "shell/saver.h"

namespace gs::qt {
namespace {

// The primary first, as the configuration lists it.
const QRect kScreens[] = {QRect(0, 0, 1024, 768), QRect(-1280, -256, 1280, 1024), QRect(1024, -600, 800, 600)};

// Creates the one QApplication of this test program on first use and returns the same one
// afterwards. The off-screen platform takes its screens while the application is constructed, so
// the configuration file and QT_QPA_PLATFORM must both be in place before that.
QApplication& App() {
  // QApplication keeps references to argc and argv for its whole life, so they are static, not
  // locals of the call.
  static int argc = 1;
  static char name[] = "gs_qt_screens_tests";
  static char* argv[] = {name, nullptr};
  static QTemporaryDir* dir = new QTemporaryDir;
  static QApplication* app = [] {
    std::string json = "{\"screens\": [";
    int i = 0;
    for (const QRect& r : kScreens) {
      // A comma goes before each entry but the first. The test uses i before the name below
      // increments it, so the names run screen0, screen1, screen2.
      if (i) json += ", ";
      json += "{\"name\": \"screen" + std::to_string(i++) + "\", \"x\": " + std::to_string(r.x()) +
              ", \"y\": " + std::to_string(r.y()) + ", \"width\": " + std::to_string(r.width()) +
              ", \"height\": " + std::to_string(r.height()) + ", \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}";
    }
    json += "]}";
    const QString file = dir->filePath(QStringLiteral("screens.json"));
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before Qt reads it.
    std::ofstream(file.toStdString()) << json;
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + file).toUtf8());
    return new QApplication(argc, argv);
  }();
  return *app;
}

// Rect holds exclusive right and bottom edges, while QRect::right() is left + width - 1, so the
// edges are added up here. The screen left of the primary becomes {-1280, -256, 0, 768}.
gfx::Rect ToRect(const QRect& r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

class Screens : public ::testing::Test {
 protected:
  void SetUp() override {
    App();
    ASSERT_EQ(QGuiApplication::screens().size(), 3) << "the off-screen platform did not take the screens";
    qputenv("XDG_CONFIG_HOME", dir_.path().toUtf8());
  }
  // Writes a saver with two identical red pictures into the test's own folder and returns its
  // path. Red keeps the show apart from the black covers.
  std::string SaverFile() {
    payload::testing::HandSaver s;
    gfx::Bitmap red(8, 8);
    red.Fill(gfx::Rgb(200, 40, 40));
    const auto bmp = imaging::EncodeBmp24(red);
    s.images.push_back({".bmp", std::string(bmp.begin(), bmp.end())});
    s.images.push_back({".bmp", std::string(bmp.begin(), bmp.end())});
    s.strings[0] = "Screens";
    s.stretch = 1;
    s.mute = 1;
    const auto bytes = payload::testing::BuildSaver(s);
    const std::string path = (dir_.path() + "/screens.scr").toStdString();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<std::streamsize>(bytes.size()));
    return path;
  }
  // A move of the mouse to a virtual-screen position, as the system
  // delivers it to the window under the pointer.
  static void MoveOver(QWidget& widget, QPoint global) {
    QWindow* window = widget.windowHandle();
    ASSERT_NE(window, nullptr);
    // Window coordinates are the global position less the window's corner: (-704, 295) on the
    // screen at (-1280, -256) is local (576, 551).
    const QPointF local = global - widget.geometry().topLeft();
    QMouseEvent move(QEvent::MouseMove, local, local, QPointF(global), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    // Sent to the QWindow, not the widget, so Qt's own dispatch from window to widget is part of
    // the test. sendEvent returns after delivery, so the event can live on the stack.
    QCoreApplication::sendEvent(window, &move);
  }
  QTemporaryDir dir_;
};

TEST_F(Screens, TheMonitorsAreTheScreensThePrimaryFirst) {
  QtPlatform p(Options{RunMode::FullScreen, "unused.scr", 0});
  const std::vector<gfx::Rect> monitors = p.System().Monitors();
  ASSERT_EQ(monitors.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(monitors[i], ToRect(kScreens[i])) << i;
  EXPECT_EQ(p.System().ScreenWidth(), 1024);
  EXPECT_EQ(p.System().ScreenHeight(), 768);
}

TEST_F(Screens, TheShowCoversTheOtherScreensBlackAndAMoveOnOneEndsItBeyondFivePixels) {
  const std::string file = SaverFile();
  // The pointer is placed before the show starts, because later moves are measured from this
  // point. It lies on the screen left of the primary.
  QCursor::setPos(-700, 300);
  ASSERT_EQ(QCursor::pos(), QPoint(-700, 300));
  QtPlatform p(Options{RunMode::FullScreen, file, 0});
  shell::Saver saver(p);
  saver.Start();
  ASSERT_FALSE(p.App().Terminated());
  Spin(50);
  EXPECT_EQ(p.Main().geometry(), kScreens[0]);
  auto& covers = p.BlackScreens();
  ASSERT_EQ(covers.size(), 2u);
  // The primary carries the show itself, so cover i belongs to screen i + 1.
  for (std::size_t i = 0; i < 2; ++i) {
    QWidget& cover = *covers[i];
    EXPECT_EQ(cover.geometry(), kScreens[i + 1]) << i;
    EXPECT_EQ(cover.screen(), QGuiApplication::screens()[static_cast<qsizetype>(i + 1)]) << i;
    EXPECT_TRUE(cover.isVisible()) << i;
    EXPECT_TRUE(cover.windowFlags().testFlag(Qt::WindowStaysOnTopHint)) << i;
    const QImage shown = cover.grab().toImage();
    EXPECT_EQ(shown.pixel(shown.width() / 2, shown.height() / 2) & 0xFFFFFFu, 0u) << i;
  }
  // Within five pixels of the start point, on the screen left of the
  // primary: the show goes on.
  MoveOver(*covers[0], QPoint(-704, 295));
  Spin(10);
  ASSERT_FALSE(p.App().Terminated());
  EXPECT_EQ(covers.size(), 2u);
  // Now 6 pixels left with no vertical distance, so one axis beyond five is enough to end the
  // show.
  MoveOver(*covers[0], QPoint(-706, 300));
  // The end of the show may need turns of the event loop. The expectation after the wait fails the
  // test if the show has still not ended.
  SpinUntil([&] { return p.App().Terminated(); });
  EXPECT_TRUE(p.App().Terminated());
  EXPECT_TRUE(p.BlackScreens().empty());
}

TEST_F(Screens, AClickOnACoverEndsTheShow) {
  const std::string file = SaverFile();
  QCursor::setPos(500, 400);
  QtPlatform p(Options{RunMode::FullScreen, file, 0});
  shell::Saver saver(p);
  saver.Start();
  Spin(20);
  ASSERT_EQ(p.BlackScreens().size(), 2u);
  // The second cover is the screen at (1024, -600), so local (10, 10) below is global (1034,
  // -590). The pointer itself was set on the primary, which leaves the click as the event under
  // test.
  QWidget& cover = *p.BlackScreens()[1];
  const QPointF local(10, 10);
  QMouseEvent press(QEvent::MouseButtonPress, local, local, local + QPointF(cover.geometry().topLeft()), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(cover.windowHandle(), &press);
  SpinUntil([&] { return p.App().Terminated(); });
  EXPECT_TRUE(p.App().Terminated());
  EXPECT_TRUE(p.BlackScreens().empty());
}

TEST_F(Screens, OnlyTheShowOfItsOwnCoversTheOtherScreens) {
  const std::string file = SaverFile();
  for (RunMode mode : {RunMode::Window, RunMode::Root}) {
    QtPlatform p(Options{mode, file, 0});
    shell::Saver saver(p);
    saver.Start();
    Spin(20);
    EXPECT_TRUE(p.BlackScreens().empty()) << static_cast<int>(mode);
    // Closes the show's window before this round's saver and platform are destroyed, so the next
    // mode starts with new ones. The saver goes first, being declared after the platform it was
    // built on.
    saver.Window().Close();
  }
}

}  // namespace
}  // namespace gs::qt
