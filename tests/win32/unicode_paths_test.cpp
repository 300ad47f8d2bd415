// The file back-end and the registry's path values with names outside the
// ANSI code page. What the program did is checked with the wide calls: a
// file that only the ANSI calls could find again has the wrong name.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/files.h"
#include "win32/registry_win.h"

namespace gs {
namespace {

// "Ωμέγα Дом 東京": Greek, Cyrillic and CJK, none of them in code page 1252.
const std::string kName = "\xCE\xA9\xCE\xBC\xCE\xAD\xCE\xB3\xCE\xB1 \xD0\x94\xD0\xBE\xD0\xBC \xE6\x9D\xB1\xE4\xBA\xAC";
const std::wstring kWideName = L"\u03A9\u03BC\u03AD\u03B3\u03B1 \u0414\u043E\u043C \u6771\u4EAC";

std::string Utf8Of(const std::wstring& w) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
  std::string s(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), s.data(), n, nullptr, nullptr);
  return s;
}

bool FileExists(const std::wstring& path) {
  const DWORD a = GetFileAttributesW(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

// A folder "<temp>\gs-paths-<pid>\Ωμέγα Дом 東京\" made with the wide calls,
// removed with whatever is left in it.
class UnicodeFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    wchar_t temp[MAX_PATH + 1] = {};
    const DWORD n = GetTempPathW(MAX_PATH + 1, temp);
    ASSERT_GT(n, 0u);
    outer_ = std::wstring(temp, n) + L"gs-paths-" + std::to_wstring(GetCurrentProcessId());
    wide_ = outer_ + L"\\" + kWideName + L"\\";
    ASSERT_TRUE(CreateDirectoryW(outer_.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
    ASSERT_TRUE(CreateDirectoryW(wide_.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
    utf8_ = Utf8Of(wide_);
  }
  void TearDown() override {
    WIN32_FIND_DATAW found{};
    HANDLE h = FindFirstFileW((wide_ + L"*").c_str(), &found);
    if (h != INVALID_HANDLE_VALUE) {
      do DeleteFileW((wide_ + found.cFileName).c_str());
      while (FindNextFileW(h, &found));
      FindClose(h);
    }
    RemoveDirectoryW(wide_.c_str());
    RemoveDirectoryW(outer_.c_str());
  }

  std::wstring outer_;
  std::wstring wide_;  // with the trailing backslash
  std::string utf8_;   // the same folder as the core names it
};

TEST_F(UnicodeFolder, CreatesReadsRenamesAndDeletesUnderTheRealName) {
  auto files = platform::MakeFileSystem();
  const std::vector<std::uint8_t> bytes = {'B', 'M', 0, 1, 2, 0xFF};
  const std::string file = utf8_ + "SSIMG" + kName + ".bmp";
  {
    auto out = files->CreateReplacing(file);
    out->Write(bytes);
    out->Close();
  }
  EXPECT_TRUE(FileExists(wide_ + L"SSIMG" + kWideName + L".bmp"));
  EXPECT_EQ(platform::ReadWholeFile(*files, file), bytes);

  const std::string renamed = utf8_ + "Screen Saver Wallpaper.bmp";
  files->Rename(file, renamed);
  EXPECT_FALSE(FileExists(wide_ + L"SSIMG" + kWideName + L".bmp"));
  EXPECT_TRUE(FileExists(wide_ + L"Screen Saver Wallpaper.bmp"));

  files->DeleteIfExists(renamed);
  EXPECT_FALSE(FileExists(wide_ + L"Screen Saver Wallpaper.bmp"));
  EXPECT_NO_THROW(files->DeleteIfExists(renamed));
}

TEST_F(UnicodeFolder, ReportsTheTemporaryFolderByItsRealName) {
  // The system's temporary-path query reads TMP first, then TEMP.
  wchar_t saved[32768] = {};
  const DWORD had = GetEnvironmentVariableW(L"TMP", saved, 32768);
  ASSERT_TRUE(SetEnvironmentVariableW(L"TMP", wide_.c_str()));
  std::string got;
  try {
    got = platform::MakeFileSystem()->TempFolder();
  } catch (const std::exception& e) {
    ADD_FAILURE() << e.what();
  }
  SetEnvironmentVariableW(L"TMP", had ? saved : nullptr);
  EXPECT_EQ(got, utf8_);
}

TEST_F(UnicodeFolder, RefusesAPathThatIsNotUtf8WithAClearError) {
  auto files = platform::MakeFileSystem();
  // "café" in code page 1252: the byte 0xE9 starts no valid UTF-8 sequence.
  const std::string ansi = utf8_ + "caf\xE9.bmp";
  for (int op = 0; op < 3; ++op) {
    SCOPED_TRACE(op);
    try {
      if (op == 0) files->CreateReplacing(ansi);
      if (op == 1) files->OpenRead(ansi);
      if (op == 2) files->DeleteIfExists(ansi);
      ADD_FAILURE() << "accepted";
    } catch (const platform::FileError& e) {
      EXPECT_NE(std::string(e.what()).find("not valid UTF-8"), std::string::npos) << e.what();
    }
  }
  EXPECT_FALSE(FileExists(wide_ + L"caf\u00E9.bmp"));
}

TEST(RegistryPath, WritesAPathValueThatWideReadersSeeIntact) {
  const std::string sub = "Software\\Glimmerset\\gs-paths-test-" + std::to_string(GetCurrentProcessId());
  const std::string path = "C:\\users\\" + kName + "\\AppData\\Local\\Glimmerset\\Screen Saver Wallpaper.bmp";
  const std::wstring wide = L"C:\\users\\" + kWideName + L"\\AppData\\Local\\Glimmerset\\Screen Saver Wallpaper.bmp";
  {
    auto key = win32::WinRegistry().OpenCurrentUser(sub, true);
    ASSERT_TRUE(key);
    key->WritePath("Wallpaper", path);
  }
  HKEY key = nullptr;
  const std::wstring wide_sub(sub.begin(), sub.end());
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, wide_sub.c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
  DWORD type = 0;
  wchar_t data[1024] = {};
  DWORD size = sizeof data - sizeof(wchar_t);
  const LONG rc = RegQueryValueExW(key, L"Wallpaper", nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
  RegCloseKey(key);
  RegDeleteKeyW(HKEY_CURRENT_USER, wide_sub.c_str());
  ASSERT_EQ(rc, ERROR_SUCCESS);
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(std::wstring(data), wide);
}

}  // namespace
}  // namespace gs
