/*
 * Follows the size and the end of an X window that belongs to another program. Open checks the id,
 * subscribes to the window's events, reads its first size and installs the object as an
 * application-wide event filter. From then on the filter keeps the size current and calls
 * on_resize and on_gone, until the destructor removes it.
 */
#include "qt/foreign_window.h"

#include <xcb/xcb.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QWindow>
#include <cstdlib>

namespace gs::qt {

std::unique_ptr<ForeignWindow> ForeignWindow::Open(std::uintptr_t id) {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  // X ids have 32 bits: the cast below would turn 0x100000001 into window 1.
  if (!x11 || id == 0 || id > 0xFFFFFFFFu) return nullptr;
  xcb_connection_t* c = x11->connection();
  const auto window = static_cast<xcb_window_t>(id);
  // Subscribe first and then ask for the size: a change in between is then
  // reported rather than missed.
  const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
  xcb_void_cookie_t subscribed = xcb_change_window_attributes_checked(c, window, XCB_CW_EVENT_MASK, &mask);
  if (xcb_generic_error_t* error = xcb_request_check(c, subscribed)) {
    std::free(error);
    return nullptr;
  }
  // The window can vanish after the subscription, and then there is no reply.
  xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
  if (!geometry) return nullptr;
  const QSize size(geometry->width, geometry->height);
  std::free(geometry);
  QWindow* foreign = QWindow::fromWinId(static_cast<WId>(id));
  if (!foreign) return nullptr;
  // The constructor is private, so make_unique cannot reach it.
  std::unique_ptr<ForeignWindow> result(new ForeignWindow(c, window, size, foreign));
  QCoreApplication::instance()->installNativeEventFilter(result.get());
  return result;
}

ForeignWindow::ForeignWindow(xcb_connection_t* connection, std::uint32_t id, QSize size, QWindow* window)
    : connection_(connection), id_(id), size_(size), window_(window) {}

ForeignWindow::~ForeignWindow() {
  if (QCoreApplication::instance()) QCoreApplication::instance()->removeNativeEventFilter(this);
  // Only Qt's record of the window goes; the window is its owner's.
  delete window_;
}

bool ForeignWindow::nativeEventFilter(const QByteArray& type, void* message, qintptr*) {
  if (type != "xcb_generic_event_t" || gone_) return false;
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  // The top bit marks an event sent by another client: 0x96 becomes 0x16, the configure event.
  switch (event->response_type & 0x7F) {
    case XCB_CONFIGURE_NOTIFY: {
      const auto* configure = reinterpret_cast<const xcb_configure_notify_event_t*>(event);
      if (configure->window != id_) return false;
      const QSize size(configure->width, configure->height);
      // Moves and restacking also arrive as configure events, so only a new size is reported.
      if (size != size_) {
        size_ = size;
        if (on_resize) on_resize(size);
      }
      return false;
    }
    case XCB_DESTROY_NOTIFY: {
      const auto* destroy = reinterpret_cast<const xcb_destroy_notify_event_t*>(event);
      if (destroy->window != id_) return false;
      // Set before the callback, so that events handled while it runs are ignored here.
      gone_ = true;
      if (on_gone) on_gone();
      return false;
    }
    default:
      return false;
  }
}

}  // namespace gs::qt
