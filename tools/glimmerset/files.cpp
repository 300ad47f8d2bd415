/*
 * Loads files whole into memory, writes a bitmap as one encoded block and prepares output folders.
 */
#include "files.h"

#include <system_error>

#include "cli.h"
#include "imaging/bmp.h"
#include "native_files.h"
#include "platform/files.h"

namespace gs::cli {

std::vector<std::uint8_t> ReadFileBytes(const std::string& path) {
  auto in = OpenInput(path);
  const std::int64_t size = in->Size();
  // Checked before the buffer is allocated; exactly 1 GiB still passes.
  if (size < 0 || size > (std::int64_t{1} << 30)) throw platform::FileError("'" + path + "' is too large");
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  in->Read(bytes);
  in->Close();
  return bytes;
}

// Not through the back-end, whose new files are private to the user: what
// the verbs write is meant to be shared.
void WriteBmpFile(const std::string& path, const gfx::Bitmap& bitmap) {
  const std::vector<std::uint8_t> bytes = imaging::EncodeBmp24(bitmap);
  FilePtr out = OpenFile(path, "wb");
  if (!out) throw Failure("cannot create " + path);
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out.get()) == bytes.size();
  // The close comes first in the test so that it happens even after a short write. Its result
  // counts because buffered bytes may reach the disk only then.
  if (std::fclose(out.release()) != 0 || !written) throw Failure("cannot write " + path);
}

std::filesystem::path OutputFolder(const std::string& option, const std::string& path) {
  const std::filesystem::path dir = PathOf(path);
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  // The second test catches a path that exists but is no folder, where ec may be clear.
  if (ec || !std::filesystem::is_directory(dir))
    throw Failure(option + ": cannot use '" + path + "' as a folder" + (ec ? ": " + ec.message() : ""));
  return dir;
}

}  // namespace gs::cli
