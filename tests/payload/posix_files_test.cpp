// The POSIX file layer: the temporary folder is shared between users there,
// so the private folder and the refusal to follow links are checked here.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/files.h"

namespace gs::platform {
namespace {

namespace fs = std::filesystem;

class PosixFilesTest : public ::testing::Test {
 protected:
  // The root path is worked out before TMPDIR changes, because temp_directory_path reads TMPDIR
  // itself. From then on TempFolder is expected to build inside root.
  void SetUp() override {
    // A folder of this process and test: ctest runs the tests of this
    // fixture side by side, each in its own process.
    root = fs::temp_directory_path() /
           ("gs-posix-files-test-" + std::to_string(getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    fs::create_directories(root);
    // The pointer from getenv may go stale once setenv runs, so the value is copied; had_tmpdir
    // tells an unset variable from an empty one.
    const char* old = getenv("TMPDIR");
    saved_tmpdir = old ? old : "";
    had_tmpdir = old != nullptr;
    setenv("TMPDIR", root.c_str(), 1);
  }
  void TearDown() override {
    if (had_tmpdir) setenv("TMPDIR", saved_tmpdir.c_str(), 1); else unsetenv("TMPDIR");
    unsetenv("XDG_DATA_HOME");
    fs::remove_all(root);
  }
  static std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  fs::path root;
  std::string saved_tmpdir;
  bool had_tmpdir = false;
  // Built with the fixture, before SetUp runs, so the tests need TMPDIR to be looked up when
  // TempFolder is called, not when this object is made.
  std::unique_ptr<FileSystem> files = MakeFileSystem();
};

TEST_F(PosixFilesTest, TempFolderIsAPrivateFolderOfThisUser) {
  const std::string temp = files->TempFolder();
  ASSERT_EQ(temp.back(), '/');
  // The slash has to go first: parent_path of "x/temp/" is "x/temp", not "x".
  const fs::path folder = temp.substr(0, temp.size() - 1);
  EXPECT_EQ(folder.parent_path(), root);
  // symlink_status describes the entry itself rather than a link's target. The mask keeps the nine
  // rwx bits, which must equal 0700.
  EXPECT_EQ(fs::symlink_status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
}

TEST_F(PosixFilesTest, TempFolderRefusesAFolderOthersCanEnter) {
  const std::string temp = files->TempFolder();
  fs::permissions(temp, fs::perms::all);
  EXPECT_THROW(files->TempFolder(), FileError);
}

TEST_F(PosixFilesTest, TempFolderRefusesALinkPlantedInItsPlace) {
  const fs::path elsewhere = root / "elsewhere";
  fs::create_directory(elsewhere);
  // The target is as private as the folder it replaces, so permissions alone cannot explain the
  // refusal; the link has to.
  fs::permissions(elsewhere, fs::perms::owner_all);
  const std::string first = files->TempFolder();
  fs::remove(first.substr(0, first.size() - 1));
  fs::create_directory_symlink(elsewhere, first.substr(0, first.size() - 1));
  EXPECT_THROW(files->TempFolder(), FileError);
}

TEST_F(PosixFilesTest, CreateReplacesALinkInsteadOfFollowingIt) {
  const fs::path victim = root / "victim";
  // The temporary stream closes at the end of this statement, so the text is in the file before
  // the link is used.
  std::ofstream(victim) << "keep me";
  const fs::path link = root / "SSIMG.jpg";
  fs::create_symlink(victim, link);
  auto out = files->CreateReplacing(link.string());
  const std::string data = "new";
  out->Write(std::span(reinterpret_cast<const std::uint8_t*>(data.data()), data.size()));
  out->Close();
  EXPECT_EQ(Read(victim), "keep me");
  EXPECT_FALSE(fs::is_symlink(link));
  EXPECT_EQ(Read(link), "new");
}

TEST_F(PosixFilesTest, WindowsFolderIsAPrivateDataFolder) {
  setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
  const std::string folder = files->WindowsFolder();
  // Nothing has created "data" yet, so both levels have to be made. Path equality also rules out a
  // trailing slash, unlike TempFolder.
  EXPECT_EQ(fs::path(folder), root / "data" / "glimmerset");
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
}

}  // namespace
}  // namespace gs::platform
