#pragma once
// The registry of the core over settings files: every key is one QSettings
// file in the user's configuration folder ($XDG_CONFIG_HOME/glimmerset/).
// A saver's key "Software\Glimmerset\TITLE" is the file named after the
// title (SafeFileName + ".conf"); any other key, such as the desktop values
// the wallpaper writes, is a hidden file named after its path, so no title
// can reach it.
//
// The registry keeps a type with each value and refuses to read it as
// another; INI text has no types, so each value carries its own before a
// colon, as registry exports do:
//     Seconds=dword:12
//     Effect=sz:some text
// A value without a known type (a hand edit such as "Seconds=12") has none
// the core may read, and reading it fails as a wrong-typed value does.
#include <memory>
#include <string>

#include "platform/registry.h"

namespace gs::qt {

class SettingsRegistry : public platform::Registry {
 public:
  // `folder`: where the files go, created (private to the user) on the
  // first write.
  explicit SettingsRegistry(std::string folder) : folder_(std::move(folder)) {}
  std::unique_ptr<platform::RegistryKey> OpenCurrentUser(const std::string& path, bool create) override;

  // The file that holds the key `path`.
  std::string FileOf(const std::string& path) const;

  // $XDG_CONFIG_HOME/glimmerset, or ~/.config/glimmerset.
  static std::string DefaultFolder();

 private:
  std::string folder_;
};

}  // namespace gs::qt
