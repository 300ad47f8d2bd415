// glimmerset-studio: makes and edits Glimmerset savers in a window.
//   glimmerset-studio [FILE...]   savers open; pictures, videos and melodies
//                                 start a new saver with them
#include <QApplication>
#include <QIcon>

#include "qt/studio/studio_window.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Glimmerset Studio"));
  QApplication::setDesktopFileName(QStringLiteral("glimmerset-studio"));
  QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("glimmerset-studio")));
  gs::qt::studio::StudioWindow window;
  window.show();
  QStringList arguments = QApplication::arguments();
  arguments.removeFirst();
  // "--" ends the options, so that a file named like one still opens.
  arguments.removeAll(QStringLiteral("--"));
  window.OpenArguments(arguments);
  return QApplication::exec();
}
