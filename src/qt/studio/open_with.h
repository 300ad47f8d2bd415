#pragma once
// What a file manager hands the studio: paths or file:// addresses.
#include <QString>
#include <QStringList>

namespace gs::qt::studio {

// Arguments of "Open with" (paths or file:// addresses) as local paths; an
// address of another machine stays as given, to be refused by name.
QStringList LocalPaths(const QStringList& arguments);

}  // namespace gs::qt::studio
