// The path helpers stand in for std::filesystem in the player, so they are
// held to what std::filesystem answers on the same system.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/files.h"

namespace gs::platform {
namespace {

struct ExtensionCase {
  const char* path;
  const char* extension;
};

TEST(FileExtension, TakesTheLastDotOfTheLastComponent) {
  const ExtensionCase cases[] = {
      {"a.jpg", ".jpg"},           {"dir/a.JPEG", ".JPEG"},  {"a.tar.gz", ".gz"},
      {"a", ""},                   {"", ""},                 {"dir.d/a", ""},
      {".profile", ""},            {"dir/.hidden", ""},      {"a.", "."},
      {".", ""},                   {"..", ""},               {"dir/..", ""},
      {"dir/", ""},                {"..bmp", ".bmp"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(FileExtension(c.path), c.extension);
    EXPECT_EQ(FileExtension(c.path), std::filesystem::path(c.path).extension().string());
  }
  // Names are UTF-8 bytes; only the ASCII dot and separators count.
  EXPECT_EQ(FileExtension("/tmp/\xce\xa9\xce\xbc\xce\xad\xce\xb3\xce\xb1.bmp"), ".bmp");
}

TEST(FileExtension, KnowsTheSystemsSeparators) {
#ifdef _WIN32
  EXPECT_EQ(FileExtension("C:\\some.dir\\picture"), "");
  EXPECT_EQ(FileExtension("C:\\dir\\picture.gif"), ".gif");
#else
  // A backslash is an ordinary character of a POSIX file name.
  EXPECT_EQ(FileExtension("some.dir\\picture"), ".dir\\picture");
#endif
}

TEST(JoinPath, PutsOneSeparatorBetween) {
#ifdef _WIN32
  const std::string sep = "\\";
  EXPECT_EQ(JoinPath("C:\\windows\\", "w.bmp"), "C:\\windows\\w.bmp");
  EXPECT_EQ(JoinPath("C:/windows/", "w.bmp"), "C:/windows/w.bmp");
#else
  const std::string sep = "/";
#endif
  EXPECT_EQ(JoinPath("folder", "w.bmp"), "folder" + sep + "w.bmp");
  EXPECT_EQ(JoinPath("folder/", "w.bmp"), "folder/w.bmp");
  EXPECT_EQ(JoinPath("", "w.bmp"), "w.bmp");
  EXPECT_EQ(JoinPath("/", "w.bmp"), "/w.bmp");
  for (const char* folder : {"folder", "folder/", "", "/"})
    EXPECT_EQ(JoinPath(folder, "w.bmp"), (std::filesystem::path(folder) / "w.bmp").string()) << folder;
}

}  // namespace
}  // namespace gs::platform
