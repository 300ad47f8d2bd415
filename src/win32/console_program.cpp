#include "win32/console_program.h"

#include <windows.h>
#include <shellapi.h>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "win32/utf8.h"

namespace gs::win32 {

std::vector<std::string> ArgumentsOf(std::wstring_view command_line) {
  // CommandLineToArgvW follows the C runtime's rules for quotes and
  // backslashes; the narrow argv of a Windows program would also split
  // that way, but in the ANSI code page, losing every other character.
  const std::wstring line(command_line);
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(line.c_str(), &count);
  if (!wide) return {};
  const std::unique_ptr<wchar_t*, decltype(&LocalFree)> owner(wide, LocalFree);
  std::vector<std::string> args;
  for (int i = 1; i < count; ++i) {
    try {
      args.push_back(NarrowToUtf8(wide[i]));
    } catch (const EncodingError&) {
      throw EncodingError("argument " + std::to_string(i) + " holds an unpaired UTF-16 surrogate");
    }
  }
  return args;
}

std::vector<std::string> ProgramArguments() { return ArgumentsOf(GetCommandLineW()); }

std::string ProgramFile() {
  std::vector<wchar_t> buffer(MAX_PATH + 1);
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return {};
    if (n < buffer.size()) {
      try {
        return NarrowToUtf8(std::wstring_view(buffer.data(), n));
      } catch (const EncodingError&) {
        return {};  // no name the core could open
      }
    }
    // Cut short: the longest path the wide calls take is 32767 characters.
    if (buffer.size() > 32768) return {};
    buffer.resize(buffer.size() * 2);
  }
}

namespace {

// The wide form of a UTF-8 name, or false with errno EILSEQ.
bool WideName(const std::string& path, std::wstring& wide) {
  try {
    wide = WidenUtf8(path);
    return true;
  } catch (const EncodingError&) {
    errno = EILSEQ;
    return false;
  }
}

}  // namespace

std::FILE* OpenFileUtf8(const std::string& path, const char* mode) {
  std::wstring wide;
  if (!WideName(path, wide)) return nullptr;
  const std::wstring wide_mode(mode, mode + std::strlen(mode));
  return _wfopen(wide.c_str(), wide_mode.c_str());
}

int CreateNewFileUtf8(const std::string& path) {
  std::wstring wide;
  if (!WideName(path, wide)) return -1;
  return _wopen(wide.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
}

bool WriteAllTo(int fd, const void* bytes, std::size_t size) {
  const auto* p = static_cast<const unsigned char*>(bytes);
  while (size > 0) {
    const unsigned chunk = size > (1u << 30) ? (1u << 30) : static_cast<unsigned>(size);
    const int n = _write(fd, p, chunk);
    if (n <= 0) return false;
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

int CloseDescriptor(int fd) { return _close(fd); }

bool IsTerminal(int fd) { return _isatty(fd) != 0; }

}  // namespace gs::win32
