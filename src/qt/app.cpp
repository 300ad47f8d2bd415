// Timers, the message-processing points and the application: the end of
// the run, the input watch and message boxes.
#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QWindow>
#include <chrono>
#include <cstdio>
#include <thread>

#include "qt/config_dialog.h"
#include "qt/qt_platform.h"
#include "qt/text.h"

namespace gs::qt {
namespace {

// The Windows virtual key of a Qt key, as far as the input watch tells keys
// apart: F2 makes the wallpaper, every other key ends the show.
std::uintptr_t VirtualKey(int key) {
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return platform::msg::kVkF1 + static_cast<std::uintptr_t>(key - Qt::Key_F1);
  if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
    return static_cast<std::uintptr_t>(key);
  switch (key) {
    case Qt::Key_Space: return 0x20;
    case Qt::Key_Escape: return 0x1B;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 0x0D;
    case Qt::Key_Tab: return 0x09;
    case Qt::Key_Backspace: return 0x08;
    case Qt::Key_Shift: return 0x10;
    case Qt::Key_Control: return 0x11;
    case Qt::Key_Alt: return 0x12;
    case Qt::Key_Left: return 0x25;
    case Qt::Key_Up: return 0x26;
    case Qt::Key_Right: return 0x27;
    case Qt::Key_Down: return 0x28;
    default: return 0xFF;  // some key: it still ends the show
  }
}

std::string LineText(const std::string& text) {
  std::string out;
  for (char c : text)
    if (c != '\r') out += c;
  return out;
}

}  // namespace

// ------------------------------------------------------------ timers

QtTimer::QtTimer(DeliveryGate& gate, int interval, void (platform::PlatformEvents::*tick)())
    : gate_(gate), interval_(interval), tick_(tick) {
  QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
}

void QtTimer::Tick() {
  if (!gate_.Blocking()) {
    gate_.Deliver([tick = tick_](platform::PlatformEvents& events) { (events.*tick)(); });
    return;
  }
  if (held_) return;
  held_ = true;
  gate_.Deliver([this, tick = tick_](platform::PlatformEvents& events) {
    // Switched off meanwhile, the timer has nothing more to say.
    if (!held_) return;
    held_ = false;
    (events.*tick)();
  });
}

void QtTimer::SetInterval(int milliseconds) {
  if (milliseconds == interval_) return;
  interval_ = milliseconds;
  Apply();
}

void QtTimer::SetEnabled(bool enabled) {
  if (!enabled) held_ = false;
  if (enabled == enabled_) return;
  enabled_ = enabled;
  Apply();
}

void QtTimer::Apply() {
  // An interval of 0 never fires, as a window timer of 0 is none.
  if (enabled_ && interval_ > 0) timer_.start(interval_);
  else timer_.stop();
}

// ------------------------------------------------------------ pump

void QtPump::Sleep(int milliseconds) {
  if (milliseconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void QtPump::ProcessMessages() {
  stage_.Image().Present();
  if (stage_.ConfigMode()) panel_.Demo().Present();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

std::uint64_t QtPump::ClockSeed() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
  const auto wall = std::chrono::system_clock::now().time_since_epoch().count();
  return static_cast<std::uint64_t>(now) ^ (static_cast<std::uint64_t>(wall) << 20);
}

// ------------------------------------------------------------ application

QtApplication::QtApplication(const Options& options, Presentation& presentation, DeliveryGate& gate)
    : options_(options), presentation_(presentation), gate_(gate) {
  QCoreApplication::instance()->installEventFilter(this);
}

void QtApplication::SetInputWatch(bool installed) {
  // Where a host owns input, it decides when the show ends.
  watch_ = installed && presentation_.WatchesInput();
}

void QtApplication::Terminate() {
  if (terminated_) return;
  terminated_ = true;
  // Leaves every running event loop, also a modal one.
  QCoreApplication::exit(failed_ ? 1 : 0);
}

void QtApplication::MessageBox(const std::string& text, const std::string& caption, platform::MessageIcon icon) {
  const bool stop = icon == platform::MessageIcon::Stop;
  const std::string& saver = options_.saver;
  if (stop) {
    failed_ = true;
    // The message names no file; the saver's path says which one failed.
    std::fprintf(stderr, "%s\nSaver file: %s\n", LineText(text).c_str(), saver.c_str());
    std::fflush(stderr);
  }
  // Where a host owns the screen nobody could answer a box: the lines on
  // standard error are all.
  if (!presentation_.AsksTheUser()) return;
  QMessageBox box(stop ? QMessageBox::Critical : QMessageBox::Information, FromWindows1252(caption),
                  FromWindows1252(LineText(text)), QMessageBox::Ok);
  if (stop) box.setDetailedText(QString::fromStdString(saver));
  box.setWindowFlag(Qt::WindowStaysOnTopHint);
  gate_.BeginBlocking();
  box.exec();
  gate_.EndBlocking();
}

bool QtApplication::eventFilter(QObject* watched, QEvent* event) {
  // Input reaches the window first and its widgets after; the watch sees
  // it once, at the window.
  if (!watch_ || !watched->isWindowType() || terminated_) return false;
  platform::PlatformEvents* events = gate_.Events();
  if (!events) return false;
  platform::InputMessage m;
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
      const auto* key = static_cast<QKeyEvent*>(event);
      const bool alt = key->modifiers().testFlag(Qt::AltModifier);
      if (event->type() == QEvent::KeyPress) m.code = alt ? platform::msg::kSysKeyDown : platform::msg::kKeyDown;
      else m.code = alt ? platform::msg::kSysKeyUp : platform::msg::kKeyUp;
      m.wparam = VirtualKey(key->key());
      break;
    }
    case QEvent::MouseMove: {
      const QPoint at = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
      m.code = platform::msg::kMouseMove;
      m.lparam = platform::msg::MousePos(at.x(), at.y());
      break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      const QPoint at = mouse->globalPosition().toPoint();
      m.code = mouse->button() == Qt::RightButton    ? platform::msg::kRButtonDown
               : mouse->button() == Qt::MiddleButton ? platform::msg::kMButtonDown
                                                     : platform::msg::kLButtonDown;
      m.lparam = platform::msg::MousePos(at.x(), at.y());
      break;
    }
    case QEvent::Wheel:
      m.code = platform::msg::kMouseWheel;
      break;
    default:
      return false;
  }
  events->OnInputMessage(m);
  return false;
}

}  // namespace gs::qt
