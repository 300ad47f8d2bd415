// The command line as a new user meets it: help for each verb, the version,
// and what unpack leaves in its folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "tools/tool_test.h"

namespace {

namespace fs = std::filesystem;
using gs::tools_test::ToolRun;

class CommandLine : public gs::tools_test::ToolTest {};

TEST_F(CommandLine, EveryVerbPrintsItsUsageOnHelp) {
  // Verbs whose options all take values used to read "--help" as one of
  // them and answer that it needed a value.
  for (const char* verb : {"pack", "inspect", "unpack", "render", "gallery", "gradient"}) {
    for (const std::string tail : {" --help", " -h", " -o out.scr --help", " --help --seconds"}) {
      SCOPED_TRACE(verb + tail);
      const ToolRun r = Glimmerset(verb + tail);
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(r.out.rfind(std::string("usage: glimmerset ") + verb + " ", 0), 0u) << r.out;
      EXPECT_EQ(r.err, "");
    }
  }
  // Nothing was made on the way.
  EXPECT_FALSE(fs::exists(dir_ / "out.scr"));
}

TEST_F(CommandLine, VersionComesFromTheBuild) {
  const ToolRun r = Glimmerset("--version");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "glimmerset " GS_VERSION "\n");
  // The overall help names both.
  const ToolRun help = Glimmerset("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("glimmerset VERB --help"), std::string::npos) << help.out;
  EXPECT_NE(help.out.find("glimmerset --version"), std::string::npos) << help.out;
}

TEST_F(CommandLine, UnpackWritesNoFilesForUnusedTexts) {
  std::ofstream(dir_ / "player.exe").put('P');
  ASSERT_EQ(Glimmerset("gradient --style 1 --from 000000 --to FFFFFF --size 4x4 -o a.bmp").status, 0);
  ASSERT_EQ(Glimmerset("pack -o s.scr --player player.exe --title Show --exit https://example.org a.bmp").status, 0);
  const ToolRun r = Glimmerset("unpack s.scr -o out");
  ASSERT_EQ(r.status, 0) << r.err;
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir_ / "out")) names.insert(entry.path().filename().string());
  // No about text, web address or reserved texts were given.
  EXPECT_EQ(names, (std::set<std::string>{"picture-001.bmp", "title.txt", "exit-address.txt", "default-effects.bin"}));
  EXPECT_EQ(gs::tools_test::ReadAll(dir_ / "out" / "exit-address.txt"), "https://example.org");
  EXPECT_NE(r.out.find("4 files written"), std::string::npos) << r.out;
}

}  // namespace
