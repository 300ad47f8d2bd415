#pragma once
// Running the Qt event loop in tests: for a fixed time where a test shows
// that nothing happens, and until a condition holds where it waits for
// something to happen.
#include <QCoreApplication>
#include <QElapsedTimer>

namespace gs::qt {

inline void Spin(int milliseconds) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < milliseconds) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Runs the event loop until `done` holds or five seconds pass: a loaded
// machine may need far longer than the few milliseconds an idle one does.
template <typename Done>
bool SpinUntil(Done done) {
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  return done();
}

}  // namespace gs::qt
