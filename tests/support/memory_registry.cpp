/*
 * Keeps a tree of registry keys in a map from normalized path to a list of named values. Code
 * under test opens a key through OpenCurrentUser and gets an OpenKey, which holds only the path
 * and a reference to the registry, so the registry must outlive it. Its reads and writes go
 * through Get and Set, the same calls tests use directly, so both sides see one state. Faults,
 * fail_writes and the two logs act only on the opened-key route; Set and Get bypass them.
 */
#include "support/memory_registry.h"

#include <algorithm>
#include <cctype>

namespace gs::platform {
namespace {

// The cast to unsigned char is needed because tolower is undefined for negative values, which a
// plain char above 0x7F can be.
std::string Fold(const std::string& s) {
  std::string out = s;
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

class MemoryRegistry::OpenKey : public RegistryKey {
 public:
  OpenKey(MemoryRegistry& owner, std::string path) : owner_(owner), path_(std::move(path)) {}

  bool ValueExists(const std::string& name) override { return owner_.Get(path_, name) != nullptr; }

  std::int32_t ReadInteger(const std::string& name) override {
    if (owner_.read_fault.Trips(name)) throw RegistryError("cannot read value '" + name + "'");
    const Value* v = owner_.Get(path_, name);
    if (v == nullptr) throw RegistryError("value '" + name + "' does not exist");
    if (const auto* d = std::get_if<Dword>(v)) return static_cast<std::int32_t>(d->value);
    throw RegistryError("value '" + name + "' is not a number");
  }

  std::string ReadString(const std::string& name) override {
    if (owner_.read_fault.Trips(name)) throw RegistryError("cannot read value '" + name + "'");
    const Value* v = owner_.Get(path_, name);
    if (v == nullptr) throw RegistryError("value '" + name + "' does not exist");
    // Without a zero character find gives npos and substr keeps the whole text; "ab\0cd" reads as
    // "ab".
    if (const auto* s = std::get_if<String>(v)) return s->bytes.substr(0, s->bytes.find('\0'));
    throw RegistryError("value '" + name + "' is not a string");
  }

  void WriteInteger(const std::string& name, std::int32_t value) override {
    Store(name, Dword{static_cast<std::uint32_t>(value)});
  }

  void WriteString(const std::string& name, const std::string& value) override {
    Store(name, String{value, false});
  }

 private:
  void Store(const std::string& name, Value v) {
    // Throws before the log and the store are touched, so writes lists only values that were
    // stored. While fail_writes is set, a fault set Once is not spent.
    if (owner_.fail_writes || owner_.write_fault.Trips(name)) throw RegistryError("cannot write value '" + name + "'");
    owner_.writes.push_back(name);
    owner_.Set(path_, name, std::move(v));
  }
  MemoryRegistry& owner_;
  std::string path_;
};

// Drops leading, trailing and doubled backslashes and folds case, so "\\Software\\\\Foo\\" and
// "software\\foo" reach the same map entry.
std::string MemoryRegistry::Normalize(const std::string& path) {
  std::string out;
  for (std::size_t i = 0; i < path.size();) {
    while (i < path.size() && path[i] == '\\') ++i;
    std::size_t end = path.find('\\', i);
    if (end == std::string::npos) end = path.size();
    if (end > i) {
      if (!out.empty()) out += '\\';
      out += Fold(path.substr(i, end - i));
    }
    i = end;
  }
  return out;
}

void MemoryRegistry::CreateWithParents(const std::string& key) {
  // For a\b\c this adds a, then a\b; existing keys keep their values, since operator[] only
  // inserts what is absent.
  for (std::size_t cut = key.find('\\'); cut != std::string::npos; cut = key.find('\\', cut + 1))
    keys_[key.substr(0, cut)];
  keys_[key];
}

std::unique_ptr<RegistryKey> MemoryRegistry::OpenCurrentUser(const std::string& path, bool create) {
  // The fault compares the path exactly as the caller wrote it, before normalizing.
  if (open_fault.Trips(path)) throw RegistryError("cannot open the key '" + path + "'");
  const std::string key = Normalize(path);
  if (!keys_.count(key)) {
    if (!create) return nullptr;
    if (fail_writes) throw RegistryError("cannot create key '" + path + "'");
    created.push_back(path);
    CreateWithParents(key);
  }
  return std::make_unique<OpenKey>(*this, key);
}

bool MemoryRegistry::KeyExists(const std::string& path) const { return keys_.count(Normalize(path)) > 0; }

void MemoryRegistry::Set(const std::string& path, const std::string& name, Value value) {
  const std::string key = Normalize(path);
  CreateWithParents(key);
  auto& values = keys_[key].values;
  // A match in another letter case replaces the value but keeps the name as first written.
  auto it = std::find_if(values.begin(), values.end(),
                         [&](const auto& v) { return Fold(v.first) == Fold(name); });
  if (it != values.end()) {
    it->second = std::move(value);
  } else {
    values.emplace_back(name, std::move(value));
  }
}

const MemoryRegistry::Value* MemoryRegistry::Get(const std::string& path, const std::string& name) const {
  auto k = keys_.find(Normalize(path));
  if (k == keys_.end()) return nullptr;
  for (const auto& v : k->second.values)
    if (Fold(v.first) == Fold(name)) return &v.second;
  return nullptr;
}

}  // namespace gs::platform
