#include "files.h"

#include <fstream>
#include <system_error>

#include "cli.h"
#include "imaging/bmp.h"
#include "platform/files.h"

namespace gs::cli {

std::vector<std::uint8_t> ReadFileBytes(const std::string& path) {
  return platform::ReadWholeFile(*platform::MakeFileSystem(), path);
}

// Not through the back-end, whose new files are private to the user: what
// the verbs write is meant to be shared.
void WriteBmpFile(const std::string& path, const gfx::Bitmap& bitmap) {
  const std::vector<std::uint8_t> bytes = imaging::EncodeBmp24(bitmap);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw Failure("cannot create " + path);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) throw Failure("cannot write " + path);
}

std::filesystem::path OutputFolder(const std::string& option, const std::string& path) {
  const std::filesystem::path dir(path);
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec || !std::filesystem::is_directory(dir))
    throw Failure(option + ": cannot use '" + path + "' as a folder" + (ec ? ": " + ec.message() : ""));
  return dir;
}

}  // namespace gs::cli
