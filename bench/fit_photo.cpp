// Fits one photo into a box as a saver's preparation does and writes the
// result: the program the comparison script times beside vipsthumbnail and
// ImageMagick, one process a photo as theirs are.
//   fit_photo WxH IN OUT
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "authoring/prepare.h"

int main(int argc, char** argv) {
  int w = 0, h = 0;
  if (argc != 4 || std::sscanf(argv[1], "%dx%d", &w, &h) != 2) {
    std::fprintf(stderr, "usage: fit_photo WxH IN OUT\n");
    return 2;
  }
  std::ifstream in(argv[2], std::ios::binary | std::ios::ate);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::max<std::streamoff>(0, in.tellg())));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  const std::string name = argv[2];
  gs::authoring::PrepareOptions options;
  options.fit_width = w;
  options.fit_height = h;
  try {
    const gs::authoring::PreparedPicture p =
        gs::authoring::PreparePicture(bytes, name.substr(name.find_last_of('.') + 1), options);
    std::ofstream out(argv[3], std::ios::binary);
    if (p.changed)
      out.write(reinterpret_cast<const char*>(p.bytes.data()), static_cast<std::streamsize>(p.bytes.size()));
    else
      out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  } catch (const gs::authoring::PictureError& e) {
    std::fprintf(stderr, "%s: %s\n", argv[2], e.what());
    return 1;
  }
  return 0;
}
