// glimmerset-player: plays the show packed into a saver file on a Linux
// desktop, full screen, in a window, inside xscreensaver, or shows its
// settings dialog.
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "payload/byte_io.h"
#include "payload/reader.h"
#include "qt/options.h"
#include "qt/pixel_memory.h"
#include "qt/qt_platform.h"
#include "qt/termination.h"
#include "qt/text.h"
#include "shell/saver.h"

namespace {

// The title of the saver, read the way the show reads it.
int PrintXscreensaverEntry(const gs::qt::Options& options) {
  std::string title;
  try {
    auto files = gs::platform::MakeFileSystem();
    gs::payload::FileSource file(files->OpenRead(options.saver));
    const gs::payload::PayloadHeader header = gs::payload::ReadHeader(file);
    title = gs::payload::ReadStrings(file, header)[gs::payload::kTitle];
  } catch (const std::exception&) {
    std::fprintf(stderr, "glimmerset-player: %s is not a saver file\n", options.saver.c_str());
    return 1;
  }
  std::error_code ec;
  const std::string program = std::filesystem::read_symlink("/proc/self/exe", ec).string();
  const std::string saver = std::filesystem::absolute(options.saver, ec).string();
  std::printf("%s\n", gs::qt::XscreensaverEntry(gs::qt::FromWindows1252(title).toStdString(),
                                                program.empty() ? "glimmerset-player" : program, saver)
                          .c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  const char* xss = std::getenv("XSCREENSAVER_WINDOW");
  gs::qt::Options options;
  try {
    options = gs::qt::ParseOptions(args, xss ? xss : "");
  } catch (const gs::qt::OptionsError& e) {
    std::fprintf(stderr, "glimmerset-player: %s\n%s", e.message.c_str(), gs::qt::kUsage);
    return 2;
  }
  if (options.mode == gs::qt::RunMode::Help) {
    std::fputs(gs::qt::kUsage, stdout);
    return 0;
  }
  if (options.mode == gs::qt::RunMode::PrintEntry) return PrintXscreensaverEntry(options);

  // Without a display Qt would abort with a message of its own and a core
  // dump; a line of ours says what is missing.
  if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
      qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    std::fprintf(stderr, "glimmerset-player: no display to show on (DISPLAY is not set)\n");
    return 1;
  }

  // Qt takes its own options (-display ...) from what it is given; ours
  // are parsed already.
  // Qt 6.4's other media back-end (FFmpeg) crashes where there is no sound
  // device; GStreamer plays silently there and still reports the end.
  if (!qEnvironmentVariableIsSet("QT_MEDIA_BACKEND")) qputenv("QT_MEDIA_BACKEND", "gstreamer");
  gs::qt::MapPixelBuffersAtOnce();
  int qt_argc = 1;
  char* qt_argv[] = {argv[0], nullptr};
  QApplication app(qt_argc, qt_argv);
  QApplication::setApplicationName(QStringLiteral("glimmerset-player"));
  QApplication::setQuitOnLastWindowClosed(false);
  // Installed before the show starts, so that a signal that comes while it
  // starts waits in the event loop for the run to end cleanly.
  gs::qt::QtPlatform* running = nullptr;
  const gs::qt::TerminationSignals host_signals(
      [&running] {
        if (running) running->HostEnded();
      },
      [&running] {
        if (running) running->RestartRequested();
      });
  int status = 0;
  {
    gs::qt::QtPlatform platform(options, gs::qt::MakePresentation(options));
    running = &platform;
    gs::shell::Saver saver(platform);
    saver.Start();
    platform.Run();
    status = platform.AppService().Failed() ? 1 : 0;
    running = nullptr;
  }
  return status;
}
