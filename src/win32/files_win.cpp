// Files on Windows. The temporary folder the system reports is already
// private to the user, so it is used as it is. Paths are UTF-8 here and
// go to the system through the wide calls, so that folders named in any
// language work.
#include <windows.h>
#include <shlobj.h>

#include "platform/files.h"
#include "win32/utf8.h"

namespace gs::platform {
namespace {

// 260 characters and the terminator, the classic path limit.
constexpr DWORD kPathBuffer = MAX_PATH + 1;

// The error number is the calling thread's last one, so this must run straight after the failed
// call, before another system call can overwrite it. Opening a missing a.bin gives "cannot open
// 'a.bin' (error 2)".
std::string Reason(const std::string& what, const std::string& path) {
  return what + " '" + path + "' (error " + std::to_string(GetLastError()) + ")";
}

// Turns the converter's EncodingError into FileError, so a bad name reaches callers as the same
// exception type as a failed system call.
std::wstring Wide(const std::string& path) {
  try {
    return win32::WidenUtf8(path);
  } catch (const win32::EncodingError&) {
    throw FileError("the path '" + path + "' is not valid UTF-8");
  }
}

// A folder the system names, as UTF-8 without the terminator.
std::string Narrow(std::wstring_view folder, const char* what) {
  try {
    return win32::NarrowToUtf8(folder);
  } catch (const win32::EncodingError&) {
    throw FileError(std::string(what) + " has a name that cannot be converted to UTF-8");
  }
}

// An open handle, closed once: by Close, which reports a failure, or
// quietly when the object goes.
class Handle {
 public:
  // Takes over `h`: from here on the object closes it. The path is kept only for error messages.
  Handle(HANDLE h, std::string path) : h_(h), path_(std::move(path)) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() {
    if (h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
  }
  void CloseHandleOnce() {
    HANDLE h = h_;
    // Cleared before the close is tried, so a failed close is not repeated by the destructor and a
    // second call does nothing.
    h_ = INVALID_HANDLE_VALUE;
    if (h != INVALID_HANDLE_VALUE && !CloseHandle(h)) throw FileError(Reason("cannot close", path_));
  }

 protected:
  HANDLE h_;
  std::string path_;
};

class WindowsInput : public InputFile, private Handle {
 public:
  using Handle::Handle;
  void Close() override { CloseHandleOnce(); }
  std::int64_t Size() override {
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(h_, &size)) throw FileError(Reason("cannot read the size of", path_));
    return size.QuadPart;
  }
  void Seek(std::int64_t position) override {
    LARGE_INTEGER to{};
    to.QuadPart = position;
    // A position beyond the end is accepted here and only shows up in the next Read. The message
    // carries no error number because a negative position is refused without any system call.
    if (position < 0 || !SetFilePointerEx(h_, to, nullptr, FILE_BEGIN))
      throw FileError("cannot seek to " + std::to_string(position) + " in '" + path_ + "'");
  }
  // Fills the whole span or throws; an empty span returns without touching the file.
  void Read(std::span<std::uint8_t> into) override {
    std::size_t done = 0;
    while (done < into.size()) {
      const std::size_t left = into.size() - done;
      // ReadFile counts in 32 bits, so large requests go in pieces of at most 1 GiB: 0xA0000000
      // bytes are asked for as 0x40000000, 0x40000000 and 0x20000000.
      const DWORD want = left > 0x40000000u ? 0x40000000u : static_cast<DWORD>(left);
      DWORD got = 0;
      if (!ReadFile(h_, into.data() + done, want, &got, nullptr)) throw FileError(Reason("cannot read", path_));
      // ReadFile reports the end of a file as success with zero bytes; without this test the loop
      // would never finish.
      if (got == 0) throw FileError("read past the end of '" + path_ + "'");
      done += got;
    }
  }
};

class WindowsOutput : public OutputFile, private Handle {
 public:
  using Handle::Handle;
  void Close() override { CloseHandleOnce(); }
  void Write(std::span<const std::uint8_t> bytes) override {
    std::size_t done = 0;
    while (done < bytes.size()) {
      const std::size_t left = bytes.size() - done;
      const DWORD want = left > 0x40000000u ? 0x40000000u : static_cast<DWORD>(left);
      DWORD put = 0;
      // A successful write of zero bytes counts as failure too, since `done` would stop advancing.
      if (!WriteFile(h_, bytes.data() + done, want, &put, nullptr) || put == 0)
        throw FileError(Reason("cannot write", path_));
      done += put;
    }
  }
};

class WindowsFileSystem : public FileSystem {
 public:
  std::unique_ptr<InputFile> OpenRead(const std::string& path) override {
    // While the file is open, others may read it but not open it for writing or delete it.
    HANDLE h = CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) throw FileError(Reason("cannot open", path));
    return std::make_unique<WindowsInput>(h, path);
  }

  std::unique_ptr<OutputFile> CreateReplacing(const std::string& path) override {
    // CREATE_ALWAYS empties an existing file at once, so its old contents are gone even if a later
    // Write fails. Share mode 0 keeps everyone else out until the close.
    HANDLE h = CreateFileW(Wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) throw FileError(Reason("cannot create", path));
    return std::make_unique<WindowsOutput>(h, path);
  }

  void DeleteIfExists(const std::string& path) override {
    if (DeleteFileW(Wide(path).c_str())) return;
    // A missing file or folder already is the wanted result, so neither counts as an error.
    const DWORD e = GetLastError();
    if (e != ERROR_FILE_NOT_FOUND && e != ERROR_PATH_NOT_FOUND) throw FileError(Reason("cannot delete", path));
  }

  void Rename(const std::string& from, const std::string& to) override {
    // An existing `to` is replaced. Copying is not allowed, so a file cannot be moved to another
    // volume this way.
    if (!MoveFileExW(Wide(from).c_str(), Wide(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
      throw FileError(Reason("cannot rename", from));
  }

  std::string UserDataFolder() override {
    wchar_t buffer[MAX_PATH];
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, buffer)))
      throw FileError("this user has no local application data folder");
    const std::string folder = Narrow(buffer, "the local application data folder") + "\\Glimmerset";
    // On every run after the first the folder normally exists already, which is fine.
    if (!CreateDirectoryW(Wide(folder).c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
      throw FileError(Reason("cannot create the folder", folder));
    return folder;
  }

  std::string TempFolder() override {
    wchar_t buffer[kPathBuffer];
    // On success `n` leaves out the terminator; when the buffer is too small it is the size
    // needed. With 261 characters of room, 260 passes and 261 is refused. The path returned ends
    // in a backslash, unlike UserDataFolder's.
    const DWORD n = GetTempPathW(kPathBuffer, buffer);
    // A longer path does not fit the buffer; refuse it instead of cutting it.
    if (n == 0 || n >= kPathBuffer) throw FileError("the temporary folder's path is too long");
    return Narrow(std::wstring_view(buffer, n), "the temporary folder");
  }

  std::string WindowsFolder() override {
    wchar_t buffer[kPathBuffer];
    const UINT n = GetWindowsDirectoryW(buffer, kPathBuffer);
    if (n == 0 || n >= kPathBuffer) throw FileError("the Windows folder's path is too long");
    return Narrow(std::wstring_view(buffer, n), "the Windows folder");
  }
};

}  // namespace

std::unique_ptr<FileSystem> MakeFileSystem() { return std::make_unique<WindowsFileSystem>(); }

}  // namespace gs::platform
