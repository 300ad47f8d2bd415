/*
 * Gives the command line one set of system calls with two bodies, chosen at compile time: Windows
 * forwards to win32 helpers, other systems call POSIX directly. Callers hold names as UTF-8
 * strings and go through PathOf and Utf8Of when they need a std::filesystem::path. Descriptors
 * from CreateNewFile are plain ints that the caller passes to WriteAll and then CloseFile, while
 * OpenFile returns an owning pointer.
 */
#include "native_files.h"

#ifdef _WIN32
#include "win32/console_program.h"
#else
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace gs::cli {

#ifdef _WIN32

// The Windows front-end's helpers: paths become UTF-16 there and nowhere
// else.
std::vector<std::string> CommandLineArgs(int, char**) { return win32::ProgramArguments(); }

std::string ProgramPath() { return win32::ProgramFile(); }

FilePtr OpenFile(const std::string& utf8, const char* mode) { return FilePtr(win32::OpenFileUtf8(utf8, mode)); }

int CreateNewFile(const std::string& utf8) { return win32::CreateNewFileUtf8(utf8); }

bool WriteAll(int fd, const void* bytes, std::size_t size) { return win32::WriteAllTo(fd, bytes, size); }

int CloseFile(int fd) { return win32::CloseDescriptor(fd); }

bool IsTerminal(int fd) { return win32::IsTerminal(fd); }

#else

std::vector<std::string> CommandLineArgs(int argc, char** argv) {
  // The program name is skipped only if there is one; with argc 0 the range is empty.
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

std::string ProgramPath() {
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : self.string();
}

FilePtr OpenFile(const std::string& utf8, const char* mode) { return FilePtr(std::fopen(utf8.c_str(), mode)); }

int CreateNewFile(const std::string& utf8) {
  // O_EXCL makes creation fail if the name exists, so nothing is overwritten. The process umask
  // narrows mode 0666.
  return ::open(utf8.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
}

bool WriteAll(int fd, const void* bytes, std::size_t size) {
  const auto* p = static_cast<const unsigned char*>(bytes);
  while (size > 0) {
    const ssize_t n = ::write(fd, p, size);
    // A signal can interrupt write before any byte is taken; that is retried, and a short write
    // continues from where it stopped.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

int CloseFile(int fd) { return ::close(fd); }

bool IsTerminal(int fd) { return ::isatty(fd) != 0; }

#endif

std::filesystem::path PathOf(const std::string& utf8) {
  // Going through u8string makes path read the bytes as UTF-8 on every system.
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string Utf8Of(const std::filesystem::path& path) {
  const std::u8string u = path.u8string();
  return std::string(u.begin(), u.end());
}

std::unique_ptr<platform::InputFile> OpenInput(const std::string& utf8) {
  // The player's own back-end, so the tool reads exactly as the player does
  // (by wide names on Windows).
  return platform::MakeFileSystem()->OpenRead(utf8);
}

}  // namespace gs::cli
