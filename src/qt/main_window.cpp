// The main window with its image control and video panel, and the
// platform object that owns every service.
#include <QCloseEvent>
#include <QCoreApplication>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>

#include "qt/config_dialog.h"
#include "qt/foreign_window.h"
#include "qt/media_loader.h"
#include "qt/run_files.h"
#include "qt/text.h"
#include "qt/qt_platform.h"

namespace gs::qt {
namespace {

constexpr int kFirstPictureWaitMs = 1000;
constexpr int kResizePauseMs = 50;

// The core's pixel is 0x00RRGGBB in native byte order, which is the layout
// of Format_RGB32 (whose top byte Qt ignores): the bitmap is shown as is.
QImage Wrap(gfx::Bitmap& b) {
  return QImage(reinterpret_cast<uchar*>(b.Data()), b.Width(), b.Height(),
                static_cast<qsizetype>(b.Stride()) * static_cast<qsizetype>(sizeof(gfx::Pixel)),
                QImage::Format_RGB32);
}

}  // namespace

// ------------------------------------------------------------ image control

QtImage::QtImage(QWidget* parent) : QWidget(parent) {
  // The picture covers every pixel: nothing is drawn beneath it first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  setMouseTracking(true);
}

void QtImage::Resize(int width, int height) {
  if (width != picture_.Width() || height != picture_.Height()) {
    picture_.Resize(width, height);
    damage_ = QRegion();
  }
  resize(width, height);
}

void QtImage::Invalidate(const gfx::Rect& changed) {
  const QRect r = QRect(changed.left, changed.top, changed.right - changed.left, changed.bottom - changed.top) &
                  QRect(0, 0, picture_.Width(), picture_.Height());
  if (r.isEmpty()) return;
  damage_ += r;
  // A change made outside a transition has no message-processing point
  // after it: the event loop presents it once the core returns to it.
  if (!present_queued_) {
    present_queued_ = true;
    QTimer::singleShot(0, this, [this] {
      present_queued_ = false;
      Present();
    });
  }
}

void QtImage::Present() {
  if (damage_.isEmpty()) return;
  const QRegion changed = damage_;
  damage_ = QRegion();
  if (!isVisible()) return;
  repaint(changed);
  ++presents_;
}

void QtImage::paintEvent(QPaintEvent* event) {
  if (picture_.Empty()) return;
  const QImage image = Wrap(picture_);
  QPainter painter(this);
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  for (const QRect& r : event->region()) painter.drawImage(r, image, r);
  if (on_first_paint) {
    // Painted into the window's buffer, which Qt hands to X right after.
    auto once = std::move(on_first_paint);
    on_first_paint = nullptr;
    once();
  }
}

// ------------------------------------------------------------ video panel

QWidget* QtVideoPanel::Widget() {
  if (widget_ || make_ == nullptr) return widget_;
  widget_ = make_(parent_);
  widget_->setAutoFillBackground(true);
  QPalette palette = widget_->palette();
  palette.setColor(QPalette::Window, Qt::black);
  widget_->setPalette(palette);
  widget_->setMouseTracking(true);
  widget_->setGeometry(bounds_);
  widget_->setAttribute(Qt::WA_TransparentForMouseEvents, !enabled_);
  widget_->setEnabled(enabled_);
  widget_->hide();
  return widget_;
}

void QtVideoPanel::SetEnabled(bool enabled) {
  // A disabled panel takes no input: it reaches the window beneath.
  enabled_ = enabled;
  if (!widget_) return;
  widget_->setAttribute(Qt::WA_TransparentForMouseEvents, !enabled);
  widget_->setEnabled(enabled);
}

void QtVideoPanel::SetBounds(int left, int top, int width, int height) {
  bounds_ = QRect(left, top, std::max(width, 0), std::max(height, 0));
  if (widget_) widget_->setGeometry(bounds_);
}

gfx::Rect QtVideoPanel::ClientRect() { return {0, 0, bounds_.width(), bounds_.height()}; }

void QtVideoPanel::Show() {
  if (Widget() == nullptr) return;
  widget_->show();
  widget_->raise();
}

void QtVideoPanel::Hide() {
  if (widget_) widget_->hide();
}

// ------------------------------------------------------------ main widget

MainWidget::MainWidget(QtPlatform& p) : p_(p) {
  setMouseTracking(true);
  setAutoFillBackground(true);
}

void MainWidget::closeEvent(QCloseEvent* event) {
  // The core decides: it runs its close handler and then destroys us.
  event->ignore();
  if (p_.Destroying()) {
    event->accept();
    return;
  }
  if (platform::PlatformEvents* events = p_.Events()) events->OnCloseRequested();
}

void MainWidget::resizeEvent(QResizeEvent*) { p_.LayoutChildren(); }

// ------------------------------------------------------------ main window

platform::WindowHandle QtMainWindow::Handle() { return reinterpret_cast<platform::WindowHandle>(&p_.Main()); }
int QtMainWindow::ClientWidth() { return p_.Main().width(); }
int QtMainWindow::ClientHeight() { return p_.Main().height(); }
int QtMainWindow::Width() { return p_.Main().frameGeometry().width(); }
int QtMainWindow::Height() { return p_.Main().frameGeometry().height(); }

void QtMainWindow::SetColor(gfx::ColorRef colour) {
  QPalette palette = p_.Main().palette();
  palette.setColor(QPalette::Window, QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                                            static_cast<int>((colour >> 16) & 0xFF)));
  p_.Main().setPalette(palette);
}

