#pragma once
// The registry of the current user, as the settings store and the wallpaper
// key use it. The Windows front-end implements it over the real registry;
// other front-ends keep the same values, with their types, in a settings
// file of their own.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

namespace gs::platform {

// A key that cannot be opened or created, a value that cannot be written,
// or a value that exists with another type than the one asked for.
struct RegistryError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class RegistryKey {
 public:
  virtual ~RegistryKey() = default;
  virtual bool ValueExists(const std::string& name) = 0;
  // A 32-bit number (DWORD) read as signed; any other type is an error.
  virtual std::int32_t ReadInteger(const std::string& name) = 0;
  // A plain or expandable string, not expanded, ending at its first zero
  // character; any other type is an error.
  virtual std::string ReadString(const std::string& name) = 0;
  virtual void WriteInteger(const std::string& name, std::int32_t value) = 0;
  // Written as a plain string value.
  virtual void WriteString(const std::string& name, const std::string& value) = 0;
  // A file path in UTF-8, written as a plain string value that other
  // programs read as that path. Unlike the texts above, which are bytes in
  // the ANSI code page, a path may hold any character; back-ends that keep
  // strings as UTF-8 store it as any other string.
  virtual void WritePath(const std::string& name, const std::string& path) { WriteString(name, path); }
};

class Registry {
 public:
  virtual ~Registry() = default;
  // `path` is taken from the root of the current user's hive, with or
  // without a leading backslash. Without `create`, a missing key gives
  // nullptr; with it, the key and any missing parent are created.
  virtual std::unique_ptr<RegistryKey> OpenCurrentUser(const std::string& path, bool create) = 0;
};

}  // namespace gs::platform
