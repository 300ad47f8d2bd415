// Paths are UTF-8 bytes in the core: taking them apart and joining them
// must give back every byte of a name in any language.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/files.h"

namespace gs::platform {
namespace {

// "Ωμέγα Дом 東京": its UTF-8 bytes include 0x9D, which code page 1252 does
// not define, so a detour through the ANSI code page cannot keep it.
const std::string kFolderName =
    "\xCE\xA9\xCE\xBC\xCE\xAD\xCE\xB3\xCE\xB1 \xD0\x94\xD0\xBE\xD0\xBC \xE6\x9D\xB1\xE4\xBA\xAC";

#ifdef _WIN32
const std::string kSep = "\\";
#else
const std::string kSep = "/";
#endif

TEST(Paths, FileExtensionOfTheLastName) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"SSIMG.jpg", ".jpg"},
      {kSep + "t" + kSep + kFolderName + kSep + "SSWIMG.BMP", ".BMP"},
      {kSep + "t" + kSep + kFolderName + kSep + "SSIMG." + kFolderName, "." + kFolderName},
      {kSep + "t" + kSep + "a.b" + kSep + "SSDATA", ""},
      {kSep + "t" + kSep + kFolderName + ".d" + kSep + "noext", ""},
      {kSep + "t" + kSep + ".bmp", ""},
      {"archive.tar.gz", ".gz"},
      {"name.", "."},
      {"..", ""},
      {"", ""},
  };
  for (const auto& [path, ext] : cases) EXPECT_EQ(FileExtension(path), ext) << path;
}

TEST(Paths, JoinKeepsEveryByteAndAddsOneSeparator) {
  const std::string folder = (kSep == "\\" ? "C:\\users\\" : "/home/") + kFolderName + kSep + "Glimmerset";
  const std::string name = "Screen Saver Wallpaper.bmp";
  EXPECT_EQ(JoinPath(folder, name), folder + kSep + name);
  EXPECT_EQ(JoinPath(folder + kSep, name), folder + kSep + name);
  EXPECT_EQ(JoinPath("", name), name);
  EXPECT_EQ(JoinPath(folder, kFolderName + ".bmp"), folder + kSep + kFolderName + ".bmp");
#ifdef _WIN32
  // The system takes either slash as the separator.
  EXPECT_EQ(JoinPath("C:/windows/", name), "C:/windows/" + name);
  EXPECT_EQ(FileExtension("C:\\a.d/SSIMG"), "");
#endif
}

}  // namespace
}  // namespace gs::platform
