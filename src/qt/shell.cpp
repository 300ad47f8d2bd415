// The desktop services and the screen-saver host's window steps.
#include <QCursor>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QUrl>
#include <QWindow>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "qt/config_dialog.h"
#include "qt/foreign_window.h"
#include "platform/address.h"
#include "qt/qt_platform.h"

namespace gs::qt {
namespace {

QRect PrimaryGeometry() {
  QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->geometry() : QRect(0, 0, 1024, 768);
}

bool Contains(const QString& haystack, const char* needle) {
  return haystack.contains(QLatin1String(needle), Qt::CaseInsensitive);
}

}  // namespace

bool IsOpenableAddress(const std::string& target) { return platform::OpenableAddress(target).has_value(); }

// ------------------------------------------------------------ shell

void QtShell::OpenDefault(const std::string& target, platform::WindowHandle) {
  // Only addresses are opened: a stored text naming a program or a file
  // must not start anything.
  const std::optional<std::string> address = platform::OpenableAddress(target);
  if (!address) return;
  const QUrl url(QString::fromLatin1(address->data(), static_cast<qsizetype>(address->size())), QUrl::StrictMode);
  if (!url.isValid()) return;
  QDesktopServices::openUrl(url);
}

int QtShell::ScreenWidth() { return PrimaryGeometry().width(); }
int QtShell::ScreenHeight() { return PrimaryGeometry().height(); }

std::vector<gfx::Rect> QtShell::Monitors() {
  const auto rect = [](const QRect& r) { return gfx::Rect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; };
  QScreen* primary = QGuiApplication::primaryScreen();
  std::vector<gfx::Rect> monitors{rect(PrimaryGeometry())};
  for (QScreen* screen : QGuiApplication::screens())
    if (screen != primary) monitors.push_back(rect(screen->geometry()));
  return monitors;
}

void QtShell::CaptureDesktop(gfx::Bitmap& into) {
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen || into.Empty()) return;
  const QImage shot = screen->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
  const int w = std::min(shot.width(), into.Width());
  const int h = std::min(shot.height(), into.Height());
  for (int y = 0; y < h; ++y)
    std::memcpy(into.Row(y), shot.constScanLine(y), static_cast<std::size_t>(w) * sizeof(gfx::Pixel));
}

void QtShell::ApplyDesktopWallpaper() {
  auto key = p_.Registry().OpenCurrentUser("Control Panel\\Desktop", false);
  if (!key || !key->ValueExists("Wallpaper")) return;
  std::string path;
  try {
    path = key->ReadString("Wallpaper");
  } catch (const platform::RegistryError&) {
    return;
  }
  const QString file = QString::fromStdString(path);
  const QString uri = QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded);
  // The desktop's own setting, where one runs that has one; elsewhere the
  // file is all. The programs are fixed and take the file as one argument,
  // never through a shell.
  const QString desktop = qEnvironmentVariable("XDG_CURRENT_DESKTOP");
  if (Contains(desktop, "GNOME") || Contains(desktop, "Unity") || Contains(desktop, "Budgie")) {
    const QString gsettings = QStandardPaths::findExecutable(QStringLiteral("gsettings"));
    if (gsettings.isEmpty()) return;
    for (const char* name : {"picture-uri", "picture-uri-dark"})
      QProcess::startDetached(gsettings, {QStringLiteral("set"), QStringLiteral("org.gnome.desktop.background"),
                                          QLatin1String(name), uri});
  } else if (Contains(desktop, "KDE")) {
    const QString apply = QStandardPaths::findExecutable(QStringLiteral("plasma-apply-wallpaperimage"));
    if (!apply.isEmpty()) QProcess::startDetached(apply, {file});
  }
}

// ------------------------------------------------------------ host steps

void QtSaverSystem::ShowCursor(bool show) {
  // As on Windows, a counter: the cursor shows while it is 0 or more.
  cursor_count_ += show ? 1 : -1;
  const QCursor cursor = cursor_count_ < 0 ? QCursor(Qt::BlankCursor) : QCursor(Qt::ArrowCursor);
  p_.Main().setCursor(cursor);
  for (auto& black : p_.BlackScreens()) black->setCursor(cursor);
}

