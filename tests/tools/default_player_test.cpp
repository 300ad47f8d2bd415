// pack without --player takes the player installed with the program: beside
// it, or (not on Windows) in ../share/glimmerset/ from its folder. The
// program is copied into a folder of the test's own so that what lies
// around it is the test's to choose.
#include <sys/wait.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tool_test.h"

namespace gs::tools_test {
namespace {

namespace fs = std::filesystem;

// Makes missing parent folders first, because an ofstream cannot create them; binary mode keeps
// the bytes as given.
void Write(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// A 1 x 1 24-bit bitmap: one blue pixel.
std::string TinyBmp() {
  // The size field 58 is 14 bytes of file header, 40 of info header and 4 of pixel row; the pixels
  // start at 54. A pixel is stored blue, green, red, so FF 00 00 is blue, and the fourth byte pads
  // the row to a multiple of four.
  const std::uint8_t bytes[] = {
      'B', 'M', 58, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,                    // file header
      40, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0,     // info header
      4, 0, 0, 0, 0x13, 0x0B, 0, 0, 0x13, 0x0B, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
      0xFF, 0, 0, 0};                                                    // the pixel, padded
  return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

class DefaultPlayerTest : public ToolTest {
 protected:
  void SetUp() override {
    // The base set-up comes first, as the steps below already write into dir_.
    ToolTest::SetUp();
    bin_ = dir_ / "prefix" / "bin";
    fs::create_directories(bin_);
    fs::copy_file(GLIMMERSET_EXE, bin_ / "glimmerset");
    Write(dir_ / "a.bmp", TinyBmp());
  }

  // The copied program, run in the test's folder.
  ToolRun Installed(const std::string& args) {
    const fs::path out = dir_ / "stdout.txt", err = dir_ / "stderr.txt";
    // The cd lets the tests name files such as out.scr relative to dir_. Paths are in single
    // quotes for the shell, so they may hold spaces but not a single quote; args is passed bare
    // and is split by the shell.
    const std::string command = "cd '" + dir_.string() + "' && '" + (bin_ / "glimmerset").string() + "' " + args +
                                " >'" + out.string() + "' 2>'" + err.string() + "'";
    ToolRun r;
    const int raw = std::system(command.c_str());
    // A program ended by a signal has no exit status and is reported as -1, which no test here
    // expects.
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = ReadAll(out);
    r.err = ReadAll(err);
    // The captured output is removed so that LooseFiles sees only what the program itself left
    // behind.
    fs::remove(out);
    fs::remove(err);
    return r;
  }

  // The files in the test's folder, outside the installed prefix.
  std::vector<std::string> LooseFiles() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_))
      if (e.path().filename() != "prefix") names.push_back(e.path().filename().string());
    // Directory order is unspecified, so two listings can be compared only once sorted.
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path bin_;
};

const std::string kBeside = "MZ player beside the program";
const std::string kShared = "MZ player in share/glimmerset";
const std::string kGiven = "MZ player named on the command line";

TEST_F(DefaultPlayerTest, TakesTheInstalledPlayerBesideFirstThenFromShare) {
  struct Case {
    const char* name;
    bool beside, shared, given;
    // A reference, so it must be bound to a string that outlives the table, such as the constants
    // above.
    const std::string& expected;
  };
  for (const Case& c : {Case{"beside only", true, false, false, kBeside},
                        Case{"share only", false, true, false, kShared},
                        Case{"both", true, true, false, kBeside},
                        Case{"--player wins", true, true, true, kGiven}}) {
    SCOPED_TRACE(c.name);
    // Clears what the previous case installed; otherwise "share only" would still find the player
    // beside the program.
    fs::remove(bin_ / "glimmerset-player.scr");
    fs::remove_all(dir_ / "prefix" / "share");
    if (c.beside) Write(bin_ / "glimmerset-player.scr", kBeside);
    if (c.shared) Write(dir_ / "prefix" / "share" / "glimmerset" / "glimmerset-player.scr", kShared);
    Write(dir_ / "given.scr", kGiven);
    const ToolRun r = Installed(std::string("pack -o out.scr ") + (c.given ? "--player given.scr " : "") + "a.bmp");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string saver = ReadAll(dir_ / "out.scr");
    EXPECT_EQ(saver.substr(0, c.expected.size()), c.expected);
    // 58 is the size of a.bmp, so the saver must hold more than the player and the bare picture
    // together.
    EXPECT_GT(saver.size(), c.expected.size() + 58) << "the payload follows the player";
    fs::remove(dir_ / "out.scr");
  }
}

TEST_F(DefaultPlayerTest, NoPlayerAnywhereNamesThePlacesAndWritesNothing) {
  const std::vector<std::string> before = LooseFiles();
  const ToolRun r = Installed("pack -o out.scr a.bmp");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("no player given with --player"), std::string::npos) << r.err;
  // The message is expected to name resolved paths. If the temporary folder is reached through a
  // symbolic link, bin_ itself would not match the text.
  const fs::path real_bin = fs::canonical(bin_);
  EXPECT_NE(r.err.find("'" + (real_bin / "glimmerset-player.scr").string() + "'"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("'" + (real_bin.parent_path() / "share" / "glimmerset" / "glimmerset-player.scr").string() + "'"),
            std::string::npos)
      << r.err;
  // Comparing whole listings also catches a leftover under a name the test does not know.
  EXPECT_EQ(LooseFiles(), before) << "neither the saver nor a partial file is left";
}

TEST_F(DefaultPlayerTest, UsageNamesTheDefault) {
  const ToolRun r = Installed("--help");
  ASSERT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("[--player FILE]"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("../share/glimmerset/glimmerset-player.scr"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace gs::tools_test
