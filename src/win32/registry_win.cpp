/*
 * Opens keys under the current user's registry hive and reads and writes their values, reporting
 * failures as platform::RegistryError. OpenCurrentUser hands out a WinKey, which owns the open
 * handle and closes it when destroyed. A key that doesn't exist gives null when creation wasn't
 * asked for, so callers must test the result. Text goes through the ANSI calls as it stands,
 * except in WritePath, which turns UTF-8 into wide text first.
 */
#include "win32/registry_win.h"

#include <windows.h>

#include <vector>

#include "win32/utf8.h"

namespace gs::win32 {
namespace {

std::string Failure(const std::string& what, const std::string& name, LONG code) {
  return what + " '" + name + "' (registry error " + std::to_string(code) + ")";
}

class WinKey : public platform::RegistryKey {
 public:
  WinKey(HKEY key, std::string path) : key_(key), path_(std::move(path)) {}
  ~WinKey() override { RegCloseKey(key_); }
  WinKey(const WinKey&) = delete;
  WinKey& operator=(const WinKey&) = delete;

  // Asks for neither type nor data, so a value of any type counts. Any error, not just a missing
  // value, gives false.
  bool ValueExists(const std::string& name) override {
    return RegQueryValueExA(key_, name.c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
  }

  std::int32_t ReadInteger(const std::string& name) override {
    DWORD type = 0;
    DWORD value = 0;
    DWORD size = sizeof value;
    const LONG rc = RegQueryValueExA(key_, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    // A value longer than four bytes, such as a longer string, reports ERROR_MORE_DATA, which
    // counts here as a wrong type. A missing value goes on to the next test.
    if (rc == ERROR_MORE_DATA || (rc == ERROR_SUCCESS && (type != REG_DWORD || size != sizeof value)))
      throw platform::RegistryError("Invalid data type for '" + name + "'");
    if (rc != ERROR_SUCCESS) throw platform::RegistryError(Failure("cannot read the value", name, rc));
    // The bits are kept and read as signed, so a stored 0xFFFFFFFF comes back as -1, matching the
    // cast in WriteInteger.
    return static_cast<std::int32_t>(value);
  }

  std::string ReadString(const std::string& name) override {
    // The size is asked for first and the data read second, and another program may enlarge the
    // value in between. Four tries bound the wait; after the last one the read fails with
    // ERROR_MORE_DATA.
    for (int attempt = 0; attempt < 4; ++attempt) {
      DWORD type = 0;
      DWORD size = 0;
      LONG rc = RegQueryValueExA(key_, name.c_str(), nullptr, &type, nullptr, &size);
      if (rc != ERROR_SUCCESS) throw platform::RegistryError(Failure("cannot read the value", name, rc));
      if (type != REG_SZ && type != REG_EXPAND_SZ)
        throw platform::RegistryError("Invalid data type for '" + name + "'");
      // Stored text need not end in a zero. The extra byte leaves room for one, and strnlen looks
      // no further than the bytes received.
      std::vector<char> buffer(static_cast<std::size_t>(size) + 1, '\0');
      DWORD got = size;
      rc = RegQueryValueExA(key_, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &got);
      if (rc == ERROR_MORE_DATA) continue;  // the value grew meanwhile
      if (rc != ERROR_SUCCESS) throw platform::RegistryError(Failure("cannot read the value", name, rc));
      // The type is tested again because the value may have been replaced between the two calls.
      if (type != REG_SZ && type != REG_EXPAND_SZ)
        throw platform::RegistryError("Invalid data type for '" + name + "'");
      // The text ends at its first zero character.
      return std::string(buffer.data(), strnlen(buffer.data(), got));
    }
    throw platform::RegistryError(Failure("cannot read the value", name, ERROR_MORE_DATA));
  }

  void WriteInteger(const std::string& name, std::int32_t value) override {
    const DWORD v = static_cast<DWORD>(value);
    const LONG rc =
        RegSetValueExA(key_, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof v);
    if (rc != ERROR_SUCCESS) throw platform::RegistryError(Failure("cannot write the value", name, rc));
  }

  void WriteString(const std::string& name, const std::string& value) override {
    // The length includes the terminating zero, as REG_SZ data requires: "abc" is stored as 4
    // bytes.
    const LONG rc = RegSetValueExA(key_, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                   static_cast<DWORD>(value.size() + 1));
    if (rc != ERROR_SUCCESS) throw platform::RegistryError(Failure("cannot write the value", name, rc));
  }

  // The value name is ASCII text of the program; only the data is a path.
  void WritePath(const std::string& name, const std::string& path) override {
    std::wstring wide_name;
    std::wstring wide_path;
    // Both conversions come before the write, so text that cannot be converted leaves the stored
    // value unchanged.
    try {
      wide_name = WidenUtf8(name);
      wide_path = WidenUtf8(path);
    } catch (const EncodingError& e) {
      throw platform::RegistryError("cannot write the value '" + name + "': " + e.what());
    }
    // The size is in bytes, not characters: a path of 10 wide characters is written as (10 + 1) *
    // 2 = 22 bytes. The wide call keeps characters outside the ANSI code page.
    const LONG rc =
        RegSetValueExW(key_, wide_name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(wide_path.c_str()),
                       static_cast<DWORD>((wide_path.size() + 1) * sizeof(wchar_t)));
    if (rc != ERROR_SUCCESS) throw platform::RegistryError(Failure("cannot write the value", name, rc));
  }

 private:
  HKEY key_;
  std::string path_;
};

}  // namespace

std::unique_ptr<platform::RegistryKey> WinRegistry::OpenCurrentUser(const std::string& path, bool create) {
  // Registry calls take a subkey without a leading backslash, so "\Software\Name" is opened as
  // "Software\Name".
  std::string sub = path;
  while (!sub.empty() && sub.front() == '\\') sub.erase(0, 1);
  HKEY key = nullptr;
  if (create) {
    // Opens the key if it is already there and otherwise creates it, along with missing parents.
    // There is no read-only second try here, so a key that can't be written is an error.
    const LONG rc = RegCreateKeyExA(HKEY_CURRENT_USER, sub.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                    KEY_READ | KEY_WRITE, nullptr, &key, nullptr);
    if (rc != ERROR_SUCCESS) throw platform::RegistryError(Failure("cannot create the key", sub, rc));
    return std::make_unique<WinKey>(key, sub);
  }
  // Write access is asked for first. A key opened by the read-only second try still gives a
  // WinKey, but its write methods throw.
  LONG rc = RegOpenKeyExA(HKEY_CURRENT_USER, sub.c_str(), 0, KEY_READ | KEY_WRITE, &key);
  // A key the user may only read still serves the reading of settings.
  if (rc == ERROR_ACCESS_DENIED) rc = RegOpenKeyExA(HKEY_CURRENT_USER, sub.c_str(), 0, KEY_READ, &key);
  // An absent key is an ordinary result, told apart by null; other failures throw.
  if (rc == ERROR_FILE_NOT_FOUND || rc == ERROR_PATH_NOT_FOUND) return nullptr;
  if (rc != ERROR_SUCCESS) throw platform::RegistryError(Failure("cannot open the key", sub, rc));
  return std::make_unique<WinKey>(key, sub);
}

}  // namespace gs::win32
