// Writes the metafiles of metafile_fixtures.h into a folder, for the
// integration tests: picture.wmf (placeable), plain.wmf and picture.emf.
#include <cstdio>
#include <string>
#include <vector>

#include "qt/metafile_fixtures.h"

namespace {

bool Write(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: gs_qt_metafile_fixtures FOLDER\n");
    return 2;
  }
  namespace fx = gs::qt::fixtures;
  const std::string folder = argv[1];
  if (!Write(folder + "/picture.wmf", fx::MakeWmf(true)) || !Write(folder + "/plain.wmf", fx::MakeWmf(false)) ||
      !Write(folder + "/picture.emf", fx::MakeEmf())) {
    std::perror(folder.c_str());
    return 1;
  }
  return 0;
}