void QtMainWindow::SetCaption(const std::string& caption) { p_.Main().setWindowTitle(FromWindows1252(caption)); }

void QtMainWindow::Show() {
  MainWidget& w = p_.Main();
  if (p_.Destroying()) return;
  w.show();
  p_.Presenting().Shown(w);
  p_.ImageWidget().Present();
}

void QtMainWindow::Hide() {
  p_.Presenting().Hiding(p_.Main());
  p_.Main().hide();
}

void QtMainWindow::Destroy() {
  if (p_.Destroying()) return;
  p_.SetDestroying();
  p_.SlideTimer().SetEnabled(false);
  p_.DemoTimer().SetEnabled(false);
  Hide();
  p_.Main().close();
  p_.RemoveCovers();
}

void QtMainWindow::DrawImageText(int x, int y, const std::string& text) {
  gfx::Bitmap& picture = p_.ImageWidget().Picture();
  if (picture.Empty()) return;
  {
    QImage image = Wrap(picture);
    QPainter painter(&image);
    painter.setFont(p_.Main().font());
    painter.setPen(Qt::black);
    painter.setBackground(Qt::white);
    painter.setBackgroundMode(Qt::OpaqueMode);
    painter.drawText(QPoint(x, y + painter.fontMetrics().ascent()), FromWindows1252(text));
  }
  p_.ImageWidget().Invalidate(picture.Bounds());
  p_.ImageWidget().Present();
}

// ------------------------------------------------------------ platform

