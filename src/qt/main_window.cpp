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

MainWidget::MainWidget(Stage& stage, DeliveryGate& gate) : stage_(stage), gate_(gate) {
  setMouseTracking(true);
  setAutoFillBackground(true);
}

void MainWidget::closeEvent(QCloseEvent* event) {
  // The core decides: it runs its close handler and then destroys us.
  event->ignore();
  if (stage_.Destroying()) {
    event->accept();
    return;
  }
  if (platform::PlatformEvents* events = gate_.Events()) events->OnCloseRequested();
}

void MainWidget::resizeEvent(QResizeEvent*) { stage_.LayoutChildren(); }

// ------------------------------------------------------------ stage

Stage::Stage(DeliveryGate& gate) : gate_(gate) {
  resize_pause_.setSingleShot(true);
  resize_pause_.setInterval(kResizePauseMs);
  QObject::connect(&resize_pause_, &QTimer::timeout, [this] {
    gate_.Deliver([](platform::PlatformEvents& events) { events.OnResized(); });
  });
  main_ = std::make_unique<MainWidget>(*this, gate_);
  main_->setWindowTitle(QStringLiteral("Screen Saver"));
  image_ = new QtImage(main_.get());
  video_ = std::make_unique<QtVideoPanel>(main_.get());
  main_->resize(800, 600);
  LayoutChildren();
}

Stage::~Stage() = default;

void Stage::SetConfigMode() {
  config_mode_ = true;
  gate_.SetPictureless();
}

void Stage::LayoutChildren() {
  if (config_mode_) return;
  const bool changed = image_->Width() != main_->width() || image_->Height() != main_->height();
  image_->setGeometry(0, 0, main_->width(), main_->height());
  image_->Resize(main_->width(), main_->height());
  // Before the window shows, the core lays the show out for the size it
  // reads then.
  if (changed && main_->isVisible()) WindowResized();
}

void Stage::WindowResized() {
  // A drag resizes the window many times a second; each layout decodes the
  // picture again, so the core is told once the size holds still.
  if (!destroying_) resize_pause_.start();
}

// ------------------------------------------------------------ main window

platform::WindowHandle QtMainWindow::Handle() { return reinterpret_cast<platform::WindowHandle>(&stage_.Main()); }
int QtMainWindow::ClientWidth() { return stage_.Main().width(); }
int QtMainWindow::ClientHeight() { return stage_.Main().height(); }
int QtMainWindow::Width() { return stage_.Main().frameGeometry().width(); }
int QtMainWindow::Height() { return stage_.Main().frameGeometry().height(); }

void QtMainWindow::SetColor(gfx::ColorRef colour) {
  QPalette palette = stage_.Main().palette();
  palette.setColor(QPalette::Window, QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                                            static_cast<int>((colour >> 16) & 0xFF)));
  stage_.Main().setPalette(palette);
}

void QtMainWindow::SetCaption(const std::string& caption) { stage_.Main().setWindowTitle(FromWindows1252(caption)); }

void QtMainWindow::Show() {
  MainWidget& w = stage_.Main();
  if (stage_.Destroying()) return;
  w.show();
  presentation_.Shown(w);
  stage_.Image().Present();
}

void QtMainWindow::Hide() {
  presentation_.Hiding(stage_.Main());
  stage_.Main().hide();
}

void QtMainWindow::Destroy() {
  if (stage_.Destroying()) return;
  stage_.SetDestroying();
  slide_timer_.SetEnabled(false);
  demo_timer_.SetEnabled(false);
  Hide();
  stage_.Main().close();
  presentation_.RemoveCovers();
}

void QtMainWindow::DrawImageText(int x, int y, const std::string& text) {
  gfx::Bitmap& picture = stage_.Image().Picture();
  if (picture.Empty()) return;
  {
    QImage image = Wrap(picture);
    QPainter painter(&image);
    painter.setFont(stage_.Main().font());
    painter.setPen(Qt::black);
    painter.setBackground(Qt::white);
    painter.setBackgroundMode(Qt::OpaqueMode);
    painter.drawText(QPoint(x, y + painter.fontMetrics().ascent()), FromWindows1252(text));
  }
  stage_.Image().Invalidate(picture.Bounds());
  stage_.Image().Present();
}

// ------------------------------------------------------------ platform

QtPlatform::QtPlatform(const Options& options, std::unique_ptr<Presentation> presentation)
    : options_(options),
      presentation_(std::move(presentation)),
      files_(std::make_unique<RunFiles>(platform::MakeFileSystem())),
      registry_(SettingsRegistry::DefaultFolder()),
      command_(CoreArguments(options), options.saver),
      slide_timer_(gate_, 5000, &platform::PlatformEvents::OnSlideTimer),
      demo_timer_(gate_, 200, &platform::PlatformEvents::OnDemoTimer),
      shell_(registry_) {
  presentation_->SetEvents({[this] { HostEnded(); },
                            [this] {
                              app_->MarkFailed();
                              app_->Terminate();
                            }});
  app_ = std::make_unique<QtApplication>(options_, *presentation_, gate_);
  stage_ = std::make_unique<Stage>(gate_);
  config_ = std::make_unique<QtConfigPanel>(gate_);
  about_ = std::make_unique<QtAboutBox>(gate_, stage_->Main());
  media_ = std::make_unique<ModuleMedia>(gate_, stage_->Video(), MediaModuleFolders());
  window_ = std::make_unique<QtMainWindow>(*stage_, *presentation_, slide_timer_, demo_timer_);
  pump_ = std::make_unique<QtPump>(*stage_, *config_);
  saver_ = std::make_unique<QtSaverSystem>(*stage_, *presentation_, *config_);
  // The moment the first picture reaches the screen, for the start-up
  // benchmark: the wall clock, so that a script can compare it with its own.
  const bool timing = qEnvironmentVariableIsSet("GLIMMERSET_TIMING");
  stage_->Image().on_first_paint = [this, timing] {
    if (timing) {
      const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
      std::fprintf(stderr, "glimmerset-player: first picture at %lld ns\n", static_cast<long long>(ns));
    }
    gate_.FirstPictureShown();
  };
}

QtPlatform::~QtPlatform() {
  media_.reset();
  about_.reset();
  // The main window and its children.
  stage_.reset();
  // The window lent by a host goes after ours, its child.
  presentation_.reset();
}

platform::MediaPlayer& QtPlatform::Media() { return *media_; }
platform::ConfigPanel& QtPlatform::Panel() { return *config_; }
platform::AboutBox& QtPlatform::About() { return *about_; }

void QtPlatform::HostEnded() {
  platform::PlatformEvents* events = gate_.Events();
  if (events && !app_->Terminated()) events->OnHostEnded();
  app_->Terminate();
}

void QtPlatform::RestartRequested() {
  gate_.Deliver([](platform::PlatformEvents& events) { events.OnRestartRequested(); });
}

void QtPlatform::Run() {
  if (!app_->Terminated()) QCoreApplication::exec();
}

}  // namespace gs::qt
