// The confined child in which the metafile readers run: what it may not
// do, and what comes back from it.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "qt/confined.h"

namespace gs::qt {
namespace {

namespace fs = std::filesystem;

class ConfinedTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X's in place, so the pattern has to be a writable
    // array and not a pointer to a literal.
    char pattern[] = "/tmp/gs-confined.XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    existing_ = (dir_ / "existing").string();
    std::FILE* f = std::fopen(existing_.c_str(), "w");
    ASSERT_NE(f, nullptr);
    // Four bytes: the tests compare the size with 4 afterwards to show that the child neither cut
    // the file nor added to it.
    std::fputs("kept", f);
    std::fclose(f);
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path dir_;
  std::string existing_;
};

// "ok" or the name of errno of a call that returns -1 or nullptr.
std::string Outcome(bool failed) {
  // Success is decided without errno, which a successful call need not reset. After a failure
  // errno still belongs to the tested call, as nothing runs between that call and this function.
  if (!failed) return "ok";
  return errno == EPERM ? "EPERM" : errno == EBADF ? "EBADF" : "errno " + std::to_string(errno);
}

TEST_F(ConfinedTest, TheChildMayReadButNotWriteNorStartAnything) {
  const std::string created = (dir_ / "created").string();
  const std::string renamed = (dir_ / "renamed").string();
  const std::string existing = existing_;
  struct Case {
    const char* what;
    std::function<std::string()> call;
    const char* expected;
  };
  // Each call runs in a confined child of its own, and its string comes back as the reply. EPERM
  // is asked for by name, so a failure for another reason, such as a missing file, does not pass
  // as a refusal. Signal 0 to the parent only asks whether a signal may be sent, so the test would
  // survive if it were allowed.
  const Case cases[] = {
      {"read a file", [&] { std::FILE* f = std::fopen(existing.c_str(), "r"); if (f) std::fclose(f); return Outcome(!f); }, "ok"},
      {"create a file", [&] { return Outcome(open(created.c_str(), O_WRONLY | O_CREAT, 0600) < 0); }, "EPERM"},
      {"fopen for writing", [&] { return Outcome(std::fopen(created.c_str(), "w") == nullptr); }, "EPERM"},
      {"open for appending", [&] { return Outcome(open(existing.c_str(), O_WRONLY | O_APPEND) < 0); }, "EPERM"},
      {"truncate", [&] { return Outcome(truncate(existing.c_str(), 0) < 0); }, "EPERM"},
      {"remove", [&] { return Outcome(unlink(existing.c_str()) < 0); }, "EPERM"},
      {"rename", [&] { return Outcome(rename(existing.c_str(), renamed.c_str()) < 0); }, "EPERM"},
      {"make a folder", [&] { return Outcome(mkdir(created.c_str(), 0700) < 0); }, "EPERM"},
      {"start a program", [&] {
         char* const argv[] = {const_cast<char*>("/bin/true"), nullptr};
         // execv returns only when it fails. Had it worked, /bin/true would have replaced the
         // child and no "ok" or error name could be sent.
         return Outcome(execv("/bin/true", argv) < 0);
       }, "EPERM"},
      {"fork", [&] {
         const pid_t pid = fork();
         // Should fork work after all, the second process leaves at once instead of running on as
         // another copy of the child, and the first one reaps it and reports "ok".
         if (pid == 0) _exit(0);
         if (pid > 0) waitpid(pid, nullptr, 0);
         return Outcome(pid < 0);
       }, "EPERM"},
      {"open a socket", [&] { return Outcome(socket(AF_INET, SOCK_STREAM, 0) < 0); }, "EPERM"},
      {"signal the parent", [&] { return Outcome(kill(getppid(), 0) < 0); }, "EPERM"},
  };
  for (const Case& c : cases) EXPECT_EQ(RunConfined(c.call), c.expected) << c.what;
  // The replies are the child's own word, so the parent looks at the folder too.
  EXPECT_FALSE(fs::exists(created));
  EXPECT_FALSE(fs::exists(renamed));
  // An assertion, because file_size throws when the file is gone.
  ASSERT_TRUE(fs::exists(existing_));
  EXPECT_EQ(fs::file_size(existing_), 4u);
}

TEST_F(ConfinedTest, TheChildKeepsNoDescriptorOfTheParent) {
  // Well above the descriptors the child sets up for itself.
  const int opened = open(existing_.c_str(), O_WRONLY | O_APPEND);
  ASSERT_GE(opened, 0);
  // F_DUPFD picks the lowest free descriptor from 40 up. With the first one closed, this is the
  // only way left to the file.
  const int fd = fcntl(opened, F_DUPFD, 40);
  close(opened);
  ASSERT_GE(fd, 40);
  // Were the descriptor still open in the child, the write would answer "ok" and the file would
  // grow to 5 bytes.
  EXPECT_EQ(RunConfined([fd] { return Outcome(write(fd, "x", 1) < 0); }), "EBADF");
  close(fd);
  EXPECT_EQ(fs::file_size(existing_), 4u);
}

TEST_F(ConfinedTest, RepliesAndFailuresComeBack) {
  // 3 << 20 is 3,145,728 bytes. Comparing the whole string shows that a long reply arrives uncut
  // under the default limits.
  const std::string large(3 << 20, 'z');
  EXPECT_EQ(RunConfined([&] { return large; }), large);
  EXPECT_EQ(RunConfined([] { return std::string(); }), "");
  // Caught by hand because the message is checked as well as the type: the text of the child's
  // exception has to reach the parent unchanged.
  try {
    RunConfined([]() -> std::string { throw std::runtime_error("damaged header"); });
    ADD_FAILURE() << "no error";
  } catch (const ConfinedError& e) {
    EXPECT_STREQ(e.what(), "damaged header");
  }
  EXPECT_THROW(RunConfined([]() -> std::string { std::abort(); }), ConfinedError);
  EXPECT_THROW(RunConfined([]() -> std::string {
                 // The volatile store keeps the compiler from dropping the write, so the child
                 // really dies of it. The return only satisfies the lambda's type.
                 volatile int* nowhere = nullptr;
                 *nowhere = 1;
                 return "never";
               }),
               ConfinedError);
}

TEST_F(ConfinedTest, RepliesUpToTheLimit) {
  ConfinedLimits limits;
  // The limit is inclusive: 100000 bytes come back, 100001 are an error and not a shortened reply.
  limits.max_reply = 100000;
  EXPECT_EQ(RunConfined([] { return std::string(100000, 'a'); }, limits).size(), 100000u);
  EXPECT_THROW(RunConfined([] { return std::string(100001, 'a'); }, limits), ConfinedError);
}

TEST_F(ConfinedTest, AChildThatSpinsIsStopped) {
  ConfinedLimits limits;
  limits.seconds = 1;
  EXPECT_THROW(RunConfined([]() -> std::string {
                 volatile unsigned long spins = 0;
                 // The volatile counter gives the loop an effect, since a compiler may assume that
                 // a loop without one comes to an end.
                 for (;;) spins = spins + 1;
               }, limits),
               ConfinedError);
}

}  // namespace
}  // namespace gs::qt
