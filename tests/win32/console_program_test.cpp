// The console programs' side of the system: arguments split as the C
// runtime splits them and kept whole in any language, and files made and
// opened by UTF-8 names. What was made is checked with the wide calls.
#include "win32/console_program.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "win32/utf8.h"

namespace gs::win32 {
namespace {

// "Ωμέγα" and "東京", outside code page 1252.
const std::string kGreek = "\xCE\xA9\xCE\xBC\xCE\xAD\xCE\xB3\xCE\xB1";
const std::string kJapanese = "\xE6\x9D\xB1\xE4\xBA\xAC";

TEST(ConsoleProgram, ArgumentsAreSplitAsTheRuntimeSplitsThemAndKeptWhole) {
  struct Case {
    const char* what;
    std::wstring line;
    std::vector<std::string> args;
  };
  const Case cases[] = {
      {"nothing after the program", L"glimmerset.exe", {}},
      {"a quoted program name with a space", L"\"C:\\Program Files\\gs\\glimmerset.exe\" inspect a.scr",
       {"inspect", "a.scr"}},
      {"names in two scripts, one quoted with a space",
       L"glimmerset.exe pack -o \"C:\\\u03A9\u03BC\u03AD\u03B3\u03B1 show.scr\" \u6771\u4EAC.jpg",
       {"pack", "-o", "C:\\" + kGreek + " show.scr", kJapanese + ".jpg"}},
      {"backslashes before a quote halve, an escaped quote stays", L"p.exe \"a\\\\\" \"b\\\"c\" d\\e",
       {"a\\", "b\"c", "d\\e"}},
      {"an empty quoted argument is kept", L"p.exe \"\" x", {"", "x"}},
      {"a character outside the basic plane", L"p.exe \xD834\xDD1E", {"\xF0\x9D\x84\x9E"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ArgumentsOf(c.line), c.args);
  }
}

// A lone surrogate is a name no UTF-8 file has: refused, never patched
// into a replacement character that would name another file.
TEST(ConsoleProgram, AnArgumentWithAnUnpairedSurrogateIsRefused) {
  EXPECT_THROW(ArgumentsOf(L"p.exe ok bad\xD834.jpg"), EncodingError);
  EXPECT_THROW(ArgumentsOf(L"p.exe \xDD1E"), EncodingError);
}

TEST(ConsoleProgram, ProgramFileIsThisProgram) {
  wchar_t wide[MAX_PATH + 1] = {};
  const DWORD n = GetModuleFileNameW(nullptr, wide, MAX_PATH + 1);
  ASSERT_GT(n, 0u);
  EXPECT_EQ(ProgramFile(), NarrowToUtf8(std::wstring_view(wide, n)));
  EXPECT_NE(ProgramFile().find("console_program_test"), std::string::npos);
}

class ConsoleFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    wchar_t temp[MAX_PATH + 1] = {};
    const DWORD n = GetTempPathW(MAX_PATH + 1, temp);
    ASSERT_GT(n, 0u);
    folder_ = std::wstring(temp, n) + L"gs-console-" + std::to_wstring(GetCurrentProcessId()) + L"-\u03A9\u6771";
    ASSERT_TRUE(CreateDirectoryW(folder_.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
    file_ = folder_ + L"\\\u03A9\u03BC\u03AD\u03B3\u03B1 \u6771\u4EAC.scr";
  }
  void TearDown() override {
    DeleteFileW(file_.c_str());
    RemoveDirectoryW(folder_.c_str());
  }
  std::wstring folder_;
  std::wstring file_;
};

TEST_F(ConsoleFiles, NewFileByUtf8NameHasThatNameAndIsNotMadeTwice) {
  const std::string name = NarrowToUtf8(file_);
  const int fd = CreateNewFileUtf8(name);
  ASSERT_GE(fd, 0);
  // Binary: a line feed stays one byte.
  ASSERT_TRUE(WriteAllTo(fd, "a\nb", 3));
  EXPECT_EQ(CloseDescriptor(fd), 0);
  WIN32_FILE_ATTRIBUTE_DATA data{};
  ASSERT_TRUE(GetFileAttributesExW(file_.c_str(), GetFileExInfoStandard, &data)) << "not found by its wide name";
  EXPECT_EQ(data.nFileSizeLow, 3u);

  errno = 0;
  EXPECT_EQ(CreateNewFileUtf8(name), -1) << "a file of that name is there already";
  EXPECT_EQ(errno, EEXIST);

  std::FILE* f = OpenFileUtf8(name, "rb");
  ASSERT_NE(f, nullptr);
  char back[4] = {};
  EXPECT_EQ(std::fread(back, 1, sizeof back, f), 3u);
  std::fclose(f);
  EXPECT_EQ(std::string(back, 3), "a\nb");
}

TEST_F(ConsoleFiles, NameThatIsNotUtf8IsRefusedAndNothingIsMade) {
  // "\xCE" begins a two-byte sequence that never ends.
  const std::string bad = NarrowToUtf8(folder_) + "\\bad\xCE.scr";
  errno = 0;
  EXPECT_EQ(CreateNewFileUtf8(bad), -1);
  EXPECT_EQ(errno, EILSEQ);
  errno = 0;
  EXPECT_EQ(OpenFileUtf8(bad, "wb"), nullptr);
  EXPECT_EQ(errno, EILSEQ);
  WIN32_FIND_DATAW found{};
  HANDLE h = FindFirstFileW((folder_ + L"\\*.scr").c_str(), &found);
  EXPECT_EQ(h, INVALID_HANDLE_VALUE) << "made a file";
  if (h != INVALID_HANDLE_VALUE) FindClose(h);
}

}  // namespace
}  // namespace gs::win32
