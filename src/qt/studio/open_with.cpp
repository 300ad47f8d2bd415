/*
 * Turns command-line arguments into paths: file addresses of this machine are decoded, with an
 * empty host and "localhost" treated alike, and other non-empty arguments pass through unchanged
 * and in order.
 */
#include "qt/studio/open_with.h"

#include <QUrl>

namespace gs::qt::studio {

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
