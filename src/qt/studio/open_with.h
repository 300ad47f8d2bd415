#pragma once
// What a file manager hands the studio: paths or file:// addresses, and
// which of them are savers to open rather than files to add.
#include <QString>
#include <QStringList>

namespace gs::qt::studio {

enum class FileKind { Picture, Melody, Saver, Unknown };
// By the extension, as the player tells its files apart.
FileKind KindOf(const QString& path);

// Arguments of "Open with" (paths or file:// addresses) as local paths; an
// address of another machine stays as given, to be refused by name.
QStringList LocalPaths(const QStringList& arguments);

}  // namespace gs::qt::studio
