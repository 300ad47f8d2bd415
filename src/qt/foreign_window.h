#pragma once
// A window another program made (xscreensaver's, a settings panel's
// preview area), which the show draws into as a child. Qt gives a foreign
// window no size (it reports 0x0) and no notice when it changes or goes, so
// both come from X: the window's structure events are subscribed here and
// picked out of the event stream.
#include <QAbstractNativeEventFilter>
#include <QSize>
#include <cstdint>
#include <functional>
#include <memory>

class QWindow;
struct xcb_connection_t;

namespace gs::qt {

class ForeignWindow : public QAbstractNativeEventFilter {
 public:
  // nullptr when there is no X connection or X knows no such window.
  static std::unique_ptr<ForeignWindow> Open(std::uintptr_t id);
  ~ForeignWindow() override;
  ForeignWindow(const ForeignWindow&) = delete;
  ForeignWindow& operator=(const ForeignWindow&) = delete;

  // Goes with this object: whatever was made a child of it must go first.
  QWindow* Window() { return window_; }
  QSize Size() const { return size_; }

  std::function<void(QSize)> on_resize;
  std::function<void()> on_gone;

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override;

 private:
  ForeignWindow(xcb_connection_t* connection, std::uint32_t id, QSize size, QWindow* window);
  xcb_connection_t* connection_;
  std::uint32_t id_;
  QSize size_;
  QWindow* window_;
  bool gone_ = false;
};

}  // namespace gs::qt
