#pragma once
// A file system over real folders chosen by the test (std::filesystem only),
// which records every deletion and every file created.
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/files.h"
#include "support/fault.h"

namespace gs::platform {

class FakeFileSystem : public FileSystem {
 public:
  // `temp` and `windows` are existing folders; TempFolder() gives `temp`
  // with a trailing separator.
  FakeFileSystem(std::filesystem::path temp, std::filesystem::path windows)
      : temp_(std::move(temp)), windows_(std::move(windows)) {}

  std::unique_ptr<InputFile> OpenRead(const std::string& path) override;
  std::unique_ptr<OutputFile> CreateReplacing(const std::string& path) override;
  void DeleteIfExists(const std::string& path) override;
  void Rename(const std::string& from, const std::string& to) override;
  std::string TempFolder() override { return (temp_ / "").string(); }
  std::string WindowsFolder() override { return windows_.string(); }
  // "appdata" beside the Windows folder, created when first asked for.
  std::string UserDataFolder() override;

  // Names (file name only) whose creation fails, to test error paths.
  std::set<std::string> fail_create;
  std::vector<std::string> created;
  std::vector<std::string> deleted;  // every deletion asked, also failed ones
  std::vector<std::pair<std::string, std::string>> renamed;
  // When set, each deletion asked adds "delete <file name>" here, so a test
  // can put it in order with other services' calls.
  std::vector<std::string>* log = nullptr;

  // Failures by file name. A write fails once `write_limit` bytes went to
  // the file (a full disk); the bytes before it stay written.
  Fault open_fault, create_fault, write_fault, read_fault, delete_fault, rename_fault;
  long long write_limit = 0;
  // Files open now, to check that every one is closed.
  int open_files = 0;

 private:
  std::filesystem::path temp_;
  std::filesystem::path windows_;
};

}  // namespace gs::platform
