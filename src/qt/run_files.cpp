#include "qt/run_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace gs::qt {

std::string RunFiles::TempFolder() {
  if (!folder_.empty()) return folder_;
  // The user's own folder, checked private by the file system.
  std::string name = files_->TempFolder() + "run-XXXXXX";
  std::vector<char> buffer(name.begin(), name.end());
  buffer.push_back('\0');
  if (::mkdtemp(buffer.data()) == nullptr)
    throw platform::FileError("cannot create a folder in '" + files_->TempFolder() + "': " + std::strerror(errno));
  folder_ = std::string(buffer.data()) + "/";
  return folder_;
}

RunFiles::~RunFiles() {
  if (folder_.empty()) return;
  const std::string folder = folder_.substr(0, folder_.size() - 1);
  // Only what lies directly in the folder: the run makes no folders there,
  // and a link is removed, never followed.
  if (DIR* dir = ::opendir(folder.c_str())) {
    const int fd = ::dirfd(dir);
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir)) {
      const std::string n = entry->d_name;
      if (n != "." && n != "..") names.push_back(n);
    }
    for (const std::string& n : names) ::unlinkat(fd, n.c_str(), 0);
    ::closedir(dir);
  }
  ::rmdir(folder.c_str());
}

}  // namespace gs::qt
