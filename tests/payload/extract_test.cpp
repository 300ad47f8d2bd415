/*
 * Runs ExtractEntry on real files through a wrapper that logs the size of each write and counts
 * the file objects still alive. The tests can so check the copied bytes, the block sizes and the
 * release of both files, also after a failure. Every extraction test works in a folder of its own,
 * made before it and removed after it. The remaining tests check the temporary names and the
 * platform folders directly, without the wrapper.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "payload/extract.h"
#include "payload/format.h"

namespace gs::payload {
namespace {

namespace fs = std::filesystem;

// Passes everything to the real file system and records what happens to
// the files it opens: the size of every write and how many are still open.
class RecordingFiles : public platform::FileSystem {
 public:
  // The real open runs before In is constructed, so if it throws, the count stays as it was.
  std::unique_ptr<platform::InputFile> OpenRead(const std::string& path) override {
    return std::make_unique<In>(real_->OpenRead(path), *this);
  }
  std::unique_ptr<platform::OutputFile> CreateReplacing(const std::string& path) override {
    return std::make_unique<Out>(real_->CreateReplacing(path), *this);
  }
  void DeleteIfExists(const std::string& path) override { real_->DeleteIfExists(path); }
  void Rename(const std::string& from, const std::string& to) override { real_->Rename(from, to); }
  std::string UserDataFolder() override { return real_->UserDataFolder(); }
  std::string TempFolder() override { return real_->TempFolder(); }
  std::string WindowsFolder() override { return real_->WindowsFolder(); }

  // Number of In and Out objects alive. It follows construction and destruction, not Close, so 0
  // means the objects themselves are gone.
  int open = 0;
  // Sizes in the order written. They pile up over calls until a test clears them.
  std::vector<std::size_t> writes;

 private:
  struct In : platform::InputFile {
    In(std::unique_ptr<platform::InputFile> f, RecordingFiles& o) : file(std::move(f)), owner(o) { ++owner.open; }
    ~In() override { --owner.open; }
    std::int64_t Size() override { return file->Size(); }
    void Seek(std::int64_t p) override { file->Seek(p); }
    void Read(std::span<std::uint8_t> into) override { file->Read(into); }
    // Forwards without touching the count; the destructor does that, so an explicit Close is not
    // counted twice.
    void Close() override { file->Close(); }
    std::unique_ptr<platform::InputFile> file;
    // A plain reference: the RecordingFiles must outlive the files it hands out.
    RecordingFiles& owner;
  };
  struct Out : platform::OutputFile {
    Out(std::unique_ptr<platform::OutputFile> f, RecordingFiles& o) : file(std::move(f)), owner(o) { ++owner.open; }
    ~Out() override { --owner.open; }
    void Write(std::span<const std::uint8_t> b) override {
      // Logged before the real write, so a write that throws is still in the list.
      owner.writes.push_back(b.size());
      file->Write(b);
    }
    void Close() override { file->Close(); }
    std::unique_ptr<platform::OutputFile> file;
    RecordingFiles& owner;
  };
  std::unique_ptr<platform::FileSystem> real_ = platform::MakeFileSystem();
};

class ExtractEntryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Named after the running test, so tests of this fixture do not share files. Removing the
    // folder first clears what an interrupted run left behind.
    dir = fs::temp_directory_path() /
          ("gs-extract-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    source = (dir / "source.scr").string();
    dest = (dir / "SSIMG.jpg").string();
  }
  void TearDown() override { fs::remove_all(dir); }

  // A source whose byte i is i * 7 mod 251, so a shifted copy shows.
  std::vector<char> MakeSource(std::size_t n) {
    std::vector<char> bytes(n);
    // The pattern repeats every 251 bytes, which does not divide the block size: byte 0 is 0, but
    // byte 524288 is 200 places into the pattern and holds 1400 mod 251 = 145. A second block that
    // wrongly repeats the first would therefore differ.
    for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<char>(i * 7 % 251);
    // The temporary stream closes at the end of this statement, so the bytes are on file before
    // the test opens the source.
    std::ofstream(source, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(n));
    return bytes;
  }
  // A destination that does not exist reads as empty.
  std::vector<char> ReadDest() {
    std::ifstream in(dest, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  fs::path dir;
  std::string source, dest;
  RecordingFiles files;
};

struct BlockCase {
  std::int32_t offset;
  std::int32_t size;
  // Expected write sizes, in order.
  std::vector<std::size_t> writes;
};

TEST_F(ExtractEntryTest, CopiesInBlocksOfHalfAMebibyte) {
  // The 10 spare bytes leave room for the offsets: 3 + 524289 = 524292, within 524298.
  const std::vector<char> src = MakeSource(524288 + 10);
  // Exactly one block must give one write with no empty one after it; one byte more gives a second
  // write of 1.
  for (const BlockCase& c : {BlockCase{0, 524288, {524288}}, BlockCase{3, 524289, {524288, 1}},
                             BlockCase{9, 1, {1}}}) {
    files.writes.clear();
    ExtractEntry(files, source, dest, c.offset, c.size);
    EXPECT_EQ(files.writes, c.writes) << c.size;
    EXPECT_EQ(ReadDest(), std::vector<char>(src.begin() + c.offset, src.begin() + c.offset + c.size));
    EXPECT_EQ(files.open, 0);
  }
}

TEST_F(ExtractEntryTest, SizeZeroCopiesTheWholeFile) {
  const std::vector<char> src = MakeSource(1000);
  ExtractEntry(files, source, dest, 0, 0);
  EXPECT_EQ(ReadDest(), src);
}

TEST_F(ExtractEntryTest, ReplacesALongerFile) {
  const std::vector<char> src = MakeSource(100);
  // Longer than the 20 bytes extracted, so leftover content would show in the file size.
  std::ofstream(dest, std::ios::binary) << std::string(5000, 'z');
  ExtractEntry(files, source, dest, 10, 20);
  EXPECT_EQ(fs::file_size(dest), 20u);
  EXPECT_EQ(ReadDest(), std::vector<char>(src.begin() + 10, src.begin() + 30));
}

TEST_F(ExtractEntryTest, ReadPastTheEndFailsAndClosesBoth) {
  MakeSource(100);
  // 90 + 11 and 100 + 1 both end one byte past the 100 available. Size 0 with offset 5 fails as
  // well: it does not mean the rest of the file from there. The last case asks for more than one
  // block, so the shortage already shows in the first.
  for (const auto& [offset, size] : {std::pair{90, 11}, std::pair{100, 1}, std::pair{5, 0}, std::pair{0, 524289}}) {
    EXPECT_THROW(ExtractEntry(files, source, dest, offset, size), platform::FileError) << offset << "+" << size;
    EXPECT_EQ(files.open, 0);
  }
  // Closed means the destination can be removed at once, on every system.
  EXPECT_TRUE(fs::remove(dest));
}

TEST_F(ExtractEntryTest, MissingSourceFails) {
  EXPECT_THROW(ExtractEntry(files, (dir / "absent").string(), dest, 0, 1), platform::FileError);
  EXPECT_EQ(files.open, 0);
}

TEST(TempNames, AreFixedAndKeepTheExtension) {
  EXPECT_EQ(ImageTempName(".jpg"), "SSIMG.jpg");
  // The extension keeps its case, and an empty one below gives the bare name.
  EXPECT_EQ(ImageTempName(".MPEG"), "SSIMG.MPEG");
  EXPECT_EQ(MelodyTempName(".mid"), "SSSND.mid");
  EXPECT_EQ(BackgroundTempName(".gif"), "SSBG.gif");
  EXPECT_EQ(WallpaperTempName(".bmp"), "SSWIMG.bmp");
  EXPECT_EQ(ImageTempName(""), "SSIMG");
  EXPECT_STREQ(kPreviewTempName, "SSIMG.BMP");
  EXPECT_STREQ(kDataTempName, "SSDATA.DAT");
}

TEST(TempNames, RefuseExtensionsThatLeaveTheFolder) {
  // Among these are path separators of both kinds, a second dot, a colon and a missing leading
  // dot.
  for (const char* ext : {"/../x", ".\\..", "..", ".a/b", "jpg", ".j:g", ".jpeg1"})
    EXPECT_THROW(ImageTempName(ext), PayloadError) << ext;
}

TEST(Folders, TempFolderExistsEndsWithSeparatorAndIsPrivate) {
  auto files = platform::MakeFileSystem();
  const std::string temp = files->TempFolder();
  ASSERT_FALSE(temp.empty());
  // Callers append a file name directly to this folder, as DeletingAMissingFileIsNoError does, so
  // the separator has to be there.
  EXPECT_TRUE(temp.back() == '/' || temp.back() == '\\');
  EXPECT_TRUE(fs::is_directory(temp));
  EXPECT_EQ(files->TempFolder(), temp) << "a second call finds the same folder";
#ifndef _WIN32
  // The separator is cut off because a path ending in one would be resolved through a symbolic
  // link; without it, symlink_status looks at the entry itself.
  const fs::perms p = fs::symlink_status(temp.substr(0, temp.size() - 1)).permissions();
  // Mode 0700 passes; 0750 would leave the group bits 0050 and fail.
  EXPECT_EQ(p & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
#endif
}

#ifdef _WIN32
// The opposite of TempFolder: a caller has to add the separator.
TEST(Folders, WindowsFolderExistsWithoutTrailingSeparator) {
  auto files = platform::MakeFileSystem();
  const std::string folder = files->WindowsFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_NE(folder.back(), '/');
  EXPECT_NE(folder.back(), '\\');
  EXPECT_TRUE(fs::is_directory(folder));
}
#endif

TEST(Folders, DeletingAMissingFileIsNoError) {
  auto files = platform::MakeFileSystem();
  const std::string path = files->TempFolder() + "SSDATA.DAT";
  // Clears any leftover, or finds nothing and must not throw. The second call then has a real file
  // to remove.
  files->DeleteIfExists(path);
  std::ofstream(path) << "x";
  files->DeleteIfExists(path);
  EXPECT_FALSE(fs::exists(path));
}

}  // namespace
}  // namespace gs::payload
