// Files on POSIX systems. /tmp is shared by every user, so temporary copies
// go to a folder only this user can enter, and are created with O_EXCL and
// O_NOFOLLOW so that no link planted there can redirect a write.
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/files.h"

namespace gs::platform {
namespace {

std::string Reason(const std::string& what, const std::string& path) {
  return what + " '" + path + "': " + std::strerror(errno);
}

// An open descriptor, closed once: by Close, which reports a failure, or
// quietly when the object goes.
class Descriptor {
 public:
  Descriptor(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  void CloseOnce() {
    int fd = fd_;
    fd_ = -1;
    if (fd >= 0 && ::close(fd) != 0) throw FileError(Reason("cannot close", path_));
  }

 protected:
  int fd_;
  std::string path_;
};

class PosixInput : public InputFile, private Descriptor {
 public:
  using Descriptor::Descriptor;
  void Close() override { CloseOnce(); }
  std::int64_t Size() override {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) throw FileError(Reason("cannot read the size of", path_));
    return static_cast<std::int64_t>(st.st_size);
  }
  void Seek(std::int64_t position) override {
    if (position < 0 || ::lseek(fd_, static_cast<off_t>(position), SEEK_SET) < 0)
      throw FileError("cannot seek to " + std::to_string(position) + " in '" + path_ + "'");
  }
  void Read(std::span<std::uint8_t> into) override {
    std::size_t done = 0;
    while (done < into.size()) {
      ssize_t n = ::read(fd_, into.data() + done, into.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) throw FileError(Reason("cannot read", path_));
      if (n == 0) throw FileError("read past the end of '" + path_ + "'");
      done += static_cast<std::size_t>(n);
    }
  }
};

class PosixOutput : public OutputFile, private Descriptor {
 public:
  using Descriptor::Descriptor;
  void Close() override { CloseOnce(); }
  void Write(std::span<const std::uint8_t> bytes) override {
    std::size_t done = 0;
    while (done < bytes.size()) {
      ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) throw FileError(Reason("cannot write", path_));
      done += static_cast<std::size_t>(n);
    }
  }
};

// Creates `path` as a folder only this user can use, or accepts an existing
// one that already is; anything else (a link, another owner, open
// permissions) is refused instead of trusted.
std::string PrivateFolder(const std::string& path) {
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
    throw FileError(Reason("cannot create the folder", path));
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) throw FileError(Reason("cannot examine", path));
  if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid() || (st.st_mode & 077) != 0)
    throw FileError("'" + path + "' is not a folder private to this user");
  return path;
}

std::string AbsoluteEnv(const char* name) {
  const char* v = std::getenv(name);
  return (v != nullptr && v[0] == '/') ? std::string(v) : std::string();
}

class PosixFileSystem : public FileSystem {
 public:
  std::unique_ptr<InputFile> OpenRead(const std::string& path) override {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw FileError(Reason("cannot open", path));
    return std::make_unique<PosixInput>(fd, path);
  }

  std::unique_ptr<OutputFile> CreateReplacing(const std::string& path) override {
    // Remove first and then create exclusively: whatever appears at the name
    // in between makes the create fail rather than be followed.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT)
      throw FileError(Reason("cannot replace", path));
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) throw FileError(Reason("cannot create", path));
    return std::make_unique<PosixOutput>(fd, path);
  }

  void DeleteIfExists(const std::string& path) override {
    if (::unlink(path.c_str()) != 0 && errno != ENOENT)
      throw FileError(Reason("cannot delete", path));
  }

  void Rename(const std::string& from, const std::string& to) override {
    if (::rename(from.c_str(), to.c_str()) != 0) throw FileError(Reason("cannot rename", from));
  }

  // The Windows folder's stand-in is already this user's own.
  std::string UserDataFolder() override { return WindowsFolder(); }

  std::string TempFolder() override {
    std::string base = AbsoluteEnv("TMPDIR");
    if (base.empty()) base = "/tmp";
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    return PrivateFolder(base + "/glimmerset-" + std::to_string(::getuid())) + "/";
  }

  std::string WindowsFolder() override {
    std::string data = AbsoluteEnv("XDG_DATA_HOME");
    if (data.empty()) {
      std::string home = AbsoluteEnv("HOME");
      if (home.empty()) {
        const passwd* pw = ::getpwuid(::getuid());
        if (pw == nullptr || pw->pw_dir == nullptr || pw->pw_dir[0] != '/')
          throw FileError("this user has no home folder");
        home = pw->pw_dir;
      }
      data = home + "/.local/share";
    }
    // The parents are ordinary per-user folders; create them as the desktop
    // would, and only our own folder private.
    std::string partial;
    for (std::size_t pos = 1; pos <= data.size(); ++pos) {
      if (pos == data.size() || data[pos] == '/') {
        partial = data.substr(0, pos);
        if (::mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST)
          throw FileError(Reason("cannot create the folder", partial));
      }
    }
    return PrivateFolder(data + "/glimmerset");
  }
};

}  // namespace

std::unique_ptr<FileSystem> MakeFileSystem() { return std::make_unique<PosixFileSystem>(); }

}  // namespace gs::platform
