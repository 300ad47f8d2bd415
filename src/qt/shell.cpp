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
#include "platform/address.h"
#include "qt/qt_platform.h"
#include "qt/wallpaper_fit.h"

namespace gs::qt {
namespace {

// The fixed size stands in when Qt reports no screen, so callers have a usable area without
// testing for null.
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
  // A refused target is dropped silently; the caller gets no sign of it.
  if (!address) return;
  // Strict mode makes a malformed address invalid, where the default mode would try to repair it.
  const QUrl url(QString::fromLatin1(address->data(), static_cast<qsizetype>(address->size())), QUrl::StrictMode);
  if (!url.isValid()) return;
  QDesktopServices::openUrl(url);
}

int QtShell::ScreenWidth() { return PrimaryGeometry().width(); }
int QtShell::ScreenHeight() { return PrimaryGeometry().height(); }

std::vector<gfx::Rect> QtShell::Monitors() {
  // Right and bottom lie one past the last pixel, which QRect::right() and bottom() do not. A 1920
  // by 1080 screen at (1920, 0) becomes {1920, 0, 3840, 1080}.
  const auto rect = [](const QRect& r) { return gfx::Rect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; };
  QScreen* primary = QGuiApplication::primaryScreen();
  std::vector<gfx::Rect> monitors{rect(PrimaryGeometry())};
  for (QScreen* screen : QGuiApplication::screens())
    if (screen != primary) monitors.push_back(rect(screen->geometry()));
  return monitors;
}

// Copies the primary screen into the top left corner of the bitmap without scaling. Parts of the
// bitmap beyond the shot keep their pixels.
void QtShell::CaptureDesktop(gfx::Bitmap& into) {
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen || into.Empty()) return;
  // The rows are copied as raw memory below, so the shot must first have the 32-bit layout of
  // gfx::Pixel. A failed grab gives an image of size zero, and then no row is copied.
  const QImage shot = screen->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
  const int w = std::min(shot.width(), into.Width());
  const int h = std::min(shot.height(), into.Height());
  for (int y = 0; y < h; ++y)
    std::memcpy(into.Row(y), shot.constScanLine(y), static_cast<std::size_t>(w) * sizeof(gfx::Pixel));
}

// Reads the wallpaper values from the registry's desktop key and hands them to the running
// desktop's own tool. Without a key or a Wallpaper value nothing happens.
void QtShell::ApplyDesktopWallpaper() {
  auto key = registry_.OpenCurrentUser("Control Panel\\Desktop", false);
  if (!key || !key->ValueExists("Wallpaper")) return;
  std::string path;
  std::string style;
  std::string tile;
  // All values are read before any program starts, so one of the wrong type leaves the desktop
  // unchanged. A missing style or tile stays an empty string.
  try {
    path = key->ReadString("Wallpaper");
    if (key->ValueExists("WallpaperStyle")) style = key->ReadString("WallpaperStyle");
    if (key->ValueExists("TileWallpaper")) tile = key->ReadString("TileWallpaper");
  } catch (const platform::RegistryError&) {
    return;
  }
  const WallpaperFit fit = FitFromDesktopValues(style, tile);
  const QString file = QString::fromStdString(path);
  // GNOME's setting takes a percent-encoded file address, while the Plasma tool below takes the
  // plain path.
  const QString uri = QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded);
  // The desktop's own setting, where one runs that has one; elsewhere the
  // file is all. The programs are fixed and take the file as one argument,
  // never through a shell.
  const QString desktop = qEnvironmentVariable("XDG_CURRENT_DESKTOP");
  // The variable may hold a list such as "ubuntu:GNOME", so names are searched for inside it, not
  // compared whole.
  if (Contains(desktop, "GNOME") || Contains(desktop, "Unity") || Contains(desktop, "Budgie")) {
    const QString gsettings = QStandardPaths::findExecutable(QStringLiteral("gsettings"));
    if (gsettings.isEmpty()) return;
    const QString schema = QStringLiteral("org.gnome.desktop.background");
    // GNOME keeps a separate picture for its dark style; setting both keeps the wallpaper the same
    // in either.
    for (const char* name : {"picture-uri", "picture-uri-dark"})
      QProcess::startDetached(gsettings, {QStringLiteral("set"), schema, QLatin1String(name), uri});
    QProcess::startDetached(gsettings, {QStringLiteral("set"), schema, QStringLiteral("picture-options"),
                                        QLatin1String(GnomePictureOptions(fit))});
  } else if (Contains(desktop, "KDE")) {
    // The picture and its placement use separate programs, and each step is skipped alone when its
    // program is not installed.
    const QString apply = QStandardPaths::findExecutable(QStringLiteral("plasma-apply-wallpaperimage"));
    if (!apply.isEmpty()) QProcess::startDetached(apply, {file});
    // Plasma's tool takes no placement: its shell's script sets it, a
    // script that holds the number and nothing taken from the saver.
    const QString send = QStandardPaths::findExecutable(QStringLiteral("dbus-send"));
    if (!send.isEmpty())
      QProcess::startDetached(send, {QStringLiteral("--session"), QStringLiteral("--type=method_call"),
                                     QStringLiteral("--dest=org.kde.plasmashell"), QStringLiteral("/PlasmaShell"),
                                     QStringLiteral("org.kde.PlasmaShell.evaluateScript"),
                                     QStringLiteral("string:") + QString::fromStdString(PlasmaFillModeScript(fit))});
  }
}

