#include "qt/studio/open_with.h"

#include <QFileInfo>
#include <QUrl>

#include "imaging/picture.h"

namespace gs::qt::studio {

FileKind KindOf(const QString& path) {
  const QString suffix = QFileInfo(path).suffix();
  const std::string ext = suffix.isEmpty() ? std::string() : "." + suffix.toLower().toStdString();
  if (ext == ".scr") return FileKind::Saver;
  if (imaging::IsPictureExtension(ext) || imaging::IsVideoExtension(ext)) return FileKind::Picture;
  if (ext == ".wav" || ext == ".mp3" || ext == ".mid" || ext == ".midi" || ext == ".rmi") return FileKind::Melody;
  return FileKind::Unknown;
}

QStringList LocalPaths(const QStringList& arguments) {
  QStringList paths;
  for (const QString& a : arguments) {
    if (a.startsWith(QStringLiteral("file:"), Qt::CaseInsensitive)) {
      const QUrl url(a);
      if (url.isLocalFile() && url.host().isEmpty())
        paths << url.toLocalFile();
      else if (url.isLocalFile() && url.host().compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0)
        paths << url.path(QUrl::FullyDecoded);
      else
        paths << a;
    } else if (!a.isEmpty()) {
      paths << a;
    }
  }
  return paths;
}

}  // namespace gs::qt::studio