gfx::Point QtSaverSystem::CursorPos() {
  const QPoint at = QCursor::pos();
  return {at.x(), at.y()};
}

void QtSaverSystem::PrepareFullScreen(bool maximize, bool borderless, bool on_top) {
  MainWidget& w = p_.Main();
  switch (p_.Opts().mode) {
    case RunMode::Embedded:
      Embed(p_.Opts().window);
      return;
    case RunMode::Window: {
      const QRect screen = PrimaryGeometry();
      const QSize size(std::max(320, screen.width() * 2 / 3), std::max(240, screen.height() * 2 / 3));
      w.setGeometry(QRect(screen.center() - QPoint(size.width() / 2, size.height() / 2), size));
      p_.LayoutChildren();
      return;
    }
    default:
      break;
  }
  Qt::WindowFlags flags = w.windowFlags();
  if (borderless) flags |= Qt::FramelessWindowHint;
  if (on_top) flags |= Qt::WindowStaysOnTopHint;
  // As a root-window hack the show is xscreensaver's to end; no window
  // manager may move it.
  if (p_.Opts().mode == RunMode::Root) flags |= Qt::X11BypassWindowManagerHint;
  w.setWindowFlags(flags);
  if (!maximize) return;
  // Without a window manager a full-screen request is not honoured: the
  // screen's geometry is set as well.
  const QRect primary = PrimaryGeometry();
  w.setGeometry(primary);
  w.setWindowState(Qt::WindowFullScreen);
  p_.LayoutChildren();
}

void QtSaverSystem::CoverMonitors(const std::vector<gfx::Rect>& areas) {
  p_.RemoveCovers();
  auto& covers = p_.BlackScreens();
  // Only a show of its own takes the screens: in a window, inside someone
  // else's, or as xscreensaver's root hack (xscreensaver runs one per
  // screen) the other screens are not ours to blank.
  if (p_.Opts().mode != RunMode::FullScreen) return;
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
    black->setWindowTitle(p_.Main().windowTitle());
    QPalette palette = black->palette();
    palette.setColor(QPalette::Window, Qt::black);
    black->setPalette(palette);
    black->setAutoFillBackground(true);
    // Moves there reach the input watch, which ends the show on them.
    black->setMouseTracking(true);
    black->setCursor(cursor_count_ < 0 ? QCursor(Qt::BlankCursor) : QCursor(Qt::ArrowCursor));
    if (screen) black->setScreen(screen);
    black->setGeometry(geometry);
    black->show();
    covers.push_back(std::move(black));
  }
}

void QtSaverSystem::Embed(std::uintptr_t parent) {
  auto& foreign = p_.Foreign();
  foreign = ForeignWindow::Open(parent);
  if (!foreign) {
    std::fprintf(stderr, "glimmerset-player: there is no window %#lx to draw into\n",
                 static_cast<unsigned long>(parent));
    p_.AppService().MarkFailed();
    p_.App().Terminate();
    return;
  }
  MainWidget& w = p_.Main();
  w.setWindowFlags(Qt::FramelessWindowHint);
  w.winId();
  w.windowHandle()->setParent(foreign->Window());
  const QSize size = foreign->Size();
  w.setGeometry(0, 0, size.width(), size.height());
  p_.LayoutChildren();
  foreign->on_resize = [this](QSize s) { p_.Main().setGeometry(0, 0, s.width(), s.height()); };
  // The window's owner ends the show by destroying the window.
  foreign->on_gone = [this] {
    if (platform::PlatformEvents* events = p_.Events()) events->OnCloseRequested();
    p_.App().Terminate();
  };
}

void QtSaverSystem::EmbedPreview(platform::WindowHandle parent, bool) { Embed(parent); }

void QtSaverSystem::ShowConfigDialog() {
  p_.SetConfigMode();
  MainWidget& w = p_.Main();
  p_.ImageWidget().hide();
  p_.Video().Hide();
  ConfigWidgets& panel = p_.ConfigPanelService().Build(&w);
  panel.move(0, 0);
  panel.show();
  panel.adjustSize();
  w.setFixedSize(panel.size());
  const QRect screen = PrimaryGeometry();
  w.move(screen.center() - QPoint(panel.width() / 2, panel.height() / 2));
}

}  // namespace gs::qt