// ------------------------------------------------------------ host steps

void QtSaverSystem::ShowCursor(bool show) {
  // As on Windows, a counter: the cursor shows while it is 0 or more.
  cursor_count_ += show ? 1 : -1;
  // Calls must balance: from 0, two hides give -2, and the cursor returns only after two shows.
  const QCursor cursor = cursor_count_ < 0 ? QCursor(Qt::BlankCursor) : QCursor(Qt::ArrowCursor);
  stage_.Main().setCursor(cursor);
  // The covers are windows of their own and do not inherit the main window's cursor.
  for (auto& black : presentation_.Covers()) black->setCursor(cursor);
}

gfx::Point QtSaverSystem::CursorPos() {
  const QPoint at = QCursor::pos();
  return {at.x(), at.y()};
}

// The children are laid out last, so that they follow the window as Prepare leaves it.
void QtSaverSystem::PrepareFullScreen(bool maximize, bool borderless, bool on_top) {
  presentation_.Prepare(stage_.Main(), maximize, borderless, on_top);
  stage_.LayoutChildren();
}

void QtSaverSystem::CoverMonitors(const std::vector<gfx::Rect>& areas) {
  // Covers made while the cursor is hidden must start without one, since ShowCursor reached only
  // those that existed when it was called.
  presentation_.CoverScreens(areas, stage_.Main(), cursor_count_ < 0);
}

void QtSaverSystem::EmbedPreview(platform::WindowHandle, bool) {
  // The presentation knows the window it was given; the core's handle is
  // that same number.
  presentation_.Prepare(stage_.Main(), false, false, false);
  stage_.LayoutChildren();
}

// Turns the main window into the settings dialog: the show's widgets are hidden and the panel
// takes the whole window.
void QtSaverSystem::ShowConfigDialog() {
  stage_.SetConfigMode();
  MainWidget& w = stage_.Main();
  stage_.Image().hide();
  stage_.Video().Hide();
  ConfigWidgets& panel = panel_.Build(&w);
  panel.move(0, 0);
  panel.show();
  // The panel needs its final size here, because the window's fixed size and its centring are both
  // taken from it.
  panel.adjustSize();
  w.setFixedSize(panel.size());
  const QRect screen = PrimaryGeometry();
  // Centres on the primary screen. For a 400 by 300 panel on a 1920 by 1080 screen at the origin,
  // the centre (959, 539) gives the corner (759, 389).
  w.move(screen.center() - QPoint(panel.width() / 2, panel.height() / 2));
}

}  // namespace gs::qt
