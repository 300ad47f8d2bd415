#pragma once
// The current user's registry over the Win32 registry functions.
#include <memory>
#include <string>

#include "platform/registry.h"

namespace gs::win32 {

class WinRegistry : public platform::Registry {
 public:
  std::unique_ptr<platform::RegistryKey> OpenCurrentUser(const std::string& path, bool create) override;
};

}  // namespace gs::win32
