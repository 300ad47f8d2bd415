#pragma once
// The file operations the core needs from the system: reading the program's
// own file, creating the temporary copies of stored items, copying and
// reading whole files, and the two folder queries. MakeFileSystem() gives
// the back-end of the system the program was built for; it lives in the
// back-end's own library (gs_files_posix or the Windows front-end's), which
// front-ends, tools and tests choose, so the core links none.
#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace gs::platform {

// Every failing open, create, seek, read, write or close.
struct FileError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class InputFile {
 public:
  virtual ~InputFile() = default;
  virtual std::int64_t Size() = 0;
  virtual void Seek(std::int64_t position) = 0;
  // Fills the whole of `into` or throws; a read past the end is an error.
  virtual void Read(std::span<std::uint8_t> into) = 0;
  virtual void Close() = 0;
};

class OutputFile {
 public:
  virtual ~OutputFile() = default;
  virtual void Write(std::span<const std::uint8_t> bytes) = 0;
  // Reports a failure of the final flush; the destructor closes silently.
  virtual void Close() = 0;
};

// Paths are UTF-8, whatever the system's own code page; the back-end hands
// them to the system in the form it needs.
class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // Read-only; others may read the file meanwhile but not write it where the
  // system can enforce that.
  virtual std::unique_ptr<InputFile> OpenRead(const std::string& path) = 0;
  // Creates the file anew, replacing an existing one. A symbolic link at
  // `path` is refused rather than followed, so nobody can redirect the
  // write to another file.
  virtual std::unique_ptr<OutputFile> CreateReplacing(const std::string& path) = 0;
  // Deleting a file that does not exist is not an error.
  virtual void DeleteIfExists(const std::string& path) = 0;
  // Gives `from` the name `to`, replacing a file there in one step, so that
  // readers find the old file or the new one and never a part of either.
  virtual void Rename(const std::string& from, const std::string& to) = 0;
  // The folder for temporary files, ending with the path separator so that
  // callers append a file name directly. On Windows the system's per-user
  // temporary folder; on systems whose temporary folder is shared between
  // users, a private folder of this user inside it.
  virtual std::string TempFolder() = 0;
  // Where the wallpaper bitmap goes, without a trailing separator: the
  // Windows folder on Windows, a private data folder of this user elsewhere.
  virtual std::string WindowsFolder() = 0;
  // A folder of this user's own for files the program keeps (created when
  // missing), without a trailing separator: "Glimmerset" in the local
  // application data folder on Windows, the private data folder elsewhere.
  virtual std::string UserDataFolder() = 0;
};

// The whole file, which must be no larger than `max_bytes`; FileError
// otherwise, or when it cannot be read.
std::vector<std::uint8_t> ReadWholeFile(FileSystem& files, const std::string& path,
                                        std::int64_t max_bytes = std::int64_t{1} << 30);

// Copies `count` bytes from where `in` stands to `out` through one buffer
// of `block` bytes, so large files are never held whole in memory.
void CopyBytes(InputFile& in, OutputFile& out, std::int64_t count, std::int64_t block = std::int64_t{1} << 19);

// Copies `from` to `to`, replacing `to`; FileError on any failure, which may
// leave `to` incomplete.
void CopyFile(FileSystem& files, const std::string& from, const std::string& to);

std::unique_ptr<FileSystem> MakeFileSystem();

// Path text without <filesystem>, whose conversions drag the whole locale
// library into the player. Separators are the system's: '/' and '\\' on
// Windows, '/' elsewhere.

// The extension of the last component with its dot (".jpg"), or "" when it
// has none; as std::filesystem::path::extension(): a name that starts with
// its only dot (".profile"), "." and ".." have none.
std::string FileExtension(std::string_view path);

// `name` inside `folder`, with one separator between them unless `folder`
// already ends with one; `name` alone when `folder` is empty.
std::string JoinPath(std::string_view folder, std::string_view name);

}  // namespace gs::platform
