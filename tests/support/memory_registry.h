#pragma once
// A registry held in memory, with the registry's own rules: key and value
// names compare without regard to ASCII letter case, and values keep their
// type, so a test can plant a value of the wrong type.
#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "platform/registry.h"
#include "support/fault.h"

namespace gs::platform {

class MemoryRegistry : public Registry {
 public:
  struct Dword {
    std::uint32_t value;
  };
  struct String {
    std::string bytes;  // may hold zero characters; readers stop at the first
    bool expandable = false;
  };
  struct Binary {
    std::vector<std::uint8_t> bytes;
  };
  using Value = std::variant<Dword, String, Binary>;

  std::unique_ptr<RegistryKey> OpenCurrentUser(const std::string& path, bool create) override;

  // Direct access for tests.
  bool KeyExists(const std::string& path) const;
  void Set(const std::string& path, const std::string& name, Value value);
  const Value* Get(const std::string& path, const std::string& name) const;
  // Makes every later write fail, to test how writers react.
  bool fail_writes = false;
  // Failures by key path (as given to OpenCurrentUser) or value name.
  Fault open_fault, read_fault, write_fault;
  // Names of the values written through opened keys, in order, and the
  // keys created through OpenCurrentUser.
  std::vector<std::string> writes;
  std::vector<std::string> created;

 private:
  struct Key {
    std::vector<std::pair<std::string, Value>> values;
  };
  class OpenKey;
  static std::string Normalize(const std::string& path);
  void CreateWithParents(const std::string& normalized);
  std::map<std::string, Key> keys_;  // by normalized path
};

}  // namespace gs::platform
