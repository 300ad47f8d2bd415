#include "qt/presentation.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPalette>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstdio>

#include "qt/foreign_window.h"

namespace gs::qt {
namespace {

QRect PrimaryGeometry() {
  QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->geometry() : QRect(0, 0, 1024, 768);
}

void FillScreen(QWidget& window, Qt::WindowFlags extra, bool maximize) {
  window.setWindowFlags(window.windowFlags() | extra);
  if (!maximize) return;
  // Without a window manager a full-screen request is not honoured: the
  // screen's geometry is set as well.
  window.setGeometry(PrimaryGeometry());
  window.setWindowState(Qt::WindowFullScreen);
}

Qt::WindowFlags Steps(bool borderless, bool on_top) {
  Qt::WindowFlags flags;
  if (borderless) flags |= Qt::FramelessWindowHint;
  if (on_top) flags |= Qt::WindowStaysOnTopHint;
  return flags;
}

}  // namespace

std::unique_ptr<Presentation> MakePresentation(const Options& options) {
  switch (options.mode) {
    case RunMode::Window:
      return std::make_unique<WindowedShow>();
    case RunMode::Embedded:
    case RunMode::Preview:
      return std::make_unique<HostedShow>(options.window);
    case RunMode::Root:
      return std::make_unique<RootShow>();
    case RunMode::Config:
      return std::make_unique<Dialog>();
    default:
      return std::make_unique<FullScreenShow>();
  }
}

// ------------------------------------------------------------ every mode

Presentation::~Presentation() = default;

void Presentation::Shown(QWidget&) {}

void Presentation::Hiding(QWidget& window) {
  window.releaseKeyboard();
  // The covers go with the show's window; the host removes them after.
  for (auto& cover : covers_) cover->hide();
}

void Presentation::CoverScreens(const std::vector<gfx::Rect>&, const QWidget&, bool) {
  // The other screens are not ours to blank: in a window, inside someone
  // else's, or as a root module (a host runs one per screen).
  RemoveCovers();
}

void Presentation::RemoveCovers() {
  if (covers_.empty()) return;
  for (auto& cover : covers_) {
    cover->hide();
    retired_covers_.push_back(std::move(cover));
  }
  covers_.clear();
  QTimer::singleShot(0, &lifetime_, [this] { retired_covers_.clear(); });
}

// ------------------------------------------------------------ full screen

void FullScreenShow::Prepare(QWidget& window, bool maximize, bool borderless, bool on_top) {
  FillScreen(window, Steps(borderless, on_top), maximize);
}

void FullScreenShow::Shown(QWidget& window) {
  window.raise();
  window.activateWindow();
  // A show owns the keyboard: a key must end it even where the desktop
  // keeps the focus elsewhere.
  window.grabKeyboard();
}

void FullScreenShow::CoverScreens(const std::vector<gfx::Rect>& areas, const QWidget& window, bool cursor_hidden) {
  RemoveCovers();
  auto& covers = Covers();
  // Each area goes to the screen of its geometry; screens that are
  // separate X screens all start at 0,0, so the primary's point does not
  // tell them apart.
  QList<QScreen*> unused = QGuiApplication::screens();
  unused.removeAll(QGuiApplication::primaryScreen());
  for (const gfx::Rect& area : areas) {
    const QRect geometry(area.left, area.top, area.Width(), area.Height());
    QScreen* screen = nullptr;
    for (QScreen* candidate : unused) {
      if (candidate->geometry() == geometry) {
        screen = candidate;
        unused.removeOne(candidate);
        break;
      }
    }
    if (!screen) screen = QGuiApplication::screenAt(geometry.center());
    auto black = std::make_unique<QWidget>();
    black->setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    black->setWindowTitle(window.windowTitle());
    QPalette palette = black->palette();
    palette.setColor(QPalette::Window, Qt::black);
    black->setPalette(palette);
    black->setAutoFillBackground(true);
    // Moves there reach the input watch, which ends the show on them.
    black->setMouseTracking(true);
    black->setCursor(cursor_hidden ? QCursor(Qt::BlankCursor) : QCursor(Qt::ArrowCursor));
    if (screen) black->setScreen(screen);
    black->setGeometry(geometry);
    black->show();
    covers.push_back(std::move(black));
  }
}

// ------------------------------------------------------------ window

void WindowedShow::Prepare(QWidget& window, bool, bool, bool) {
  const QRect screen = PrimaryGeometry();
  const QSize size(std::max(320, screen.width() * 2 / 3), std::max(240, screen.height() * 2 / 3));
  window.setGeometry(QRect(screen.center() - QPoint(size.width() / 2, size.height() / 2), size));
}

void WindowedShow::Shown(QWidget& window) {
  window.raise();
  window.activateWindow();
}

// ------------------------------------------------------------ root

void RootShow::Prepare(QWidget& window, bool maximize, bool borderless, bool on_top) {
  // The show is the host's to end; no window manager may move it.
  FillScreen(window, Steps(borderless, on_top) | Qt::X11BypassWindowManagerHint, maximize);
}

// ------------------------------------------------------------ hosted

HostedShow::HostedShow(std::uintptr_t window) : id_(window) {}

// The foreign window's record goes after the main window, its child, has
// gone (the platform destroys the window first).
HostedShow::~HostedShow() = default;

void HostedShow::Prepare(QWidget& window, bool, bool, bool) {
  foreign_ = ForeignWindow::Open(id_);
  if (!foreign_) {
    std::fprintf(stderr, "glimmerset-player: there is no window %#lx to draw into\n", static_cast<unsigned long>(id_));
    if (events_.unavailable) events_.unavailable();
    return;
  }
  window.setWindowFlags(Qt::FramelessWindowHint);
  window.winId();
  window.windowHandle()->setParent(foreign_->Window());
  const QSize size = foreign_->Size();
  window.setGeometry(0, 0, size.width(), size.height());
  QWidget* shown = &window;
  // The host resizes its window (a settings panel's preview pane, a
  // screen's new mode): the show follows it.
  foreign_->on_resize = [shown](QSize s) { shown->setGeometry(0, 0, s.width(), s.height()); };
  // The window's owner ends the show by destroying the window.
  foreign_->on_gone = [this] {
    if (events_.host_ended) events_.host_ended();
  };
}

// ------------------------------------------------------------ dialog

void Dialog::Shown(QWidget& window) {
  window.raise();
  window.activateWindow();
}

}  // namespace gs::qt