QtPlatform::QtPlatform(const Options& options, std::unique_ptr<Presentation> presentation)
    : options_(options),
      presentation_(std::move(presentation)),
      files_(std::make_unique<RunFiles>(platform::MakeFileSystem())),
      registry_(SettingsRegistry::DefaultFolder()),
      command_(CoreArguments(options), options.saver),
      slide_timer_(*this, 5000, &platform::PlatformEvents::OnSlideTimer),
      demo_timer_(*this, 200, &platform::PlatformEvents::OnDemoTimer) {
  presentation_->SetEvents({[this] { HostEnded(); },
                            [this] {
                              app_->MarkFailed();
                              app_->Terminate();
                            }});
  resize_pause_.setSingleShot(true);
  resize_pause_.setInterval(kResizePauseMs);
  QObject::connect(&resize_pause_, &QTimer::timeout, [this] {
    Deliver([](platform::PlatformEvents& events) { events.OnResized(); });
  });
  app_ = std::make_unique<QtApplication>(*this);
  main_ = std::make_unique<MainWidget>(*this);
  main_->setWindowTitle(QStringLiteral("Screen Saver"));
  image_ = new QtImage(main_.get());
  video_ = std::make_unique<QtVideoPanel>(main_.get());
  config_ = std::make_unique<QtConfigPanel>(*this);
  about_ = std::make_unique<QtAboutBox>(*this);
  media_ = std::make_unique<ModuleMedia>(*this, *video_, MediaModuleFolders());
  // The moment the first picture reaches the screen, for the start-up
  // benchmark: the wall clock, so that a script can compare it with its own.
  const bool timing = qEnvironmentVariableIsSet("GLIMMERSET_TIMING");
  image_->on_first_paint = [this, timing] {
    if (timing) {
      const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
      std::fprintf(stderr, "glimmerset-player: first picture at %lld ns\n", static_cast<long long>(ns));
    }
    FirstPictureShown();
  };
  // A first size; each mode sets its own before anything is drawn.
  main_->resize(800, 600);
  LayoutChildren();
}

QtPlatform::~QtPlatform() {
  media_.reset();
  about_.reset();
  main_.reset();
  // The window lent by a host goes after ours, its child.
  presentation_.reset();
}

platform::MediaPlayer& QtPlatform::Media() { return *media_; }
platform::ConfigPanel& QtPlatform::Panel() { return *config_; }
platform::AboutBox& QtPlatform::About() { return *about_; }

void QtPlatform::LayoutChildren() {
  if (config_mode_) return;
  const bool changed = image_->Width() != main_->width() || image_->Height() != main_->height();
  image_->setGeometry(0, 0, main_->width(), main_->height());
  image_->Resize(main_->width(), main_->height());
  // Before the window shows, the core lays the show out for the size it
  // reads then.
  if (changed && main_->isVisible()) WindowResized();
}

void QtPlatform::WindowResized() {
  // A drag resizes the window many times a second; each layout decodes the
  // picture again, so the core is told once the size holds still.
  if (!destroying_) resize_pause_.start();
}

void QtPlatform::HostEnded() {
  if (events_ && !app_->Terminated()) events_->OnHostEnded();
  app_->Terminate();
}

void QtPlatform::RestartRequested() {
  Deliver([](platform::PlatformEvents& events) { events.OnRestartRequested(); });
}

void QtPlatform::Run() {
  if (!app_->Terminated()) QCoreApplication::exec();
}

void QtPlatform::AfterFirstPicture(std::function<void()> work) {
  // The dialog never paints the image.
  if (first_picture_shown_ || config_mode_) {
    QTimer::singleShot(0, main_.get(), std::move(work));
    return;
  }
  if (after_first_picture_.empty()) {
    // Should the window never be painted (never mapped), the work still
    // gets done.
    QTimer::singleShot(kFirstPictureWaitMs, main_.get(), [this] { FirstPictureShown(); });
  }
  after_first_picture_.push_back(std::move(work));
}

void QtPlatform::FirstPictureShown() {
  if (first_picture_shown_) return;
  first_picture_shown_ = true;
  auto waiting = std::move(after_first_picture_);
  after_first_picture_.clear();
  for (auto& work : waiting) QTimer::singleShot(0, main_.get(), std::move(work));
}

void QtPlatform::Deliver(std::function<void(platform::PlatformEvents&)> event) {
  if (blocking_ > 0) {
    held_.push_back(std::move(event));
    return;
  }
  if (events_) event(*events_);
}

void QtPlatform::EndBlocking() {
  if (--blocking_ > 0 || held_.empty()) return;
  // Delivered from the event loop, as they would have been: the command
  // that held them has returned to its caller by then.
  auto held = std::move(held_);
  held_.clear();
  QTimer::singleShot(0, main_.get(), [this, held = std::move(held)] {
    for (const auto& event : held) Deliver(event);
  });
}

}  // namespace gs::qt
