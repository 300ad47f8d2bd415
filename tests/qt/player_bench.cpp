// Presenting speed of the Linux player on a real X display: transitions
// played full screen into the player's own image control, every step
// presented as in a show, with a step delay of 0.
//
//   gs_qt_player_bench [STEPS]   prints one line per effect: steps per second
//
// Run it under Xvfb at the size to measure (tests/qt/benchmark.sh does).
#include <QApplication>
#include <QElapsedTimer>
#include <QScreen>
#include <cstdio>
#include <cstdlib>

#include "gfx/bitmap.h"
#include "qt/qt_platform.h"
#include "transitions/transitions.h"

namespace {

namespace gfx = gs::gfx;

gfx::Bitmap Stripes(int w, int h, gfx::Pixel a, gfx::Pixel b) {
  gfx::Bitmap out(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) out.At(x, y) = ((x / 64 + y / 64) % 2) ? a : b;
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  const int steps = argc > 1 ? std::atoi(argv[1]) : 300;
  int qt_argc = 1;
  char* qt_argv[] = {argv[0], nullptr};
  QApplication app(qt_argc, qt_argv);
  gs::qt::QtPlatform p(gs::qt::Options{gs::qt::RunMode::FullScreen, "unused.scr", 0});
  p.Saver().PrepareFullScreen(true, true, true);
  p.Window().Show();
  for (int i = 0; i < 20; ++i) p.Pump().ProcessMessages();
  const int w = p.Image().Width();
  const int h = p.Image().Height();
  const gfx::Bitmap pictures[2] = {Stripes(w, h, gfx::Rgb(200, 40, 40), gfx::Rgb(20, 20, 20)),
                                   Stripes(w, h, gfx::Rgb(40, 160, 60), gfx::Rgb(230, 230, 230))};
  gs::transitions::Transitions transitions(p.Pump());
  std::printf("screen %dx%d, %d steps per effect, step delay 0\n", w, h, steps);
  struct Row {
    int id;
    const char* what;
  };
  int turn = 0;
  for (const Row row : {Row{5, "Slide From Left (whole frame each step)"}, Row{23, "Unfold From Left"},
                        Row{71, "Ellipse Out"}, Row{96, "Random Horizontal Lines"}}) {
    const long long before = p.ImageWidget().Presents();
    QElapsedTimer t;
    t.start();
    transitions.RunTransition(p.Image(), pictures[turn++ % 2], row.id, 0, steps);
    p.Pump().ProcessMessages();
    const double seconds = static_cast<double>(t.nsecsElapsed()) / 1e9;
    const long long presented = p.ImageWidget().Presents() - before;
    std::printf("effect %3d %-42s %5lld presents in %6.3f s: %7.1f steps/s\n", row.id, row.what, presented,
                seconds, static_cast<double>(presented) / seconds);
  }
  return 0;
}
