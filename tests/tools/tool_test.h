#pragma once
// What the end-to-end tests of the glimmerset verbs share: a fresh folder
// per test, removed afterwards, and runs of the program inside it. Each
// test binary names the program in GLIMMERSET_EXE.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace gs::tools_test {

inline std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct ToolRun {
  int status = -1;
  std::string out;
  std::string err;
};

class ToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = "glimmerset_" + std::to_string(::getpid()) + "_" + test->test_suite_name() + "_" + test->name();
    std::replace(name.begin(), name.end(), '/', '_');  // parameterized tests
    // One level down, so that what a test finds beside its folder can only
    // have come from the test.
    root_ = std::filesystem::temp_directory_path() / name;
    dir_ = root_ / "work";
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(root_); }

  // "glimmerset ARGS" run by the shell in the test's folder: ARGS may name
  // files there relatively and quotes what the shell would split. What the
  // program prints is captured in files there, removed after the run.
  ToolRun Glimmerset(const std::string& args) {
    const std::filesystem::path out = dir_ / "stdout.txt", err = dir_ / "stderr.txt";
    const std::string command = "cd '" + dir_.string() + "' && '" GLIMMERSET_EXE "' " + args + " >'" +
                                out.string() + "' 2>'" + err.string() + "'";
    ToolRun r;
    const int raw = std::system(command.c_str());
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = ReadAll(out);
    r.err = ReadAll(err);
    std::filesystem::remove(out);
    std::filesystem::remove(err);
    return r;
  }

  std::filesystem::path root_;
  std::filesystem::path dir_;
};

}  // namespace gs::tools_test
