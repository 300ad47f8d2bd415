#pragma once
// The current user's registry over the Win32 registry functions.
#include <memory>
#include <string>

#include "settings/registry.h"

namespace gs::win32 {

class WinRegistry : public settings::Registry {
 public:
  std::unique_ptr<settings::RegistryKey> OpenCurrentUser(const std::string& path, bool create) override;
};

}  // namespace gs::win32
