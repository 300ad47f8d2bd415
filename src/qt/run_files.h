#pragma once
// The files of one run. Temporary copies go to a folder of this run's own,
// made with mkdtemp inside the user's private temporary folder and removed
// with its contents when the run ends: players of one user started
// together (a host starts one per screen) never share a copy, and one that
// ends cannot delete what another still shows.
#include <memory>
#include <string>

#include "platform/files.h"

namespace gs::qt {

class RunFiles final : public platform::FileSystem {
 public:
  explicit RunFiles(std::unique_ptr<platform::FileSystem> files) : files_(std::move(files)) {}
  ~RunFiles() override;
  RunFiles(const RunFiles&) = delete;
  RunFiles& operator=(const RunFiles&) = delete;

  std::unique_ptr<platform::InputFile> OpenRead(const std::string& path) override { return files_->OpenRead(path); }
  std::unique_ptr<platform::OutputFile> CreateReplacing(const std::string& path) override {
    return files_->CreateReplacing(path);
  }
  void DeleteIfExists(const std::string& path) override { files_->DeleteIfExists(path); }
  void Rename(const std::string& from, const std::string& to) override { files_->Rename(from, to); }
  // Made at the first call (the settings dialog never needs one); FileError
  // when it cannot be.
  std::string TempFolder() override;
  std::string WindowsFolder() override { return files_->WindowsFolder(); }
  std::string UserDataFolder() override { return files_->UserDataFolder(); }

 private:
  std::unique_ptr<platform::FileSystem> files_;
  std::string folder_;  // ends with '/'; empty until made
};

}  // namespace gs::qt
